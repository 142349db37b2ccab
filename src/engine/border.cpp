#include "engine/border.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/design_limits.h"
#include "engine/design_measure.h"
#include "engine/design_model.h"
#include "engine/stitch_primitives.h"
#include "platform/ansi_text.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"

namespace {

// The degrees-to-radians factor shape files have always been read with.
constexpr double ShapePi = 3.1415926;
// A shape file is a short text; anything far larger is not one.
constexpr std::streamoff MaxShapeFileBytes = 4 << 20;
constexpr int MaxShapePoints = 32767;
// A point's numbers, in box sizes (and degrees): a shape a billion times its
// box is no border, and beyond it the scaled points would lose every digit.
constexpr double MaxShapeValue = 1e9;

enum ShapeReadResult : int16_t { ShapeRead = 0, ShapeNotOpened = 1, ShapeDamaged = 2 };

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A whole number field (an optional sign, then digits only).
bool ParseWhole(std::string_view s, long& value) {
    s = TrimView(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// One number of a point field: "." as decimal point; an empty part is 0;
// anything else that is not wholly a finite number is refused.
bool ParsePart(std::string_view s, double& value) {
    s = TrimView(s);
    value = 0;
    if (s.empty()) return true;
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return false;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !(std::fabs(value) <= MaxShapeValue)) return false;
    if (negative) value = -value;
    return true;
}

// The two numbers of a point field on either side of its separator.
bool ParsePoint(const std::string& field, char separator, double& a, double& b) {
    const size_t p = field.find(separator);
    if (p == std::string::npos) return false;
    const std::string_view f(field);
    return ParsePart(f.substr(0, p), a) && ParsePart(f.substr(p + 1), b);
}

bool ReadWholeShapeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || size > MaxShapeFileBytes) return false;
    in.seekg(0);
    text.assign(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return false;
    text.resize(static_cast<size_t>(in.gcount()));
    return true;
}

bool Finite(float v) { return std::isfinite(v); }

// Appends one border record at the end of Stitches (over the spare record,
// a new spare after it) and counts it.
void AppendBorderRecord(float x, float y, uint8_t kind, int colourEntry) {
    auto& st = Engine.Stitches;
    const int32_t at = st.Upper();
    CheckStitchCeiling(int64_t{at} + 1);
    st.RedimPreserve(at + 1);
    st[at] = DesignStitch{x, y, kind, static_cast<uint8_t>(colourEntry)};
    if (kind == 1)
        Engine.JumpCount++;
    else
        Engine.StitchCount++;
}

// A border point beyond what a design holds stops the generation before a
// single record of it is made.
void CheckBorderPoint(float x, float y) {
    CheckStitchPosition(x);
    CheckStitchPosition(y);
}

// A point of the border, in design units.
struct ShapePoint {
    float X, Y;
};

// The FILL band: rungs from rail to rail along the two rails of the table.
// The rungs are counted first and the rails checked, so a band past the
// stitch ceiling or beyond what a design holds stops the generation before
// its records take any memory.
void EmitFillBand(float cx, float cy, float columnStep, int colourEntry) {
    const auto& sc = Engine.ShapeCoords;
    const int q = Engine.ShapeCoordCount / 2;
    if (q < 2) return;
    auto railA = [&](int k) { return ShapePoint{cx + sc[k][1], cy - sc[k][2]}; };
    auto railB = [&](int k) { return ShapePoint{cx + sc[q + k][1], cy - sc[q + k][2]}; };
    std::vector<int32_t> rungs(static_cast<size_t>(q));
    const int32_t base = Engine.Stitches.Upper();
    int64_t upper = base;
    for (int k = 1; k <= q - 1; ++k) {
        const ShapePoint a = railA(k), b = railB(k), a2 = railA(k + 1), b2 = railB(k + 1);
        const double dax = a2.X - a.X, day = a2.Y - a.Y, dbx = b2.X - b.X, dby = b2.Y - b.Y;
        const double la = std::sqrt(dax * dax + day * day);
        const double lb = std::sqrt(dbx * dbx + dby * dby);
        // A rail step shorter than the rung spacing still gets its two end
        // rungs, never a division by zero; a step that cannot be divided
        // (no spacing at all) counts past the ceiling.
        const int32_t n = std::max(1, StitchCountOf(std::max(la, lb) / columnStep / 2.83 + 0.5));
        rungs[static_cast<size_t>(k)] = n;
        upper += 2 * (int64_t{n} + 1);
        CheckStitchCeiling(upper);
    }
    for (int k = 1; k <= q; ++k) {
        CheckBorderPoint(railA(k).X, railA(k).Y);
        CheckBorderPoint(railB(k).X, railB(k).Y);
    }

    auto& st = Engine.Stitches;
    st.RedimPreserve(static_cast<int32_t>(upper));
    int32_t at = base;
    bool first = true;
    for (int k = 1; k <= q - 1; ++k) {
        const ShapePoint a = railA(k), b = railB(k), a2 = railA(k + 1), b2 = railB(k + 1);
        const int32_t n = rungs[static_cast<size_t>(k)];
        float dax = a2.X - a.X, day = a2.Y - a.Y;
        float dbx = b2.X - b.X, dby = b2.Y - b.Y;
        dax /= static_cast<float>(n);
        day /= static_cast<float>(n);
        dbx /= static_cast<float>(n);
        dby /= static_cast<float>(n);
        for (int32_t s = 0; s <= n; ++s) {
            const float fs = static_cast<float>(s);
            st[at++] = DesignStitch{a.X + fs * dax, a.Y + fs * day, static_cast<uint8_t>(first ? 1 : 0),
                                    static_cast<uint8_t>(colourEntry)};
            st[at++] = DesignStitch{b.X + fs * dbx, b.Y + fs * dby, 0, static_cast<uint8_t>(colourEntry)};
            first = false;
        }
    }
    Engine.JumpCount++;
    Engine.StitchCount += static_cast<int32_t>(upper - base - 1);
    st[at] = DesignStitch{};  // the spare record
}

}  // namespace

