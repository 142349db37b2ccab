#include "render/shaded_segment.h"

#include <algorithm>
#include <cmath>

#include "platform/surface.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"

GradFillState GradFill;

namespace {

// Round half to even into 32 bits; far values are held at the 32-bit ends.
[[gnu::always_inline]] inline int32_t RoundToInt32(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(RoundToEven(std::clamp(v, -2147483648.0, 2147483647.0)));
}

[[gnu::always_inline]] inline int32_t PixelOf(double twips, int twipsPerPixel) {
    // 15 twips a pixel (96 dpi) is the common case: a division by a constant.
    if (twipsPerPixel == 15) return RoundToInt32(twips) / 15;
    const int32_t per = twipsPerPixel > 0 ? twipsPerPixel : 1;
    return RoundToInt32(twips) / per;
}

int Sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Every point of a segment's band lies within the box of its two end pixels
// widened by the half width (and a pixel for the offsets' rounding): when
// that box misses what may be drawn of the picture (its clip), so does the
// band, and it need not be built.
bool SegmentMissesPicture(const PixelPoint& s, const PixelPoint& e, int halfWidth, const PixelBounds& b) {
    const int64_t sx = s.X, sy = s.Y, ex = e.X, ey = e.Y;
    const int64_t reach = std::abs(static_cast<int64_t>(halfWidth)) + 1;
    return std::max(sx, ex) + reach < b.Left || std::max(sy, ey) + reach < b.Top ||
           std::min(sx, ex) - reach >= b.Right || std::min(sy, ey) - reach >= b.Bottom;
}

// The whole-pixel offsets that a band's side offsets round to, from the
// direction's unit vector instead of its angle. A point offset by v from a
// whole pixel p lands on round(p + v), which is p + round(v) unless v lies at
// a half: where the unit vector puts any offset (or, for the rope, half an
// offset) near a half, the float results of the angle's functions decide
// and nothing is returned. Elsewhere both agree, for the angle's functions
// are off by far less than the margin kept.
struct WholeOffsets {
    double Ux = 0, Uy = 0, HalfUx = 0, HalfUy = 0;
};
// For a small half width and no halves, the same without the root and the
// division (the drawing's common case): v = |d| w / length lies within the
// margin of the half h exactly when d^2 w^2 lies within (h -+ margin)^2
// length^2, and away from every half it rounds to the number of halves below
// it. The squares are exact or off by a few parts in 2^53, far inside the
// margin, so whichever side of its edge a value within that of the margin's
// edge falls, the angle's functions round it alike.
bool WholeOffsetsOfSmall(double ddx, double ddy, int halfWidth, WholeOffsets& out) {
    const int absW = std::abs(halfWidth);
    const double w2 = static_cast<double>(absW) * absW;
    const double length2 = ddx * ddx + ddy * ddy;
    if (!(length2 > 0)) return false;
    const double margin = 1e-4 * std::max(1, absW);
    auto whole = [&](double d, double& rounded) {
        const double scaled = d * d * w2;  // v^2 length^2
        int below = 0;
        for (int j = 0; j < absW; ++j) {  // v <= |w|: no half above w - 1/2 matters
            const double h = j + 0.5;
            const double low = (h - margin) * (h - margin) * length2, high = (h + margin) * (h + margin) * length2;
            if (scaled >= low && scaled <= high) return false;
            below += scaled > high;
        }
        rounded = halfWidth < 0 ? -below : below;
        return true;
    };
    double rx = 0, ry = 0;
    if (!whole(ddx, rx) || !whole(ddy, ry)) return false;
    const double sx = ddx > 0 ? 1 : -1, sy = ddy > 0 ? 1 : -1;
    out = {rx * sx, ry * sy, 0, 0};
    return true;
}

bool WholeOffsetsOf(float dx, float dy, int halfWidth, bool halves, WholeOffsets& out) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    const double ddx = dx, ddy = dy;
    if (!halves && halfWidth >= -16 && halfWidth <= 16) return WholeOffsetsOfSmall(ddx, ddy, halfWidth, out);
    const double length = std::sqrt(ddx * ddx + ddy * ddy);
    if (!(length > 0)) return false;
    const double w = halfWidth;
    const double perLength = w / length;
    const double mx = std::fabs(ddx) * perLength, my = std::fabs(ddy) * perLength;
    const double margin = 1e-4 * std::max(1.0, std::fabs(w));
    auto whole = [margin](double v, double& rounded) {
        // |v| <= |w| (2^31 at most): the floor through a whole-number cast.
        const double cut = static_cast<double>(static_cast<int64_t>(v));
        const double below = cut > v ? cut - 1 : cut;
        const double fraction = v - below;
        if (std::fabs(fraction - 0.5) <= margin) return false;
        rounded = fraction < 0.5 ? below : below + 1;
        return true;
    };
    double rx = 0, ry = 0, hx = 0, hy = 0;
    if (!whole(mx, rx) || !whole(my, ry)) return false;
    if (halves && (!whole(mx * 0.5, hx) || !whole(my * 0.5, hy))) return false;
    const double sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    out = {rx * sx, ry * sy, hx * sx, hy * sy};
    return true;
}

