#include "engine/project_file.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/border.h"
#include "engine/design_limits.h"
#include "engine/design_model.h"
#include "engine/generator.h"
#include "services/app_globals.h"
#include "services/byte_files.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"
#include "services/settings_file.h"
#include "platform/ansi_text.h"

const std::string ProjectTitle = "Orvantelle Dezozudud";
const std::string DesignStateName = "OrvantelleLet";

namespace {

// The largest project the format can describe: 32768 records, 32767 added
// objects and a handful of strings of at most 32767 bytes. Reading stops
// there, so a huge foreign file named ".ovn" never fills the memory.
constexpr size_t MaxProjectBytes = 32768u * 59u + 32767u * 512u + 8u * 32769u + 1024u;
// The design-state file has 32-bit bounds, but holds only what a generation
// can make: the records of a project and at most the stitch ceiling.
constexpr size_t MaxStateBytes =
    32769u * 59u + (static_cast<size_t>(MaxDesignStitches) + 1) * 10u + 32768u * 512u + 64u + 12u;

// A fixed-length text field: exactly n bytes, cut or padded with blanks.
void PutFixed(const std::string& text, size_t n) {
    std::string t = text.substr(0, n);
    t.resize(n, ' ');
    OutFile.WriteBytes(t);
}
void PutFlag(bool v) { OutFile.WriteInt16(v ? -1 : 0); }
// A text with its 16-bit length; one too long for it fails the write.
void PutString(const std::string& text) { PutFieldString(text, 2); }
std::string GetString(InputFile& r) { return ReadFieldString(-1, r, false); }

// ---- records --------------------------------------------------------------

void PutGlyph(const GlyphRec& g) {
    OutputFile& w = OutFile;
    w.WriteByte(static_cast<uint8_t>(g.Character));
    w.WriteInt16(g.LineNo);
    for (int32_t v : g.PartStart) w.WriteInt32(v);
    for (int32_t v : g.PartCount) w.WriteInt32(v);
    for (int32_t v : g.Box) w.WriteInt32(v);
    w.WriteInt16(g.Selected);
    w.WriteInt16(g.Style);
    w.WriteInt16(g.OffsetX);
    w.WriteInt16(g.OffsetY);
    w.WriteInt16(g.Rotation);
    w.WriteInt16(g.SizeStep);
    w.WriteByte(g.ColourSlot);
    for (uint8_t v : g.PartColour) w.WriteByte(v);
}

GlyphRec GetGlyph(InputFile& r) {
    GlyphRec g;
    g.Character = static_cast<char>(r.ReadByte());
    g.LineNo = r.ReadInt16();
    for (int32_t& v : g.PartStart) v = r.ReadInt32();
    for (int32_t& v : g.PartCount) v = r.ReadInt32();
    for (int32_t& v : g.Box) v = r.ReadInt32();
    g.Selected = r.ReadInt16();
    g.Style = r.ReadInt16();
    g.OffsetX = r.ReadInt16();
    g.OffsetY = r.ReadInt16();
    g.Rotation = r.ReadInt16();
    g.SizeStep = r.ReadInt16();
    g.ColourSlot = r.ReadByte();
    for (uint8_t& v : g.PartColour) v = r.ReadByte();
    return g;
}

void PutStitch(const DesignStitch& s) {
    OutFile.WriteSingle(s.X);
    OutFile.WriteSingle(s.Y);
    OutFile.WriteByte(s.Kind);
    OutFile.WriteByte(s.ColourSlot);
}

DesignStitch GetStitch(InputFile& r) {
    DesignStitch s;
    s.X = r.ReadSingle();
    s.Y = r.ReadSingle();
    s.Kind = r.ReadByte();
    s.ColourSlot = r.ReadByte();
    return s;
}

void PutAddedObject(const AddedObject& o) {
    // Stored where the generator draws it, so the file always reopens.
    OutFile.WriteInt32(ClampObjectPosition(o.X));
    OutFile.WriteInt32(ClampObjectPosition(o.Y));
    OutFile.WriteByte(static_cast<uint8_t>(o.Character));
    PutFixed(o.FontName, 128);
    PutFixed(o.Reserved, 375);
}

AddedObject GetAddedObject(InputFile& r) {
    AddedObject o;
    o.X = r.ReadInt32();
    o.Y = r.ReadInt32();
    o.Character = static_cast<char>(r.ReadByte());
    o.FontName = r.ReadBytes(128);
    o.Reserved = r.ReadBytes(375);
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

// A stitch of the design-state file: where a generation can put one (the
// objects' range plus a text's extent), so measuring it stays in 32 bits.
bool ValidStatePoint(float v) { return Finite(v) && std::fabs(v) <= MaxStitchCoordinate; }

bool ValidSize(float mm) { return mm == 0 || (Finite(mm) && mm >= MinStitchSize && mm <= MaxStitchSize); }

// A factor that 0 stands in for; tiny values would make the layout degenerate.
bool ValidFactor(float f, float lowest, float highest) { return f == 0 || (Finite(f) && f >= lowest && f <= highest); }

// Where the generator puts an added object; further out its stitches and the
// design's size would leave the ranges a project can hold.
bool ValidObject(const AddedObject& o) {
    return IsBetween(o.X, -MaxObjectPosition, MaxObjectPosition) && IsBetween(o.Y, -MaxObjectPosition, MaxObjectPosition);
}

bool ValidThumb(int32_t size) { return size >= 0 && size <= MaxDesignSize; }

bool ValidLetterHeight(float h) { return ValidFactor(h, MinLetterHeight, MaxLetterHeight); }

bool ValidEffectWord(int32_t e) {
    if (e < 0) return false;
    return (e & 0xFF) <= 5 && ((e >> 8) & 0xFF) <= 6 && (e >> 16) <= 12;
}

// A border shape named by a project must be a bare "_*.txt" name, so it can
// only ever open a file inside the Shapes folder.
bool ValidShapeName(const std::string& name) { return name.empty() || IsShapeFileName(name); }

// ---- whole files ----------------------------------------------------------

// Up to limit bytes of the file; false when it cannot be read.
bool ReadFilePrefix(const std::string& path, size_t limit, std::string& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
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
    p.ApplicationMethod = Settings.ApplicationMethod;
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
    Settings.ApplicationMethod = p.ApplicationMethod;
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

// Writes the project to OutFile, every field whatever the version gates say.
void PutProject(const ProjectData& p) {
    OutputFile& w = OutFile;
    PutFixed(ProjectTitle, 20);
    w.WriteInt32(ProjectVersion);
    const int n = p.Glyphs.Upper();
    if (n > 32767) throw FileWriteError("too many records");
    w.WriteInt16(static_cast<int16_t>(n));
    for (int i = -1; i <= n; ++i) PutGlyph(p.Glyphs[i]);
    w.WriteSingle(p.LineSpacing);
    w.WriteInt16(p.LetterSpacing);
    w.WriteSingle(p.WidthFactor);
    w.WriteSingle(p.LetterHeight);
    w.WriteInt16(p.TextAlignment);
    PutString(p.FontName);
    w.WriteInt16(p.FontBold);
    w.WriteInt16(p.FontItalic);
    w.WriteInt32(p.ThumbWidth);
    w.WriteInt32(p.ThumbHeight);
    w.WriteInt16(p.AutoScale);
    w.WriteInt16(p.ApplicationMethod);
    w.WriteSingle(p.SatinWidth1);
    w.WriteSingle(p.SatinWidth2);
    w.WriteInt16(p.SatinDensity);
    w.WriteSingle(p.BlanketSize1);
    w.WriteSingle(p.BlanketSize2);
    for (float m : p.MotifSizes) w.WriteSingle(m);
    PutString(p.ShapeFileName);
    w.WriteInt16(p.BorderColour);
    w.WriteSingle(p.BorderSize);
    w.WriteInt16(p.BorderOptions);
    w.WriteInt32(p.EffectWord);
    w.WriteInt16(p.AngleEffectLevel);
    w.WriteInt16(p.SizeEffectLevel);
    PutString(p.DesignText);
    const int k = p.AddedObjects.Upper();
    if (k > 32767) throw FileWriteError("too many added objects");
    w.WriteInt16(static_cast<int16_t>(k));
    for (int i = 1; i <= k; ++i) PutAddedObject(p.AddedObjects[i]);
    PutString(p.DesignAuthor);
    PutString(p.DesignCopyright);
    PutString(p.DesignComments);
}

// Reads the fields of a project in order with the version gates. Gives 1 for a
// foreign title, 2 for a newer, unknown or damaged file, 3 when every field
// was there. Fields a version lacks keep the values p came with. upToObjects
// stops after the added objects: what follows them is not needed then.
int ParseProject(const std::string& bytes, ProjectData& p, bool upToObjects = false) {
    if (bytes.size() < 20) {
        // A file cut inside the title is a damaged project; anything else is foreign.
        return ProjectTitle.compare(0, bytes.size(), bytes) == 0 ? ProjectUnreadable : ProjectForeign;
    }
    InputFile r = InputFile::FromBytes(bytes);
    try {
        if (r.ReadBytes(20) != ProjectTitle) return ProjectForeign;
        const int32_t version = r.ReadInt32();
        if (version < OldestProjectVersion || version > ProjectVersion) return ProjectUnreadable;
        p.Version = version;

        const int16_t n = r.ReadInt16();
        const int first = version > 10002 ? -1 : 1;
        // The count is checked against the file before anything is allocated.
        if (n < 0 || (n - first + 1) * int64_t{59} > r.Remaining()) return ProjectUnreadable;
        p.Glyphs.Redim(-1, n);
        for (int i = first; i <= n; ++i) p.Glyphs[i] = GetGlyph(r);

        p.LineSpacing = r.ReadSingle();
        p.LetterSpacing = r.ReadInt16();
        p.WidthFactor = r.ReadSingle();
        p.LetterHeight = r.ReadSingle();
        p.TextAlignment = r.ReadInt16();
        p.FontName = GetString(r);
        p.FontBold = r.ReadInt16();
        p.FontItalic = r.ReadInt16();
        p.ThumbWidth = r.ReadInt32();
        p.ThumbHeight = r.ReadInt32();
        p.AutoScale = version >= 10006 ? r.ReadInt16() : int16_t{0};
        p.ApplicationMethod = r.ReadInt16();
        p.SatinWidth1 = r.ReadSingle();
        p.SatinWidth2 = r.ReadSingle();
        if (version >= 10005) p.SatinDensity = r.ReadInt16();
        p.BlanketSize1 = r.ReadSingle();
        p.BlanketSize2 = r.ReadSingle();
        if (version >= 10007) p.MotifSizes[0] = r.ReadSingle();
        if (version >= 10008)
            for (int i = 1; i <= 14; ++i) p.MotifSizes[i] = r.ReadSingle();
        if (version == 10000) {
            r.Skip(2);  // an old field in place of the shape name, discarded
            p.ShapeFileName.clear();
        } else {
            p.ShapeFileName = GetString(r);
        }
        p.BorderColour = r.ReadInt16();
        p.BorderSize = r.ReadSingle();
        if (version < 10002) r.Skip(4);  // an old 32-bit field, discarded: the options stay
        else p.BorderOptions = r.ReadInt16();
        p.EffectWord = r.ReadInt32();
        p.AngleEffectLevel = r.ReadInt16();
        p.SizeEffectLevel = r.ReadInt16();
        p.DesignText = GetString(r);

        if (version >= 10004) {
            const int16_t k = r.ReadInt16();
            if (k < 0 || k * int64_t{512} > r.Remaining()) return ProjectUnreadable;
            p.AddedObjects.Redim(0, k);
            for (int i = 1; i <= k; ++i) p.AddedObjects[i] = GetAddedObject(r);
        } else {
            p.AddedObjects.Redim(0, 0);
        }
        if (upToObjects) return ProjectLoaded;
        if (version >= 10009) {
            p.DesignAuthor = GetString(r);
            p.DesignCopyright = GetString(r);
            p.DesignComments = GetString(r);
        }
    } catch (const FileReadError&) {
        return ProjectUnreadable;
    }
    return ProjectLoaded;
}

// The upper bound of Glyphs that a text and its added objects make: one
// record per character of the cleaned text's lines (each trimmed of blanks),
// then one per added object.
int RecordsForText(const std::string& text, int addedObjects) {
    BoundedArray<std::string> lines;
    SplitLines(CleanText(text), App.LineBreak, lines, true);
    int count = 0;
    for (int i = 1; i <= lines.Upper(); ++i) count += static_cast<int>(lines[i].size());
    return count + addedObjects;
}

// The values of a read project that the generator and the windows rely on.
bool ValidProject(const ProjectData& p) {
    // A generation that keeps the records needs exactly one per object.
    if (p.Glyphs.Upper() != RecordsForText(p.DesignText, p.AddedObjects.Upper())) return false;
    for (int i = -1; i <= p.Glyphs.Upper(); ++i)
        if (!ValidGlyph(p.Glyphs[i])) return false;
    if (!ValidLetterHeight(p.LetterHeight) || !ValidFactor(p.LineSpacing, 0.01f, 100)) return false;
    if (!Finite(p.WidthFactor) || p.WidthFactor < 0 || p.WidthFactor > 100) return false;
    if (!IsBetween(p.TextAlignment, 0, 2)) return false;
    if (!ValidThumb(p.ThumbWidth) || !ValidThumb(p.ThumbHeight)) return false;
    for (int i = 1; i <= p.AddedObjects.Upper(); ++i)
        if (!ValidObject(p.AddedObjects[i])) return false;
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
    ProjectData p = FromEngine();
    // The records follow the text: a text changed since the last generation
    // (or never generated yet) gets fresh records for its new characters, as
    // the next generation would give it; the added objects' records stay the
    // objects' own, after the letters.
    const int objects = p.AddedObjects.Upper();
    const int letters = RecordsForText(p.DesignText, 0);
    if (p.Glyphs.Upper() != letters + objects) {
        const int hadLetters = MaxOf(0, p.Glyphs.Upper() - objects);
        BoundedArray<GlyphRec> records(-1, letters + objects);
        for (int i = -1; i <= MinOf(hadLetters, letters); ++i) records[i] = p.Glyphs[i];
        for (int k = 1; k <= objects; ++k)
            if (hadLetters + k <= p.Glyphs.Upper()) records[letters + k] = p.Glyphs[hadLetters + k];
        p.Glyphs = std::move(records);
    }
    int16_t stage = 0;
    return RunFileWriter(path, stage, [&p] { PutProject(p); }, OutputFile::Mode::Replace);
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

bool ProjectIsNewer(const std::string& path) {
    std::string bytes;
    if (!ReadFilePrefix(path, 24, bytes) || bytes.size() < 24) return false;
    InputFile r = InputFile::FromBytes(bytes);
    if (r.ReadBytes(20) != ProjectTitle) return false;
    // Versions are five digits, d.dd.dd; anything beyond is damage, not a version.
    const int32_t version = r.ReadInt32();
    return version > ProjectVersion && version <= 99999;
}

bool ProjectUsesFont(const std::string& path, const std::string& fontName) {
    if (!FileExists(path)) return false;
    std::string bytes;
    if (!ReadFilePrefix(CoreHelpers.LastTestedFile, MaxProjectBytes, bytes)) return false;
    ProjectData p;
    // A file damaged after its added objects still tells which fonts they use.
    if (ParseProject(bytes, p, true) != ProjectLoaded) return false;
    bool used = false;
    for (int i = 1; i <= p.AddedObjects.Upper(); ++i)
        if (TrimNulls(p.AddedObjects[i].FontName, false) == fontName) used = true;
    return used;
}

bool AnyProjectUsesFont(const std::string& folder, const std::string& fontName) {
    namespace fs = std::filesystem;
    const std::string base = WithBackslash(folder);
    std::error_code ec;
    fs::directory_iterator it(base, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < 4 || LowerText(name.substr(name.size() - 4)) != ".ovn") continue;
        if (ProjectUsesFont(base + name, fontName)) return true;
    }
    return false;
}

bool SaveDesignState() {
    const EngineState& e = Engine;
    int16_t stage = 0;
    const bool written = RunFileWriter(
        StatePath(), stage,
        [&e] {
            OutputFile& w = OutFile;
            w.WriteInt32(e.Glyphs.Upper());
            for (int i = -1; i <= e.Glyphs.Upper(); ++i) PutGlyph(e.Glyphs[i]);
            w.WriteInt32(e.Stitches.Upper());
            for (int i = 0; i <= e.Stitches.Upper(); ++i) PutStitch(e.Stitches[i]);
            w.WriteInt32(e.AddedObjects.Upper());
            for (int i = 0; i <= e.AddedObjects.Upper(); ++i) PutAddedObject(e.AddedObjects[i]);
            w.WriteSingle(e.LetterHeight);
            w.WriteInt16(e.TextAlignment);
            w.WriteSingle(e.BorderSize);
            w.WriteSingle(e.ZoomFactor);
            PutFlag(Settings.ShowJumps);
            w.WriteInt16(Settings.StitchDotMode);
            PutFlag(Settings.ShowBoundingBox);
            w.WriteInt16(Settings.RulersMode);
            w.WriteInt32(e.ThumbWidth);
            w.WriteInt32(e.ThumbHeight);
            w.WriteInt16(e.AutoScale);
            PutFlag(Settings.AutoZoomOn);
            w.WriteInt32(e.EffectWord);
        },
        OutputFile::Mode::Replace);
    if (!written) return false;
    Engine.AddedObjects.Redim(0, 0);
    return true;
}

bool LoadDesignState() {
    std::string bytes;
    if (!FileExists(StatePath()) || !ReadFilePrefix(CoreHelpers.LastTestedFile, MaxStateBytes, bytes)) return false;
    InputFile r = InputFile::FromBytes(std::move(bytes));
    BoundedArray<GlyphRec> glyphs;
    BoundedArray<DesignStitch> stitches;
    BoundedArray<AddedObject> added;
    float letterHeight, borderSize, zoomFactor;
    int16_t textAlignment, showJumps, stitchDotMode, showBoundingBox, rulersMode, autoScale, autoZoomOn;
    int32_t thumbWidth, thumbHeight, effectWord;
    try {
        // Each bound is checked against what remains before anything is allocated.
        const int32_t n = r.ReadInt32();
        if (n < 0 || (int64_t{n} + 2) * 59 > r.Remaining()) return false;
        glyphs.Redim(-1, n);
        for (int i = -1; i <= n; ++i) {
            glyphs[i] = GetGlyph(r);
            if (!ValidGlyph(glyphs[i])) return false;
        }
        const int32_t m = r.ReadInt32();
        if (m < 0 || m > MaxDesignStitches || (int64_t{m} + 1) * 10 > r.Remaining()) return false;
        stitches.Redim(0, m);
        for (int i = 0; i <= m; ++i) {
            stitches[i] = GetStitch(r);
            if (!ValidStatePoint(stitches[i].X) || !ValidStatePoint(stitches[i].Y) || stitches[i].Kind > 1) return false;
        }
        const int32_t k = r.ReadInt32();
        if (k < 0 || (int64_t{k} + 1) * 512 > r.Remaining()) return false;
        added.Redim(0, k);
        for (int i = 0; i <= k; ++i) {
            added[i] = GetAddedObject(r);
            if (!ValidObject(added[i])) return false;  // element 0 too: it is saved as it is read
        }

        letterHeight = r.ReadSingle();
        textAlignment = r.ReadInt16();
        borderSize = r.ReadSingle();
        zoomFactor = r.ReadSingle();
        showJumps = r.ReadInt16();
        stitchDotMode = r.ReadInt16();
        showBoundingBox = r.ReadInt16();
        rulersMode = r.ReadInt16();
        thumbWidth = r.ReadInt32();
        thumbHeight = r.ReadInt32();
        autoScale = r.ReadInt16();
        autoZoomOn = r.ReadInt16();
        effectWord = r.ReadInt32();
    } catch (const FileReadError&) {
        return false;
    }
    if (!ValidLetterHeight(letterHeight) || !IsBetween(textAlignment, 0, 2)) return false;
    if (!Finite(borderSize) || borderSize < 0 || borderSize > 100) return false;
    if (!Finite(zoomFactor) || zoomFactor < 0) return false;
    if (!IsBetween(stitchDotMode, 0, 11) || !IsBetween(rulersMode, -1, 2)) return false;
    if (!ValidThumb(thumbWidth) || !ValidThumb(thumbHeight) || !IsBetween(autoScale, 0, 8) || !ValidEffectWord(effectWord))
        return false;

    EngineState& e = Engine;
    e.Glyphs = std::move(glyphs);
    e.Stitches = std::move(stitches);
    e.AddedObjects = std::move(added);
    e.LetterHeight = letterHeight;
    e.TextAlignment = textAlignment;
    e.BorderSize = borderSize;
    e.ZoomFactor = zoomFactor;
    Settings.ShowJumps = showJumps != 0;
    Settings.StitchDotMode = stitchDotMode;
    Settings.ShowBoundingBox = showBoundingBox != 0;
    Settings.RulersMode = rulersMode;
    e.ThumbWidth = thumbWidth;
    e.ThumbHeight = thumbHeight;
    e.AutoScale = autoScale;
    Settings.AutoZoomOn = autoZoomOn != 0;
    e.EffectWord = effectWord;
    return true;
}