std::vector<std::string> SplitShapeFields(const std::string& text) {
    std::vector<std::string> fields;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        // Blanks and empty lines before a field.
        while (i < n && (IsBlank(text[i]) || IsLineEnd(text[i]))) ++i;
        if (i >= n) break;
        std::string field;
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            const size_t end = close == std::string::npos ? n : close;
            field = text.substr(i + 1, end - i - 1);
            i = close == std::string::npos ? n : close + 1;
            while (i < n && text[i] != ',' && !IsLineEnd(text[i])) ++i;  // anything after the quote is dropped
        } else {
            const size_t start = i;
            while (i < n && text[i] != ',' && !IsLineEnd(text[i])) ++i;
            field = std::string(TrimView(std::string_view(text).substr(start, i - start)));
        }
        fields.push_back(std::move(field));
        if (i < n && text[i] == ',') {
            ++i;
            while (i < n && IsBlank(text[i])) ++i;
            if (i < n && text[i] == ',') continue;  // an empty field follows
        }
        // One line end closes the field (a comma before it included).
        if (i < n && text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
    }
    return fields;
}

bool IsShapeFileName(const std::string& name) {
    if (name.size() < 6 || name[0] != '_') return false;
    if (LowerText(name.substr(name.size() - 4)) != ".txt") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return name.find("..") == std::string::npos;
}

std::string FindShapeFile(const std::string& folder, const std::string& name) {
    if (!IsShapeFileName(name) || folder.empty()) return "";
    const std::string base = WithBackslash(folder);
    if (FileExists(base + name)) return base + name;
    namespace fs = std::filesystem;
    const std::string wanted = LowerText(name);
    std::string found;
    std::error_code ec;
    fs::directory_iterator it(base, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();  // a path: the file system's bytes
        if (LowerText(entry) != wanted) continue;
        // Of several spellings the first in byte order, so the choice never depends on the folder's order.
        if (found.empty() || entry < found) found = entry;
    }
    if (found.empty() || !FileExists(base + found)) return "";
    return base + found;
}

