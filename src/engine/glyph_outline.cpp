#include "engine/glyph_outline.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/private_fonts.h"
#include "platform/font_surface.h"
#include "services/core_helpers.h"

// The count is cleared before the checks, so an early return cannot leave the last outline's count
// behind. The old points do stay in the lists, so readers must go by the count.
int32_t CaptureOutline(int entryIndex, int colour, bool& drew) {
    drew = false;
    Engine.OutlineCount = 0;
    FontSurface* surface = Engine.SurfaceDC;
    if (surface == nullptr || !Engine.GlyphTable.InBounds(entryIndex)) return 0;
    const GlyphTableEntry entry = Engine.GlyphTable[entryIndex];

    // The path is opened and closed for another colour too; drew then stays false and the count
    // becomes 0 without asking the surface.
    surface->BeginPath();
    if (entry.ColourSlot == colour) {
        std::string fontFile;
        // Index 0 stands for the text's own font, as content fonts count from 1. An index outside
        // the list falls back to the text font as well.
        const bool dingbat = entry.FontIndex != 0 && Engine.ContentFonts.InBounds(entry.FontIndex);
        if (dingbat) {
            fontFile = Engine.ContentFonts[entry.FontIndex].FontFile;
            // The font has to be registered before SetFont asks for it by name, and stays so until
            // the character is drawn. The path is kept in fontFile so that the removal below names
            // exactly the line logged here.
            PrivateFont(1, fontFile);
            surface->SetFont(Engine.ContentFonts[entry.FontIndex].Name, 72, false, false);
        } else {
            surface->SetFont(Engine.FontName, 72, Engine.FontItalic, Engine.FontBold);
        }
        int32_t offsetX = 0, offsetY = 0;
        // The offsets come from the record with the same index as the table entry; an entry
        // without a record yet is drawn unshifted.
        if (Engine.Glyphs.InBounds(entryIndex)) {
            offsetX = Engine.Glyphs[entryIndex].OffsetX;
            offsetY = Engine.Glyphs[entryIndex].OffsetY;
        }
        surface->TextOut(entry.X + offsetX, entry.Y + offsetY, std::string(1, entry.Character));
        if (dingbat) PrivateFont(2, fontFile);
        drew = true;
    }
    surface->EndPath();
    surface->FlattenPath();

    int32_t count = drew ? surface->PathPointCount() : 0;
    if (count >= 1) {
        std::vector<SurfacePathPoint> points;
        std::vector<uint8_t> types;
        count = surface->GetPath(points, types);
        // A path without a closed figure (a blank's lone start point) is no outline.
        bool closed = false;
        for (uint8_t t : types) closed = closed || (t & PathCloseFigure) != 0;
        if (!closed) count = 0;
        if (count >= 1) {
            // Only elements 0 to count - 1 are filled from the path; the one at count is spare.
            Engine.OutlinePoints.Redim(0, count);
            Engine.OutlineTypes.Redim(0, count);
            // Both hold count + 1 records from index 0: filled in place, as
            // every letter of every keystroke passes here.
            OutlinePoint* outPoints = Engine.OutlinePoints.Items().data();
            uint8_t* outTypes = Engine.OutlineTypes.Items().data();
            for (int32_t i = 0; i < count; ++i) {
                outPoints[i] = {points[i].X, points[i].Y};
                outTypes[i] = types[i];
            }
        }
    }
    if (count < 0) count = 0;
    Engine.OutlineCount = count;
    return count;
}

// For callers that need not tell another colour from an empty outline, as both give 0.
int32_t CaptureOutline(int entryIndex, int colour) {
    bool drew = false;
    return CaptureOutline(entryIndex, colour, drew);
}