// The offsets along the direction of stitching (ux, uy) and their halves,
// which are added to whole pixels and rounded: either float offsets from the
// direction's angle, or, where they round alike, whole ones. True when they
// are whole (the axis directions and most others).
bool SideOffsets(float dx, float dy, int halfWidth, bool halves, double& ux, double& uy, double& hux, double& huy) {
    WholeOffsets whole;
    if (dy == 0) {
        ux = static_cast<float>(Sign(dx) * halfWidth);
        hux = static_cast<float>(ux) / 2;
        return true;
    }
    if (dx == 0) {
        uy = static_cast<float>(Sign(dy) * halfWidth);
        huy = static_cast<float>(uy) / 2;
        return true;
    }
    if (WholeOffsetsOf(dx, dy, halfWidth, halves, whole)) {
        ux = whole.Ux;
        uy = whole.Uy;
        hux = whole.HalfUx;
        huy = whole.HalfUy;
        return true;
    }
    const float w = static_cast<float>(halfWidth);
    const float a = std::atan(std::fabs(dy / dx));
    const float fx = std::fabs(std::cos(a)) * w * static_cast<float>(Sign(dx));
    const float fy = std::fabs(std::sin(a)) * w * static_cast<float>(Sign(dy));
    ux = fx;
    uy = fy;
    hux = fx / 2;
    huy = fy / 2;
    return false;
}

// A whole pixel moved by a whole offset, as rounding the sum would give it.
PixelPoint Moved(const PixelPoint& p, int64_t ox, int64_t oy) {
    auto to32 = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {to32(p.X + ox), to32(p.Y + oy)};
}

}  // namespace

GradColour ColorToTriVertex(uint32_t colour) {
    const uint32_t rgb = TranslateColour(colour);
    GradColour c;
    c.Red = static_cast<uint16_t>((rgb & 0xFF) * 256);
    c.Green = static_cast<uint16_t>(((rgb >> 8) & 0xFF) * 256);
    c.Blue = static_cast<uint16_t>(((rgb >> 16) & 0xFF) * 256);
    return c;
}

void SetGradientColors(int index, uint32_t colour1, uint32_t colour2, GradFillState& table) {
    if (index <= 0) {
        table.GradColours.Redim(0, 0);
        table.GradEnabled = 0;
        table.GradTriangle = GradientTriangleMesh{0, 1, 2};
        return;
    }
    table.GradColours.RedimPreserve(index);
    table.GradColours[index].First = ColorToTriVertex(colour1);
    table.GradColours[index].Second = ColorToTriVertex(colour2);
    table.GradEnabled = static_cast<int16_t>(std::min(index, 32767));
}

namespace {
TriVertex Corner(const PixelPoint& p, const GradColour& c) {
    TriVertex v;
    v.x = p.X;
    v.y = p.Y;
    v.Red = c.Red;
    v.Green = c.Green;
    v.Blue = c.Blue;
    v.Alpha = 0;
    return v;
}
}  // namespace

void GradientTriangle(Surface& target, const PixelPoint* points, int i1, int i2, int i3, const GradColour& colourA,
                      const GradColour& colourB, GradFillState& table) {
    table.GradVertices[0] = Corner(points[i1], colourB);
    table.GradVertices[1] = Corner(points[i2], colourA);
    table.GradVertices[2] = Corner(points[i3], colourA);
    GradientFill(target, table.GradVertices, 3, &table.GradTriangle, 1);
}

