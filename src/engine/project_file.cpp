#include "engine/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/design_model.h"
#include "services/ansi_text.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"

const std::string ProjectTitle = "Orvantelle Dezozudud";
const std::string DesignStateName = "OrvantelleLet";

namespace {

// The largest project the format can describe: 32768 records, 32767 added
// objects and a handful of strings of at most 32767 bytes. Reading stops
// there, so a huge foreign file named ".ovn" never fills the memory.
constexpr size_t MaxProjectBytes = 32768u * 59u + 32767u * 512u + 8u * 32769u + 1024u;
// The design-state file has 32-bit bounds; a sane design stays far below this.
constexpr size_t MaxStateBytes = 256u * 1024u * 1024u;

// ---- bytes in memory ------------------------------------------------------

class ByteWriter {
public:
    void U8(uint8_t v) { buf_.push_back(static_cast<char>(v)); }
    void I16(int16_t v) {
        auto u = static_cast<uint16_t>(v);
        U8(static_cast<uint8_t>(u & 0xFF));
        U8(static_cast<uint8_t>(u >> 8));
    }
    void I32(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>((u >> (8 * i)) & 0xFF));
    }
    void F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        I32(static_cast<int32_t>(u));
    }
    void Flag(bool v) { I16(v ? -1 : 0); }
    // Exactly n bytes: cut or padded with blanks on the right.
    void Fixed(const std::string& text, size_t n) {
        std::string t = text.substr(0, n);
        t.resize(n, ' ');
        buf_ += t;
    }
    // A 16-bit length, then the bytes. A longer text cannot be stored whole.
    void Str16(const std::string& text) {
        if (text.size() > 32767) throw std::length_error("text too long for its field");
        I16(static_cast<int16_t>(text.size()));
        buf_ += text;
    }
    const std::string& Bytes() const { return buf_; }

private:
    std::string buf_;
};