int16_t ReadShapeFile(const std::string& path, const float& w, const float& h) {
    std::string text;
    if (!ReadWholeShapeFile(path, text)) return ShapeNotOpened;
    const std::vector<std::string> fields = SplitShapeFields(text);
    size_t f = 0;
    long titles = 0;
    if (f >= fields.size() || !ParseWhole(fields[f++], titles)) return ShapeDamaged;
    if (titles < 0 || static_cast<size_t>(titles) > fields.size() - f) return ShapeDamaged;
    f += static_cast<size_t>(titles);

    if (f >= fields.size()) return ShapeDamaged;
    const std::string keyword = UpperText(fields[f++]);
    int16_t mode = 0;
    if (keyword == "POLAR")
        mode = 1;
    else if (keyword == "RELATIVE")
        mode = 2;
    else if (keyword == "FILL")
        mode = 3;
    else
        return ShapeDamaged;

    long n = 0;
    if (f >= fields.size() || !ParseWhole(fields[f++], n)) return ShapeDamaged;
    if (n < 1 || n > MaxShapePoints || static_cast<size_t>(n) > fields.size() - f) return ShapeDamaged;

    BoundedArray<std::array<float, 3>> coords(0, static_cast<int>(n));
    for (int i = 1; i <= n; ++i) {
        double a = 0, b = 0;
        std::array<float, 3>& row = coords[i];
        if (mode == 1) {
            if (!ParsePoint(fields[f++], '<', a, b)) return ShapeDamaged;
            const float r = static_cast<float>(a);
            row[0] = r + r;
            row[1] = static_cast<float>(w * std::cos(b * ShapePi / 180));
            row[2] = static_cast<float>(h * std::sin(b * ShapePi / 180));
        } else {
            if (!ParsePoint(fields[f++], ';', a, b)) return ShapeDamaged;
            row[1] = static_cast<float>(2.0 * w * a);
            row[2] = static_cast<float>(2.0 * h * b);
            if (mode == 2 && i > 1) {
                row[1] = static_cast<float>(static_cast<double>(row[1]) + coords[i - 1][1]);
                row[2] = static_cast<float>(static_cast<double>(row[2]) + coords[i - 1][2]);
            }
        }
        if (!Finite(row[0]) || !Finite(row[1]) || !Finite(row[2])) return ShapeDamaged;
    }

    Engine.ShapeMode = mode;
    Engine.ShapeCoordCount = static_cast<int16_t>(n);
    Engine.ShapeCoords = std::move(coords);
    return ShapeRead;
}