namespace {

// The band of a segment whose end pixels s and e are already known.
ShadedBand BandBetween(float x1, float y1, float x2, float y2, const PixelPoint& s, const PixelPoint& e, int halfWidth,
                       int style) {
    ShadedBand band;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0 && dy == 0) return band;
    if (style != ShadeRaw && style != ShadeSmooth && style != ShadeRope) return band;

    double ux = 0, uy = 0, hux = 0, huy = 0;
    SideOffsets(dx, dy, halfWidth, style == ShadeRope, ux, uy, hux, huy);
    // Side offset: +n on one side of the direction of stitching, -n on the other.
    const double nx = uy, ny = -ux;

    const int tx = App.TwipsPerPixelX, ty = App.TwipsPerPixelY;
    auto at = [](const PixelPoint& p, double ox, double oy) {
        return PixelPoint{RoundToInt32(static_cast<double>(p.X) + ox), RoundToInt32(static_cast<double>(p.Y) + oy)};
    };

    switch (style) {
    case ShadeRaw:
        band.Points = {at(s, nx, ny), at(s, -nx, -ny), at(e, nx, ny), at(e, -nx, -ny)};
        band.Triangles = {{0, 2, 3, true}, {3, 1, 0, true}};
        break;
    case ShadeSmooth: {
        const PixelPoint m{(s.X + e.X) / 2, (s.Y + e.Y) / 2};
        band.Points = {s, e, at(m, nx, ny), at(m, -nx, -ny)};
        band.Triangles = {{0, 2, 3, false}, {1, 2, 3, false}};
        break;
    }
    case ShadeRope: {
        auto station = [&](float px, float py) { return PixelPoint{PixelOf(px, tx), PixelOf(py, ty)}; };
        const PixelPoint s16 = station(x1 + dx / 6, y1 + dy / 6);
        const PixelPoint s13 = station(x1 + dx / 3, y1 + dy / 3);
        const PixelPoint s12{PixelOf(static_cast<double>(x1) + x2, tx) / 2, PixelOf(static_cast<double>(y1) + y2, ty) / 2};
        const PixelPoint s23 = station(x2 - dx / 3, y2 - dy / 3);
        const PixelPoint s56 = station(x2 - dx / 6, y2 - dy / 6);
        const double hx = huy, hy = -hux;
        band.Points = {at(s, nx, ny),     s,                   at(s, -nx, -ny),     at(s16, hx, hy),
                       at(s16, -hx, -hy), at(s13, nx, ny),     at(s13, -nx, -ny),   at(s12, hx, hy),
                       at(s12, -hx, -hy), at(s23, nx, ny),     at(s23, -nx, -ny),   at(s56, hx, hy),
                       at(s56, -hx, -hy), at(e, nx, ny),       e,                   at(e, -nx, -ny)};
        band.Triangles = {{1, 4, 2, false},  {0, 1, 8, false},  {6, 1, 8, false},   {5, 3, 12, false},
                          {10, 3, 12, false}, {9, 7, 14, false}, {15, 14, 7, false}, {14, 11, 13, false}};
        break;
    }
    default: break;
    }
    return band;
}

[[gnu::always_inline]] inline PixelPoint EndPixel(float x, float y) { return {PixelOf(x, App.TwipsPerPixelX), PixelOf(y, App.TwipsPerPixelY)}; }

}  // namespace

ShadedBand ShadedSegmentBand(float x1, float y1, float x2, float y2, int halfWidth, int style) {
    return BandBetween(x1, y1, x2, y2, EndPixel(x1, y1), EndPixel(x2, y2), halfWidth, style);
}