// Reads fields from a byte string; any read beyond the end marks the reader
// failed, and every later read gives zeros.
class ByteReader {
public:
    explicit ByteReader(const std::string& data) : d_(data) {}
    bool Ok() const { return ok_; }
    size_t Remaining() const { return ok_ ? d_.size() - pos_ : 0; }
    // True when n more bytes are there; otherwise the reader fails.
    bool Has(uint64_t n) {
        if (!ok_ || n > d_.size() - pos_) ok_ = false;
        return ok_;
    }
    uint8_t U8() {
        if (!Has(1)) return 0;
        return static_cast<uint8_t>(d_[pos_++]);
    }
    int16_t I16() {
        if (!Has(2)) return 0;
        uint16_t u = static_cast<uint16_t>(static_cast<uint8_t>(d_[pos_]) | (static_cast<uint8_t>(d_[pos_ + 1]) << 8));
        pos_ += 2;
        return static_cast<int16_t>(u);
    }
    int32_t I32() {
        if (!Has(4)) return 0;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(d_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return static_cast<int32_t>(u);
    }
    float F32() {
        auto u = static_cast<uint32_t>(I32());
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    std::string Fixed(size_t n) {
        if (!Has(n)) return std::string(n, ' ');
        std::string s = d_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    // A 16-bit length (a negative one fails), then the bytes.
    std::string Str16() {
        int16_t n = I16();
        if (n < 0) ok_ = false;
        if (!ok_ || !Has(static_cast<uint64_t>(n))) return {};
        std::string s = d_.substr(pos_, static_cast<size_t>(n));
        pos_ += static_cast<size_t>(n);
        return s;
    }

private:
    const std::string& d_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// ---- records --------------------------------------------------------------

void PutGlyph(ByteWriter& w, const GlyphRec& g) {
    w.U8(static_cast<uint8_t>(g.Character));
    w.I16(g.LineNo);
    for (int32_t v : g.PartStart) w.I32(v);
    for (int32_t v : g.PartCount) w.I32(v);
    for (int32_t v : g.Box) w.I32(v);
    w.I16(g.Selected);
    w.I16(g.Style);
    w.I16(g.OffsetX);
    w.I16(g.OffsetY);
    w.I16(g.Rotation);
    w.I16(g.SizeStep);
    w.U8(g.ColourSlot);
    for (uint8_t v : g.PartColour) w.U8(v);
}

GlyphRec GetGlyph(ByteReader& r) {
    GlyphRec g;
    g.Character = static_cast<char>(r.U8());
    g.LineNo = r.I16();
    for (int32_t& v : g.PartStart) v = r.I32();
    for (int32_t& v : g.PartCount) v = r.I32();
    for (int32_t& v : g.Box) v = r.I32();
    g.Selected = r.I16();
    g.Style = r.I16();
    g.OffsetX = r.I16();
    g.OffsetY = r.I16();
    g.Rotation = r.I16();
    g.SizeStep = r.I16();
    g.ColourSlot = r.U8();
    for (uint8_t& v : g.PartColour) v = r.U8();
    return g;
}

void PutStitch(ByteWriter& w, const DesignStitch& s) {
    w.F32(s.X);
    w.F32(s.Y);
    w.U8(s.Kind);
    w.U8(s.ColourSlot);
}

DesignStitch GetStitch(ByteReader& r) {
    DesignStitch s;
    s.X = r.F32();
    s.Y = r.F32();
    s.Kind = r.U8();
    s.ColourSlot = r.U8();
    return s;
}

void PutAddedObject(ByteWriter& w, const AddedObject& o) {
    w.I32(o.X);
    w.I32(o.Y);
    w.U8(static_cast<uint8_t>(o.Character));
    w.Fixed(o.FontName, 128);
    w.Fixed(o.Reserved, 375);
}

AddedObject GetAddedObject(ByteReader& r) {
    AddedObject o;
    o.X = r.I32();
    o.Y = r.I32();
    o.Character = static_cast<char>(r.U8());
    o.FontName = r.Fixed(128);
    o.Reserved = r.Fixed(375);
    return o;
}

// ---- value checks ---------------------------------------------------------

// The values the generator and the windows index or loop with: anything
// outside what the program itself can produce marks a damaged file.
bool ValidGlyph(const GlyphRec& g) {
    if (!IsBetween(g.Style, 0, 14) || g.ColourSlot > 7) return false;
    if (!IsBetween(g.SizeStep, -18, 18) || !IsBetween(g.Rotation, -90, 90)) return false;
    for (int i = 0; i < 3; ++i)
        if (g.PartStart[i] < 0 || g.PartCount[i] < 0) return false;
    return true;
}

bool Finite(float v) { return std::isfinite(v); }

// A stitch size in millimetres: 0 stands for the default; otherwise at least
// 0.05 mm (one machine unit), so a generation cannot run away in tiny steps.
bool ValidSize(float mm) { return mm == 0 || (Finite(mm) && mm >= 0.05f && mm <= 100); }

// A factor that 0 stands in for; tiny values would make the layout degenerate.
bool ValidFactor(float f, float lowest, float highest) { return f == 0 || (Finite(f) && f >= lowest && f <= highest); }

bool ValidEffectWord(int32_t e) {
    if (e < 0) return false;
    return (e & 0xFF) <= 5 && ((e >> 8) & 0xFF) <= 6 && (e >> 16) <= 12;
}

// A border shape named by a project must be a bare "_*.txt" name, so it can
// only ever open a file inside the Shapes folder.
bool ValidShapeName(const std::string& name) {
    if (name.empty()) return true;
    if (name.size() < 6 || name[0] != '_') return false;
    if (LowerText(name.substr(name.size() - 4)) != ".txt") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return name.find("..") == std::string::npos;
}

// ---- whole files ----------------------------------------------------------

// Up to limit bytes of the file; false when it cannot be read.
bool ReadFilePrefix(const std::string& path, size_t limit, std::string& out) {
    std::ifstream in(NativePath(path), std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0);
    out.assign(MinOf(static_cast<size_t>(size), limit), '\0');
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    if (in.bad()) return false;
    out.resize(static_cast<size_t>(in.gcount()));
    return true;
}

// Writes bytes to a temporary file beside path and renames it over path once
// it is complete and on disk. Any failure removes the temporary file and
// leaves path as it was.
bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
    const std::string target = NativePath(path);
    const std::string temp = target + "." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

std::string StatePath() { return WithBackslash(App.TempFolder) + DesignStateName; }

// ---- the project in memory ------------------------------------------------

// Everything a project holds. Loading fills one of these from the file and
// takes it over only when the whole file has been read and checked.
struct ProjectData {
    int32_t Version = 0;
    BoundedArray<GlyphRec> Glyphs{-1, 0};
    float LineSpacing = 0;
    int16_t LetterSpacing = 0;
    float WidthFactor = 0;
    float LetterHeight = 0;
    int16_t TextAlignment = 0;
    std::string FontName;
    int16_t FontBold = 0;
    int16_t FontItalic = 0;
    int32_t ThumbWidth = 0;
    int32_t ThumbHeight = 0;
    int16_t AutoScale = 0;
    int16_t ApplicationMethod = 0;
    float SatinWidth1 = 0;
    float SatinWidth2 = 0;
    int16_t SatinDensity = 0;
    float BlanketSize1 = 0;
    float BlanketSize2 = 0;
    float MotifSizes[15] = {};
    std::string ShapeFileName;
    int16_t BorderColour = 0;
    float BorderSize = 0;
    int16_t BorderOptions = 0;
    int32_t EffectWord = 0;
    int16_t AngleEffectLevel = 0;
    int16_t SizeEffectLevel = 0;
    std::string DesignText;
    BoundedArray<AddedObject> AddedObjects{0, 0};
    std::string DesignAuthor;
    std::string DesignCopyright;
    std::string DesignComments;
};

ProjectData FromEngine() {
    const EngineState& e = Engine;
    ProjectData p;
    p.Version = ProjectVersion;
    p.Glyphs = e.Glyphs;
    p.LineSpacing = e.LineSpacing;
    p.LetterSpacing = e.LetterSpacing;
    p.WidthFactor = e.WidthFactor;
    p.LetterHeight = e.LetterHeight;
    p.TextAlignment = e.TextAlignment;
    p.FontName = e.FontName;
    p.FontBold = e.FontBold ? -1 : 0;
    p.FontItalic = e.FontItalic ? -1 : 0;
    p.ThumbWidth = e.ThumbWidth;
    p.ThumbHeight = e.ThumbHeight;
    p.AutoScale = e.AutoScale;
    p.ApplicationMethod = e.ApplicationMethod;
    p.SatinWidth1 = e.SatinWidth1;
    p.SatinWidth2 = e.SatinWidth2;
    p.SatinDensity = e.SatinDensity;
    p.BlanketSize1 = e.BlanketSize1;
    p.BlanketSize2 = e.BlanketSize2;
    std::memcpy(p.MotifSizes, e.MotifSizes, sizeof p.MotifSizes);
    p.ShapeFileName = e.ShapeFileName;
    p.BorderColour = e.BorderColour;
    p.BorderSize = e.BorderSize;
    p.BorderOptions = e.BorderOptions;
    p.EffectWord = e.EffectWord;
    p.AngleEffectLevel = e.AngleEffectLevel;
    p.SizeEffectLevel = e.SizeEffectLevel;
    p.DesignText = e.DesignText;
    p.AddedObjects = e.AddedObjects;
    p.DesignAuthor = e.DesignAuthor;
    p.DesignCopyright = e.DesignCopyright;
    p.DesignComments = e.DesignComments;
    return p;
}

void IntoEngine(ProjectData& p) {
    EngineState& e = Engine;
    e.Glyphs = std::move(p.Glyphs);
    e.LineSpacing = p.LineSpacing;
    e.LetterSpacing = p.LetterSpacing;
    e.WidthFactor = p.WidthFactor;
    e.LetterHeight = p.LetterHeight;
    e.TextAlignment = p.TextAlignment;
    e.FontName = p.FontName;
    e.FontBold = p.FontBold != 0;
    e.FontItalic = p.FontItalic != 0;
    e.ThumbWidth = p.ThumbWidth;
    e.ThumbHeight = p.ThumbHeight;
    e.AutoScale = p.AutoScale;
    e.ApplicationMethod = p.ApplicationMethod;
    e.SatinWidth1 = p.SatinWidth1;
    e.SatinWidth2 = p.SatinWidth2;
    e.SatinDensity = p.SatinDensity;
    e.BlanketSize1 = p.BlanketSize1;
    e.BlanketSize2 = p.BlanketSize2;
    std::memcpy(e.MotifSizes, p.MotifSizes, sizeof e.MotifSizes);
    e.ShapeFileName = p.ShapeFileName;
    e.BorderColour = p.BorderColour;
    e.BorderSize = p.BorderSize;
    e.BorderOptions = p.BorderOptions;
    e.EffectWord = p.EffectWord;
    e.AngleEffectLevel = p.AngleEffectLevel;
    e.SizeEffectLevel = p.SizeEffectLevel;
    e.DesignText = p.DesignText;
    e.AddedObjects = std::move(p.AddedObjects);
    e.DesignAuthor = p.DesignAuthor;
    e.DesignCopyright = p.DesignCopyright;
    e.DesignComments = p.DesignComments;
}

std::string BuildProject(const ProjectData& p) {
    ByteWriter w;
    w.Fixed(ProjectTitle, 20);
    w.I32(ProjectVersion);
    const int n = p.Glyphs.Upper();
    if (n > 32767) throw std::length_error("too many records");
    w.I16(static_cast<int16_t>(n));
    for (int i = -1; i <= n; ++i) PutGlyph(w, p.Glyphs[i]);
    w.F32(p.LineSpacing);
    w.I16(p.LetterSpacing);
    w.F32(p.WidthFactor);
    w.F32(p.LetterHeight);
    w.I16(p.TextAlignment);
    w.Str16(p.FontName);
    w.I16(p.FontBold);
    w.I16(p.FontItalic);
    w.I32(p.ThumbWidth);
    w.I32(p.ThumbHeight);
    w.I16(p.AutoScale);
    w.I16(p.ApplicationMethod);
    w.F32(p.SatinWidth1);
    w.F32(p.SatinWidth2);
    w.I16(p.SatinDensity);
    w.F32(p.BlanketSize1);
    w.F32(p.BlanketSize2);
    for (float m : p.MotifSizes) w.F32(m);
    w.Str16(p.ShapeFileName);
    w.I16(p.BorderColour);
    w.F32(p.BorderSize);
    w.I16(p.BorderOptions);
    w.I32(p.EffectWord);
    w.I16(p.AngleEffectLevel);
    w.I16(p.SizeEffectLevel);
    w.Str16(p.DesignText);
    const int k = p.AddedObjects.Upper();
    if (k > 32767) throw std::length_error("too many added objects");
    w.I16(static_cast<int16_t>(k));
    for (int i = 1; i <= k; ++i) PutAddedObject(w, p.AddedObjects[i]);
    w.Str16(p.DesignAuthor);
    w.Str16(p.DesignCopyright);
    w.Str16(p.DesignComments);
    return w.Bytes();
}

// Reads the fields of a project in order with the version gates. Gives 1 for a
// foreign title, 2 for a newer, unknown or damaged file, 3 when every field
// was there. Fields a version lacks keep the values p came with.
int ParseProject(const std::string& bytes, ProjectData& p) {
    ByteReader r(bytes);
    if (bytes.size() < 20) {
        // A file cut inside the title is a damaged project; anything else is foreign.
        return ProjectTitle.compare(0, bytes.size(), bytes) == 0 ? ProjectUnreadable : ProjectForeign;
    }
    if (r.Fixed(20) != ProjectTitle) return ProjectForeign;
    const int32_t version = r.I32();
    if (!r.Ok() || version < OldestProjectVersion || version > ProjectVersion) return ProjectUnreadable;
    p.Version = version;

    const int16_t n = r.I16();
    if (!r.Ok() || n < 0) return ProjectUnreadable;
    const int first = version > 10002 ? -1 : 1;
    if (!r.Has(static_cast<uint64_t>(n - first + 1) * 59u)) return ProjectUnreadable;
    p.Glyphs.Redim(-1, n);
    for (int i = first; i <= n; ++i) p.Glyphs[i] = GetGlyph(r);

    p.LineSpacing = r.F32();
    p.LetterSpacing = r.I16();
    p.WidthFactor = r.F32();
    p.LetterHeight = r.F32();
    p.TextAlignment = r.I16();
    p.FontName = r.Str16();
    p.FontBold = r.I16();
    p.FontItalic = r.I16();
    p.ThumbWidth = r.I32();
    p.ThumbHeight = r.I32();
    p.AutoScale = version >= 10006 ? r.I16() : 0;
    p.ApplicationMethod = r.I16();
    p.SatinWidth1 = r.F32();
    p.SatinWidth2 = r.F32();
    if (version >= 10005) p.SatinDensity = r.I16();
    p.BlanketSize1 = r.F32();
    p.BlanketSize2 = r.F32();
    if (version >= 10007) p.MotifSizes[0] = r.F32();
    if (version >= 10008)
        for (int i = 1; i <= 14; ++i) p.MotifSizes[i] = r.F32();
    if (version == 10000) {
        r.I16();  // an old field in place of the shape name, discarded
        p.ShapeFileName.clear();
    } else {
        p.ShapeFileName = r.Str16();
    }
    p.BorderColour = r.I16();
    p.BorderSize = r.F32();
    if (version < 10002) r.I32();  // an old 32-bit field, discarded: the options stay
    else p.BorderOptions = r.I16();
    p.EffectWord = r.I32();
    p.AngleEffectLevel = r.I16();
    p.SizeEffectLevel = r.I16();
    p.DesignText = r.Str16();
    if (!r.Ok()) return ProjectUnreadable;

    if (version >= 10004) {
        const int16_t k = r.I16();
        if (!r.Ok() || k < 0 || !r.Has(static_cast<uint64_t>(k) * 512u)) return ProjectUnreadable;
        p.AddedObjects.Redim(0, k);
        for (int i = 1; i <= k; ++i) p.AddedObjects[i] = GetAddedObject(r);
    } else {
        p.AddedObjects.Redim(0, 0);
    }
    if (version >= 10009) {
        p.DesignAuthor = r.Str16();
        p.DesignCopyright = r.Str16();
        p.DesignComments = r.Str16();
    }
    return r.Ok() ? ProjectLoaded : ProjectUnreadable;
}

// The values of a read project that the generator and the windows rely on.
bool ValidProject(const ProjectData& p) {
    for (int i = -1; i <= p.Glyphs.Upper(); ++i)
        if (!ValidGlyph(p.Glyphs[i])) return false;
    if (!ValidFactor(p.LetterHeight, 0.001f, 1000) || !ValidFactor(p.LineSpacing, 0.01f, 100)) return false;
    if (!Finite(p.WidthFactor) || p.WidthFactor < 0 || p.WidthFactor > 100) return false;
    if (!IsBetween(p.TextAlignment, 0, 2)) return false;
    if (p.ThumbWidth < 0 || p.ThumbHeight < 0) return false;
    if (!IsBetween(p.AutoScale, 0, 8) || !IsBetween(p.SatinDensity, 0, 2)) return false;
    if (!ValidSize(p.SatinWidth1) || !ValidSize(p.SatinWidth2)) return false;
    if (!ValidSize(p.BlanketSize1) || !ValidSize(p.BlanketSize2)) return false;
    for (int i = 0; i <= 7; ++i)
        if (!ValidSize(p.MotifSizes[i])) return false;
    if (!ValidShapeName(p.ShapeFileName)) return false;
    if (!IsBetween(p.BorderColour, 0, 7)) return false;
    if (!Finite(p.BorderSize) || p.BorderSize < 0 || p.BorderSize > 100) return false;
    if (p.BorderOptions < 0 || (p.BorderOptions & 15) > 10) return false;
    if (!ValidEffectWord(p.EffectWord)) return false;
    if (!IsBetween(p.AngleEffectLevel, -1, 2) || !IsBetween(p.SizeEffectLevel, -1, 2)) return false;
    return true;
}

// The program's version as the user reads it: 10500 gives "1.05.00".
std::string VersionText(int32_t version) {
    const std::string d = std::to_string(version);
    if (d.size() < 5) return d;
    return d.substr(0, 1) + "." + d.substr(1, 2) + "." + d.substr(d.size() - 2);
}

std::string CurrentYear() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return std::to_string(parts.tm_year + 1900);
}

}  // namespace

bool SaveProject(const std::string& path) {
    std::string bytes;
    try {
        bytes = BuildProject(FromEngine());
    } catch (const std::length_error&) {
        return false;
    }
    return WriteFileReplacing(path, bytes);
}

int16_t LoadProject(const std::string& path) {
    if (!FileExists(path)) return ProjectMissing;
    std::string bytes;
    if (!ReadFilePrefix(CoreHelpers.LastTestedFile, MaxProjectBytes, bytes)) return ProjectUnreadable;
    ProjectData p = FromEngine();
    const int result = ParseProject(bytes, p);
    if (result != ProjectLoaded) return static_cast<int16_t>(result);
    if (!ValidProject(p)) return ProjectUnreadable;

    if (p.DesignAuthor.empty()) p.DesignAuthor = ProjectTitle + " version " + VersionText(10500);
    if (p.DesignCopyright.empty()) p.DesignCopyright = "\xA9 " + CurrentYear();
    IntoEngine(p);
    return ProjectLoaded;
}

bool ProjectUsesFont(const std::string& path, const std::string& fontName) {
    if (!FileExists(path)) return false;
    std::string bytes;
    if (!ReadFilePrefix(CoreHelpers.LastTestedFile, MaxProjectBytes, bytes)) return false;
    ProjectData p;
    if (ParseProject(bytes, p) != ProjectLoaded) return false;
    bool used = false;
    for (int i = 1; i <= p.AddedObjects.Upper(); ++i)
        if (TrimNulls(p.AddedObjects[i].FontName, false) == fontName) used = true;
    return used;
}

bool AnyProjectUsesFont(const std::string& folder, const std::string& fontName) {
    namespace fs = std::filesystem;
    const std::string base = WithBackslash(folder);
    std::error_code ec;
    fs::directory_iterator it(NativePath(base), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        const std::string name = Utf8ToAnsi(it->path().filename().string());
        if (name.size() < 4 || LowerText(name.substr(name.size() - 4)) != ".ovn") continue;
        if (ProjectUsesFont(base + name, fontName)) return true;
    }
    return false;
}

bool SaveDesignState() {
    const EngineState& e = Engine;
    ByteWriter w;
    w.I32(e.Glyphs.Upper());
    for (int i = -1; i <= e.Glyphs.Upper(); ++i) PutGlyph(w, e.Glyphs[i]);
    w.I32(e.Stitches.Upper());
    for (int i = 0; i <= e.Stitches.Upper(); ++i) PutStitch(w, e.Stitches[i]);
    w.I32(e.AddedObjects.Upper());
    for (int i = 0; i <= e.AddedObjects.Upper(); ++i) PutAddedObject(w, e.AddedObjects[i]);
    w.F32(e.LetterHeight);
    w.I16(e.TextAlignment);
    w.F32(e.BorderSize);
    w.F32(e.ZoomFactor);
    w.Flag(e.ShowJumps);
    w.I16(e.StitchDotMode);
    w.Flag(e.ShowBoundingBox);
    w.I16(e.RulersMode);
    w.I32(e.ThumbWidth);
    w.I32(e.ThumbHeight);
    w.I16(e.AutoScale);
    w.Flag(e.AutoZoomOn);
    w.I32(e.EffectWord);
    if (!WriteFileReplacing(StatePath(), w.Bytes())) return false;
    Engine.AddedObjects.Redim(0, 0);
    return true;
}

bool LoadDesignState() {
    std::string bytes;
    if (!FileExists(StatePath()) || !ReadFilePrefix(CoreHelpers.LastTestedFile, MaxStateBytes, bytes)) return false;
    ByteReader r(bytes);

    const int32_t n = r.I32();
    if (!r.Ok() || n < 0 || !r.Has((static_cast<uint64_t>(n) + 2) * 59u)) return false;
    BoundedArray<GlyphRec> glyphs(-1, n);
    for (int i = -1; i <= n; ++i) {
        glyphs[i] = GetGlyph(r);
        if (!ValidGlyph(glyphs[i])) return false;
    }
    const int32_t m = r.I32();
    if (!r.Ok() || m < 0 || !r.Has((static_cast<uint64_t>(m) + 1) * 10u)) return false;
    BoundedArray<DesignStitch> stitches(0, m);
    for (int i = 0; i <= m; ++i) {
        stitches[i] = GetStitch(r);
        if (!Finite(stitches[i].X) || !Finite(stitches[i].Y) || stitches[i].Kind > 1) return false;
    }
    const int32_t k = r.I32();
    if (!r.Ok() || k < 0 || !r.Has((static_cast<uint64_t>(k) + 1) * 512u)) return false;
    BoundedArray<AddedObject> added(0, k);
    for (int i = 0; i <= k; ++i) added[i] = GetAddedObject(r);

    const float letterHeight = r.F32();
    const int16_t textAlignment = r.I16();
    const float borderSize = r.F32();
    const float zoomFactor = r.F32();
    const int16_t showJumps = r.I16();
    const int16_t stitchDotMode = r.I16();
    const int16_t showBoundingBox = r.I16();
    const int16_t rulersMode = r.I16();
    const int32_t thumbWidth = r.I32();
    const int32_t thumbHeight = r.I32();
    const int16_t autoScale = r.I16();
    const int16_t autoZoomOn = r.I16();
    const int32_t effectWord = r.I32();
    if (!r.Ok()) return false;
    if (!ValidFactor(letterHeight, 0.001f, 1000) || !IsBetween(textAlignment, 0, 2)) return false;
    if (!Finite(borderSize) || borderSize < 0 || borderSize > 100) return false;
    if (!Finite(zoomFactor) || zoomFactor < 0) return false;
    if (!IsBetween(stitchDotMode, 0, 11) || !IsBetween(rulersMode, -1, 2)) return false;
    if (thumbWidth < 0 || thumbHeight < 0 || !IsBetween(autoScale, 0, 8) || !ValidEffectWord(effectWord)) return false;

    EngineState& e = Engine;
    e.Glyphs = std::move(glyphs);
    e.Stitches = std::move(stitches);
    e.AddedObjects = std::move(added);
    e.LetterHeight = letterHeight;
    e.TextAlignment = textAlignment;
    e.BorderSize = borderSize;
    e.ZoomFactor = zoomFactor;
    e.ShowJumps = showJumps != 0;
    e.StitchDotMode = stitchDotMode;
    e.ShowBoundingBox = showBoundingBox != 0;
    e.RulersMode = rulersMode;
    e.ThumbWidth = thumbWidth;
    e.ThumbHeight = thumbHeight;
    e.AutoScale = autoScale;
    e.AutoZoomOn = autoZoomOn != 0;
    e.EffectWord = effectWord;
    return true;
}