void EmitBorder(int16_t& colourEntry) {
    EngineState& e = Engine;
    // Defaults, written back to the settings.
    if (e.BorderSize == 0) e.BorderSize = 1.0f;
    if (e.SatinWidth1 == 0) e.SatinWidth1 = 1.0f;
    if (e.SatinWidth2 == 0) e.SatinWidth2 = 0.4f;
    if (e.BlanketSize1 == 0) e.BlanketSize1 = 1.0f;
    if (e.BlanketSize2 == 0) e.BlanketSize2 = 0.4f;
    for (int i = 0; i < 8; ++i)
        if (e.MotifSizes[i] == 0) e.MotifSizes[i] = 0.6f;

    const float letterHeight = e.LetterHeight == 0 ? 1.0f : e.LetterHeight;
    const float scale = static_cast<float>(App.TwipsPerPixelX * static_cast<double>(letterHeight) * 25.4 / 1440);
    const float columnStep = 0.5f * e.SatinWidth2 / scale;
    float halfWidth = 0.5f * e.SatinWidth1 / scale;
    const float blanketStep = e.BlanketSize2 / scale;
    const float blanketDepth = e.BlanketSize1 / scale;

    const int32_t base = e.Stitches.Upper();
    e.Glyphs[-1].PartStart[0] = base;

    // Half extents from the centred design box.
    const auto& r = e.ObjectRanges;
    float w = 0, h = 0;
    if (e.BorderOptions & 16) {
        w = 0.5f * static_cast<float>(r[1].X - r[0].X);
        h = 0.5f * static_cast<float>(r[1].Y - r[0].Y);
        if (w <= h) {
            w = w + (e.BorderSize - 1) * h;
            h = e.BorderSize * h;
        } else {
            h = h + (e.BorderSize - 1) * w;
            w = e.BorderSize * w;
        }
    } else {
        w = h = 0.5f * e.BorderSize * static_cast<float>(MaxOf(r[1].Y - r[0].Y, r[1].X - r[0].X));
    }

    const std::string path = FindShapeFile(App.ShapesFolder, e.ShapeFileName);
    if (path.empty() || ReadShapeFile(path, w, h) != 0) {
        e.ShapeFileName.clear();  // the design has no border from now on
        e.Glyphs[-1].PartCount[0] = 0;
        return;
    }

    MeasureDesign(true, true);
    {
        GlyphRec& rec = e.Glyphs[-1];
        rec.Box[0] = r[0].X;
        rec.Box[1] = r[0].Y;
        rec.Box[2] = r[1].X;
        rec.Box[3] = r[1].Y;
    }
    const float cx = static_cast<float>(0.5 * (static_cast<double>(r[0].X) + r[1].X) + e.Glyphs[-1].OffsetX);
    const float cy = static_cast<float>(0.5 * (static_cast<double>(r[0].Y) + r[1].Y) + e.Glyphs[-1].OffsetY);

    const int n = e.ShapeCoordCount;
    if (e.ShapeMode == 1 || e.ShapeMode == 2) {
        // The running outline, from the shape's last point back to its first.
        const auto& sc = e.ShapeCoords;
        auto point = [&](int j) {
            if (e.ShapeMode == 1) return ShapePoint{cx + sc[j][1] * sc[j][0], cy - sc[j][2] * sc[j][0]};
            return ShapePoint{cx + sc[j][1], cy - sc[j][2]};
        };
        // Checked before the first record: the outline fits the ceiling and
        // every point lies where a design can hold it.
        CheckStitchCeiling(int64_t{base} + n);
        for (int j = n; j >= 1; --j) CheckBorderPoint(point(j).X, point(j).Y);
        for (int j = n; j >= 1; --j) {
            const ShapePoint p = point(j);
            AppendBorderRecord(p.X, p.Y, j == n ? 1 : 0, colourEntry);
        }

        const int style = e.BorderOptions & 15;
        if (style >= 1 && style <= 10) {
            e.CarryDistance = 0;
            const int32_t last = e.Stitches.Upper();  // base + n
            int32_t count = 0;  // the primitives count their stitches themselves
            for (int32_t i = base; i <= last - 2; ++i) {
                const DesignStitch p = e.Stitches[i];
                const DesignStitch q = e.Stitches[i + 1];
                float x = p.X, y = p.Y;
                const float dx = q.X - p.X, dy = q.Y - p.Y;
                // The last segment of a closed shape turns into its first.
                const DesignStitch next = e.Stitches[i == last - 2 ? base + 1 : i + 2];
                const float nextDx = next.X - q.X, nextDy = next.Y - q.Y;
                if (style == 1)
                    EmitColumnSegment(x, y, dx, dy, columnStep, halfWidth, colourEntry, last, count, nextDx, nextDy);
                else if (style == 2)
                    EmitBlanketRow(x, y, dx, dy, blanketStep, blanketDepth, colourEntry, last, count);
                else
                    EmitMotif(x, y, dx, dy, style - 2, e.MotifSizes[style - 3] / scale, colourEntry, last, count);
            }
        }
    } else if (e.ShapeMode == 3) {
        EmitFillBand(cx, cy, columnStep, colourEntry);
    }

    e.Glyphs[-1].PartCount[0] = e.Stitches.Upper() - e.Glyphs[-1].PartStart[0];
}