namespace {

struct ShadedBandKey {
    uint64_t Shape, First, Second;
};

// Fills a band and keeps its pixels in slot, as offsets from its first point
// (apart from the drawing: the record is large, the replay is not).
template <typename Fill>
[[gnu::noinline]] void FillAndRemember(ShadedBandMemo::Entry& slot, ShadedBandMemo& memo, const PixelPoint& first,
                                       int32_t stride, const ShadedBandKey& key, const Fill& fill) {
    GradientFillRecord record;
    fill(&record);
    slot.Used = false;
    if (record.Overflowed) return;
    if (memo.Pixels.size() + record.Count > ShadedBandMemo::PoolSize) {
        for (ShadedBandMemo::Entry& other : memo.Entries) other.Used = false;
        memo.Pixels.clear();
    }
    slot.Shape = key.Shape;
    slot.Colours[0] = key.First;
    slot.Colours[1] = key.Second;
    slot.Stride = stride;
    slot.Start = static_cast<uint32_t>(memo.Pixels.size());
    slot.Count = static_cast<uint32_t>(record.Count);
    slot.Used = true;
    for (int i = 0; i < record.Count; ++i) {
        const GradientFillRecord::Pixel& p = record.Pixels[i];
        const int64_t offset = static_cast<int64_t>(p.Y - first.Y) * stride + (p.X - first.X);
        memo.Pixels.push_back(p.Value | static_cast<uint64_t>(static_cast<uint32_t>(static_cast<int32_t>(offset))) << 32);
    }
}

// Draws a smooth or raw band whose side offset (nx, ny) is whole: its four
// points need no rounding (they are the band list's), and a band of a shape
// drawn before inside the picture is replayed from the memo.
void DrawWholeBand(Surface& target, const PixelBounds& bounds, const PixelPoint& s, const PixelPoint& e, int64_t nx,
                   int64_t ny, int style, const GradColourPair& pair, ShadedBandMemo& memo) {
    // Smooth: both ends and the two side points by the middle. Raw: the
    // corners beside the start and beside the end.
    PixelPoint points[4];
    if (style == ShadeSmooth) {
        const PixelPoint m{(s.X + e.X) / 2, (s.Y + e.Y) / 2};
        points[0] = s, points[1] = e, points[2] = Moved(m, nx, ny), points[3] = Moved(m, -nx, -ny);
    } else {
        points[0] = Moved(s, nx, ny), points[1] = Moved(s, -nx, -ny);
        points[2] = Moved(e, nx, ny), points[3] = Moved(e, -nx, -ny);
    }
    auto fill = [&](GradientFillRecord* record) {
        TriVertex corners[6];
        if (style == ShadeSmooth) {
            // Each end in the second colour, to the side points in the first.
            corners[0] = Corner(points[0], pair.Second);
            corners[3] = Corner(points[1], pair.Second);
            corners[1] = corners[4] = Corner(points[2], pair.First);
            corners[2] = corners[5] = Corner(points[3], pair.First);
        } else {
            // Each triangle's first corner in the first colour.
            corners[0] = Corner(points[0], pair.First);
            corners[1] = Corner(points[2], pair.Second);
            corners[2] = Corner(points[3], pair.Second);
            corners[3] = Corner(points[3], pair.First);
            corners[4] = Corner(points[1], pair.Second);
            corners[5] = Corner(points[0], pair.Second);
        }
        static constexpr GradientTriangleMesh Mesh[2] = {{0, 1, 2}, {3, 4, 5}};
        GradientFill(target, corners, 6, Mesh, 2, record);
    };

    // The memo's slot, for a band wholly inside what may be drawn (the clip
    // within the picture) whose points lie within a byte of the first: the
    // look, those offsets and the colours decide every pixel it sets
    // relative to its first point.
    bool remembered = true;
    uint64_t shape = static_cast<uint64_t>(style);
    for (int k = 0; k < 4; ++k) {
        // A corner on the right or bottom edge sets no pixel beyond it.
        remembered &= points[k].X >= bounds.Left && points[k].X <= bounds.Right && points[k].Y >= bounds.Top &&
                      points[k].Y <= bounds.Bottom;
        if (k == 0) continue;
        // Each offset plus 128 in 0..255 (unsigned: far points wrap, never overflow).
        const uint32_t ox = static_cast<uint32_t>(points[k].X) - static_cast<uint32_t>(points[0].X) + 128;
        const uint32_t oy = static_cast<uint32_t>(points[k].Y) - static_cast<uint32_t>(points[0].Y) + 128;
        remembered &= (ox | oy) <= 255;
        shape |= static_cast<uint64_t>(ox | oy << 8) << (16 * k - 8);
    }
    const int32_t stride = target.StridePixels();
    // Offsets of 128 rows stay far inside 32 bits.
    if (!remembered || stride > (1 << 22)) {
        fill(nullptr);
        return;
    }
    auto channels = [](const GradColour& c) {
        return static_cast<uint64_t>(c.Red) | static_cast<uint64_t>(c.Green) << 16 | static_cast<uint64_t>(c.Blue) << 32;
    };
    const uint64_t first = channels(pair.First), second = channels(pair.Second);
    if (memo.Entries.empty()) {
        memo.Entries.resize(ShadedBandMemo::Slots);
        memo.Pixels.reserve(ShadedBandMemo::PoolSize);
    }
    const uint64_t hash = (shape * 0x9E3779B97F4A7C15ull) ^ (first * 0xC2B2AE3D27D4EB4Full) ^
                          (second * 0x165667B19E3779F9ull) ^ (static_cast<uint64_t>(stride) * 0xD6E8FEB86659FD93ull);
    ShadedBandMemo::Entry& slot = memo.Entries[(hash >> 40) % ShadedBandMemo::Slots];
    if (slot.Used && slot.Shape == shape && slot.Colours[0] == first && slot.Colours[1] == second &&
        slot.Stride == stride) {
        uint32_t* const origin = target.Bits() + (static_cast<int64_t>(points[0].Y) * stride + points[0].X);
        const uint64_t* const pixels = memo.Pixels.data() + slot.Start;
        for (uint32_t i = 0; i < slot.Count; ++i) {
            const uint64_t p = pixels[i];
            origin[static_cast<int32_t>(p >> 32)] = static_cast<uint32_t>(p);
        }
        target.Changed();
        return;
    }
    FillAndRemember(slot, memo, points[0], stride, {shape, first, second}, fill);
}

}  // namespace