void ReorderContours(int32_t& needleX, int32_t& needleY, BoundedArray<OutlinePoint>& points,
                     BoundedArray<uint8_t>& types, int32_t& count) {
    struct Figure {
        int32_t first, last;
    };
    // Every letter of every keystroke passes here: the points are read
    // straight from the lists once the count is known to fit them.
    if (count > 0 && (!points.InBounds(count - 1) || !types.InBounds(count - 1) || !points.InBounds(0) ||
                      !types.InBounds(0)))
        throw std::out_of_range("outline count beyond its points");
    const int32_t pointBase = points.Lower(), typeBase = types.Lower();
    auto pointAt = [&](int32_t i) -> OutlinePoint& { return points.Items()[static_cast<size_t>(i - pointBase)]; };
    auto typeAt = [&](int32_t i) -> uint8_t& { return types.Items()[static_cast<size_t>(i - typeBase)]; };
    // Kept from call to call: every letter would otherwise allocate them anew.
    static std::vector<Figure> figures;
    static std::vector<OutlinePoint> newPoints;
    static std::vector<uint8_t> newTypes;
    figures.clear();
    int32_t first = 0;
    for (int32_t i = 0; i < count; ++i) {
        if ((typeAt(i) & PathCloseFigure) == 0) continue;
        // A closing point that repeats the point before it adds nothing.
        if (i > first && pointAt(i) == pointAt(i - 1)) {
            figures.push_back({first, i - 1});
        } else {
            figures.push_back({first, i});
        }
        first = i + 1;
    }
    // Only closed figures are kept: points after the last closing point (an
    // open figure, a lone start point) would otherwise stay as zero points.
    int32_t newCount = 0;
    for (const Figure& f : figures) newCount += f.last - f.first + 1;

    newPoints.assign(static_cast<size_t>(newCount) + 1, OutlinePoint{});
    newTypes.assign(static_cast<size_t>(newCount) + 1, 0);
    size_t k = 0;
    for (const Figure& f : figures) {
        // Without a closer candidate (a one-point figure, or every point
        // farther than the search bound) the figure keeps its own start.
        int32_t b = f.first;
        float best = 100000.0f;
        // The distance compared is the float of the root of the squared
        // distance, which never falls as the squared distance grows: a point
        // whose square is no smaller than the best one's, or than the bound's,
        // cannot be taken, and its root is left uncomputed.
        double bestSquare = 1e10;  // the bound, squared
        for (int32_t p = f.first; p <= f.last - 1; ++p) {
            const double dx = static_cast<double>(pointAt(p).X) - needleX;
            const double dy = static_cast<double>(pointAt(p).Y) - needleY;
            const double square = dx * dx + dy * dy;
            if (!(square < bestSquare)) continue;
            const float d = static_cast<float>(std::sqrt(square));
            if (d < best) {
                best = d;
                bestSquare = square;
                b = p;
            }
        }
        needleX = pointAt(b).X;
        needleY = pointAt(b).Y;
        for (int32_t p = b; p <= f.last; ++p) {
            newPoints[k] = pointAt(p);
            newTypes[k++] = p == b ? PathMoveTo : PathLineTo;
        }
        for (int32_t p = f.first + 1; p <= b; ++p) {
            newPoints[k] = pointAt(p);
            newTypes[k++] = p == b ? (PathLineTo | PathCloseFigure) : PathLineTo;
        }
    }
    if (newCount < count) {
        count = newCount;
        points.RedimPreserve(count - 1);
        types.RedimPreserve(count - 1);
    }
    for (int32_t i = 0; i < count; ++i) {
        pointAt(i) = newPoints[static_cast<size_t>(i)];
        typeAt(i) = newTypes[static_cast<size_t>(i)];
    }
}

// Points stay untouched when the record does not exist or asks for neither turn nor scale. The
// middle is taken from all count points together, so the figures of one character keep their
// places relative to each other.
void TransformOutline(int recordIndex, BoundedArray<OutlinePoint>& points, int32_t count) {
    if (!Engine.Glyphs.InBounds(recordIndex)) return;
    const GlyphRec& rec = Engine.Glyphs[recordIndex];
    int32_t minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
    for (int32_t i = 0; i < count; ++i) {
        minX = MinOf(minX, points[i].X);
        maxX = MaxOf(maxX, points[i].X);
        minY = MinOf(minY, points[i].Y);
        maxY = MaxOf(maxY, points[i].Y);
    }
    if (rec.Rotation == 0 && rec.SizeStep == 0) return;

    const float cx = 0.5f * static_cast<float>(minX + maxX);
    const float cy = 0.5f * static_cast<float>(minY + maxY);
    const float pi = 3.1415925f;
    const float a = static_cast<float>(rec.Rotation) * pi / 180.0f;
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    // Each step is 5 percent: 4 gives 1.2, and -18, the lowest a project may hold, gives 0.1, so
    // the factor stays above zero and never mirrors the shape.
    const float k = static_cast<float>(1.0 + 0.05 * rec.SizeStep);
    const bool addedObject = rec.LineNo < 0;
    for (int32_t i = 0; i < count; ++i) {
        // Scaling comes before turning, so a letter is stretched along its own upright axis
        // whatever its rotation. Both distances are taken before X is overwritten, as the new Y
        // needs the old X.
        double dx = static_cast<double>(points[i].X) - cx;
        if (addedObject) dx *= k;
        const double dy = (static_cast<double>(points[i].Y) - cy) * k;
        // Adding 0.5 and taking the floor rounds halves upwards on both sides of zero, -2.5 to -2,
        // where a bare cast would cut towards zero. At 90 degrees a point 10 beyond the middle in
        // X ends 10 beyond it in Y.
        points[i].X = static_cast<int32_t>(std::floor(cx + dx * c - dy * s + 0.5));
        points[i].Y = static_cast<int32_t>(std::floor(cy + dy * c + dx * s + 0.5));
    }
}
