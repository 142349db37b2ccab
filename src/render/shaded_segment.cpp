#include "render/shaded_segment.h"

#include <algorithm>
#include <cmath>

#include "platform/surface.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"

GradFillState GradFill;

namespace {

// Round half to even into 32 bits; far values are held at the 32-bit ends.
int32_t RoundToInt32(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(RoundToEven(std::clamp(v, -2147483648.0, 2147483647.0)));
}

int32_t PixelOf(double twips, int twipsPerPixel) {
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
bool SegmentMissesPicture(const PixelPoint& s, const PixelPoint& e, int halfWidth, const Surface& target) {
    const int64_t sx = s.X, sy = s.Y, ex = e.X, ey = e.Y;
    const int64_t reach = std::abs(static_cast<int64_t>(halfWidth)) + 1;
    const PixelBounds& b = target.DrawBounds();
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
bool WholeOffsetsOf(float dx, float dy, int halfWidth, bool halves, WholeOffsets& out) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    const double ddx = dx, ddy = dy;
    const double length = std::sqrt(ddx * ddx + ddy * ddy);
    if (!(length > 0)) return false;
    const double w = halfWidth;
    const double perLength = w / length;
    const double mx = std::fabs(ddx) * perLength, my = std::fabs(ddy) * perLength;
    const double margin = 1e-4 * std::max(1.0, std::fabs(w));
    auto whole = [margin](double v, double& rounded) {
        const double below = std::floor(v);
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

void GradientTriangle(Surface& target, const PixelPoint* points, int i1, int i2, int i3, const GradColour& colourA,
                      const GradColour& colourB, GradFillState& table) {
    auto vertex = [](const PixelPoint& p, const GradColour& c) {
        TriVertex v;
        v.x = p.X;
        v.y = p.Y;
        v.Red = c.Red;
        v.Green = c.Green;
        v.Blue = c.Blue;
        v.Alpha = 0;
        return v;
    };
    table.GradVertices[0] = vertex(points[i1], colourB);
    table.GradVertices[1] = vertex(points[i2], colourA);
    table.GradVertices[2] = vertex(points[i3], colourA);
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

    const float w = static_cast<float>(halfWidth);
    // The offsets are added to whole pixels and rounded: either float offsets
    // from the direction's angle, or, where they round alike, whole ones.
    double ux = 0, uy = 0, hux = 0, huy = 0;
    WholeOffsets whole;
    if (dy == 0) {
        ux = static_cast<float>(Sign(dx) * halfWidth);
        hux = static_cast<float>(ux) / 2;
    } else if (dx == 0) {
        uy = static_cast<float>(Sign(dy) * halfWidth);
        huy = static_cast<float>(uy) / 2;
    } else if (WholeOffsetsOf(dx, dy, halfWidth, style == ShadeRope, whole)) {
        ux = whole.Ux;
        uy = whole.Uy;
        hux = whole.HalfUx;
        huy = whole.HalfUy;
    } else {
        const float a = std::atan(std::fabs(dy / dx));
        const float fx = std::fabs(std::cos(a)) * w * static_cast<float>(Sign(dx));
        const float fy = std::fabs(std::sin(a)) * w * static_cast<float>(Sign(dy));
        ux = fx;
        uy = fy;
        hux = fx / 2;
        huy = fy / 2;
    }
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

PixelPoint EndPixel(float x, float y) { return {PixelOf(x, App.TwipsPerPixelX), PixelOf(y, App.TwipsPerPixelY)}; }

}  // namespace

ShadedBand ShadedSegmentBand(float x1, float y1, float x2, float y2, int halfWidth, int style) {
    return BandBetween(x1, y1, x2, y2, EndPixel(x1, y1), EndPixel(x2, y2), halfWidth, style);
}

void DrawShadedSegment(Surface& target, float x1, float y1, float x2, float y2, int entry, int halfWidth,
                       int style, GradFillState& table) {
    if (table.GradEnabled == 0) return;
    if (x2 - x1 == 0 && y2 - y1 == 0) return;
    // An entry that was never stored draws nothing rather than reading outside the table.
    if (entry >= 1 && entry <= table.GradColours.Upper()) {
        const GradColourPair pair = table.GradColours[entry];
        // A band wholly outside the picture would fill no pixel.
        const PixelPoint s = EndPixel(x1, y1), e = EndPixel(x2, y2);
        if (!SegmentMissesPicture(s, e, halfWidth, target)) {
            const ShadedBand band = BandBetween(x1, y1, x2, y2, s, e, halfWidth, style);
            for (const ShadedTriangle& t : band.Triangles) {
                // The first vertex takes colourB, the other two colourA.
                const GradColour& firstColour = t.FirstInFirstColour ? pair.First : pair.Second;
                const GradColour& otherColour = t.FirstInFirstColour ? pair.Second : pair.First;
                GradientTriangle(target, band.Points.data(), t.First, t.Second, t.Third, otherColour, firstColour,
                                 table);
            }
        }
    }
    target.CurrentX = x2;
    target.CurrentY = y2;
}