void DrawShadedSegment(Surface& target, float x1, float y1, float x2, float y2, int entry, int halfWidth,
                       int style, GradFillState& table) {
    if (table.GradEnabled == 0) return;
    if (x2 - x1 == 0 && y2 - y1 == 0) return;
    // An entry that was never stored draws nothing rather than reading outside the table.
    if (entry >= 1 && entry <= table.GradColours.Upper()) {
        const GradColourPair pair = table.GradColours[entry];
        // A band wholly outside the picture would fill no pixel.
        const PixelPoint s = EndPixel(x1, y1), e = EndPixel(x2, y2);
        double ux = 0, uy = 0, hux = 0, huy = 0;
        const PixelBounds bounds = target.DrawBounds();  // the clip within the image
        if (SegmentMissesPicture(s, e, halfWidth, bounds)) {
            // nothing of it shows
        } else if ((style == ShadeSmooth || style == ShadeRaw) &&
                   SideOffsets(x2 - x1, y2 - y1, halfWidth, false, ux, uy, hux, huy)) {
            DrawWholeBand(target, bounds, s, e, static_cast<int64_t>(uy), static_cast<int64_t>(-ux), style, pair,
                          table.BandMemo);
        } else {
            const ShadedBand band = BandBetween(x1, y1, x2, y2, s, e, halfWidth, style);
            // All the band's triangles in one fill, in order, each with its
            // own three corners (a point may take either colour).
            FixedList<TriVertex, 3 * decltype(band.Triangles)::Capacity> corners;
            FixedList<GradientTriangleMesh, decltype(band.Triangles)::Capacity> mesh;
            for (const ShadedTriangle& t : band.Triangles) {
                // The first vertex takes the named colour, the other two the other one.
                const GradColour& firstColour = t.FirstInFirstColour ? pair.First : pair.Second;
                const GradColour& otherColour = t.FirstInFirstColour ? pair.Second : pair.First;
                const auto at = static_cast<uint32_t>(corners.size());
                mesh.push_back({at, at + 1, at + 2});
                corners.push_back(Corner(band.Points[t.First], firstColour));
                corners.push_back(Corner(band.Points[t.Second], otherColour));
                corners.push_back(Corner(band.Points[t.Third], otherColour));
            }
            const int count = static_cast<int>(mesh.size());
            if (count > 0) GradientFill(target, corners.data(), 3 * count, mesh.data(), count);
        }
    }
    target.CurrentX = x2;
    target.CurrentY = y2;
}
