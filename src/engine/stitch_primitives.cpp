/*
 * Turns line segments into stitch records for blanket rows, repeated motifs and zig-zag columns.
 * Each emitter works out the segment's direction, places points along and across it, and appends
 * them to Engine.Stitches, where base plus the caller's running count decides the slot. Motif
 * shapes come from unit tables whose styles and points are numbered from 1. Column segments also
 * depend on one another: the sign of the half-width and Engine.CarryDistance pass from one call to
 * the next, so a path's segments must be emitted in order. A zero-length segment adds nothing.
 */
#include "engine/stitch_primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/design_limits.h"
#include "engine/design_model.h"

namespace {

// The circle constants the column geometry has always used; stitch positions
// of stored designs depend on them, so they stay as they are.
constexpr float ColumnPi = 3.1415925f;
constexpr float ColumnTwoPi = 6.283185f;

float Sgn(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Direction of a segment with the screen's Y axis turned upwards, in (-pi, pi];
// 0 for the zero vector.
float DirectionAngle(float dx, float dy) {
    // Axis-parallel segments are settled first, which also keeps the division below away from dx =
    // 0.
    if (dy == 0) return dx < 0 ? ColumnPi : 0.0f;
    if (dx == 0) return dy < 0 ? ColumnPi / 2 : -ColumnPi / 2;
    const float a0 = static_cast<float>(std::atan(std::fabs(static_cast<double>(dy) / dx)));
    if (dx > 0) return dy < 0 ? a0 : -a0;
    // Screen Y grows downwards, so dy > 0 gives a negative angle: (-1, 1), down and left, has a0 =
    // pi/4 and yields -3pi/4.
    return dy > 0 ? a0 - ColumnPi : ColumnPi - a0;
}

// Length and unit direction of a non-zero segment (blanket and motif).
void SegmentDirection(float dx, float dy, float& len, float& ux, float& uy) {
    if (dy == 0) {
        len = std::fabs(dx);
        ux = Sgn(dx);
        uy = 0;
    } else if (dx == 0) {
        len = std::fabs(dy);
        ux = 0;
        uy = Sgn(dy);
    } else {
        len = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
        // atan of the slope cannot tell opposite directions apart, so the magnitudes come from the
        // angle and the signs from dx and dy: (-3, 4) gives length 5 and direction (-0.6, 0.8).
        const double a0 = std::atan(static_cast<double>(dy) / dx);
        ux = static_cast<float>(std::fabs(std::cos(a0))) * Sgn(dx);
        uy = static_cast<float>(std::fabs(std::sin(a0))) * Sgn(dy);
    }
}

// A size that cannot step along a segment (zero, negative or not a number)
// comes only from a damaged file; it would never end the loops.
bool UsableSize(float v) { return v > 0 && std::isfinite(v); }

// Raises Engine.StitchCount as well as the caller's count; AppendStitchRecord changes only the
// latter.
void AppendPrimitiveStitch(int32_t base, int32_t& count, float x, float y, int colourEntry) {
    AppendStitchRecord(base, count, x, y, 0, colourEntry);
    Engine.StitchCount++;
}

// A point in motif units: X runs 0 to 1 along the segment, Y -0.5 to 0.5 across it. Each table
// ends at (1, 0), which is where the next repeat begins, so repeats join up.
struct MotifPoint {
    float X;
    float Y;
};

// Candlewick, Diamond, Star, Stem, Heart, Frame, Leafy, Wave.
const MotifPoint MotifCandlewick[] = {{0.8464f, -0.2f}, {0.1536f, 0.2f},   {0.7f, -0.3464f}, {0.3f, 0.3464f},
                                      {0.5f, -0.5f},    {0.5f, 0.5f},      {0.3f, -0.3464f}, {0.7f, 0.3464f},
                                      {0.1536f, -0.2f}, {0.8464f, 0.2f},   {0.0f, 0.0f},     {1.0f, 0.0f}};
const MotifPoint MotifDiamond[] = {{0.5f, -0.5f}, {0.2f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.4f, 0.0f},
                                   {0.5f, -0.3f}, {0.6f, 0.0f}, {0.5f, 0.3f}, {0.4f, 0.0f}, {0.8f, 0.0f},
                                   {0.5f, -0.5f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {0.8f, 0.0f}, {1.0f, 0.0f}};
const MotifPoint MotifStar[] = {{0.9045f, -0.2939f}, {0.3455f, 0.4755f}, {0.3455f, -0.4755f},
                                {0.9045f, 0.2939f},  {0.0f, 0.0f},       {1.0f, 0.0f}};
const MotifPoint MotifStem[] = {{0.8333f, -0.1666f}, {0.1666f, 0.1666f}, {1.0f, 0.0f}};
const MotifPoint MotifHeart[] = {{0.0f, -0.2f}, {0.1f, -0.4f}, {0.3f, -0.5f}, {0.5f, -0.4f}, {0.7f, -0.5f},
                                 {0.9f, -0.4f}, {1.0f, -0.2f}, {1.0f, 0.0f},  {0.8f, 0.3f},  {0.5f, 0.5f},
                                 {0.2f, 0.3f},  {0.0f, 0.0f},  {1.0f, 0.0f}};
const MotifPoint MotifFrame[] = {{1.0f, 0.5f}, {0.0f, 0.5f}, {1.0f, -0.5f}, {0.0f, -0.5f}, {1.0f, 0.0f}};
const MotifPoint MotifLeafy[] = {{0.3f, 0.1f},  {0.5f, -0.1f}, {0.5f, -0.3f}, {0.3f, -0.5f}, {0.1f, -0.3f},
                                 {0.1f, -0.1f}, {0.3f, 0.1f},  {0.8f, -0.1f}, {1.0f, 0.1f},  {1.0f, 0.3f},
                                 {0.8f, 0.5f},  {0.6f, 0.3f},  {0.6f, 0.1f},  {0.8f, -0.1f}, {1.0f, 0.0f}};
const MotifPoint MotifWave[] = {{0.1464f, 0.3536f},  {0.5f, 0.5f},         {0.7828f, 0.3828f}, {0.9f, 0.1f},
                                {0.8121f, -0.1121f}, {0.6f, -0.2f},        {0.4586f, -0.1414f}, {0.4f, 0.0f},
                                {0.4f, 0.2f},        {0.1879f, 0.1121f},   {0.1f, -0.1f},      {0.2172f, -0.3828f},
                                {0.5f, -0.5f},       {0.8536f, -0.3536f},  {1.0f, 0.0f}};

struct MotifTable {
    const MotifPoint* Points;
    int16_t Count;
};

template <size_t N>
constexpr MotifTable Table(const MotifPoint (&points)[N]) {
    return {points, static_cast<int16_t>(N)};
}

// The order is the style number: style 1 is the first entry. Reordering would change what a given
// style draws.
const MotifTable Motifs[8] = {Table(MotifCandlewick), Table(MotifDiamond), Table(MotifStar), Table(MotifStem),
                              Table(MotifHeart),      Table(MotifFrame),   Table(MotifLeafy), Table(MotifWave)};

const MotifPoint* MotifPointAt(int style, int k) {
    if (style < 1 || style > 8) return nullptr;
    const MotifTable& t = Motifs[style - 1];
    if (k < 1 || k > t.Count) return nullptr;
    return &t.Points[k - 1];
}

}  // namespace

void AppendStitchRecord(int32_t base, int32_t& count, float x, float y, uint8_t kind, int colourEntry) {
    // The sum is made in 64 bits so that it cannot wrap before the comparison, and the check runs
    // before count or the list changes.
    if (int64_t{base} + count + 1 > MaxDesignStitches) CheckStitchCeiling(int64_t{base} + count + 1);
    count++;
    const int32_t at = base + count - 1;
    // The list keeps one record past the last one made; appending (nearly
    // every call) grows it by that one, without resizing to a count.
    std::vector<DesignStitch>& items = Engine.Stitches.Items();
    if (Engine.Stitches.Lower() == 0 && at >= 0 && static_cast<size_t>(at) + 1 == items.size())
        items.emplace_back();
    else
        Engine.Stitches.RedimPreserve(base + count);
    // Taken only after the list has grown, because growing can move the records and leave an
    // earlier reference dangling.
    DesignStitch& s = Engine.Stitches[at];
    s.X = x;
    s.Y = y;
    s.Kind = kind;
    // Only the low eight bits are kept, so an entry has to lie in 0 to 255 to be stored unchanged.
    s.ColourSlot = static_cast<uint8_t>(colourEntry);
}

int16_t MotifPointCount(int style) {
    if (style < 1 || style > 8) return 0;
    return Motifs[style - 1].Count;
}

// An unknown style or point number gives 0, which is also a real coordinate; MotifPointCount tells
// the valid range.
float MotifPointX(int style, int k) {
    const MotifPoint* p = MotifPointAt(style, k);
    return p ? p->X : 0.0f;
}

float MotifPointY(int style, int k) {
    const MotifPoint* p = MotifPointAt(style, k);
    return p ? p->Y : 0.0f;
}

void EmitBlanketRow(float x, float y, float dx, float dy, float step, float depth, int colourEntry, int32_t base,
                    int32_t& count) {
    if (dx == 0 && dy == 0) return;
    if (!UsableSize(step)) return;
    float len, ux, uy;
    SegmentDirection(dx, dy, len, ux, uy);
    // Maps a distance t along the segment and an offset o across it to design coordinates; a
    // negative o lands on the other side.
    auto at = [&](float t, float o, float& px, float& py) {
        px = x + t * ux - o * uy;
        py = y + t * uy + o * ux;
    };
    float px, py;
    // Each tooth goes to its depth and back to the base line, then runs along to the next tooth if
    // one fits. Length 10 with step 4 has teeth at 0, 4 and 8 and makes 3 + 3 + 2 = 8 stitches,
    // ending at 8, not 10.
    for (float t = 0; t <= len; t += step) {
        const bool toNext = t + step <= len;
        at(t, depth, px, py);
        AppendPrimitiveStitch(base, count, px, py, colourEntry);
        at(t, 0, px, py);
        AppendPrimitiveStitch(base, count, px, py, colourEntry);
        if (toNext) {
            at(t + step, 0, px, py);
            AppendPrimitiveStitch(base, count, px, py, colourEntry);
        }
    }
}

void EmitMotif(float x, float y, float dx, float dy, int style, float size, int colourEntry, int32_t base,
               int32_t& count) {
    if (dx == 0 && dy == 0) return;
    float len, ux, uy;
    SegmentDirection(dx, dy, len, ux, uy);
    AppendPrimitiveStitch(base, count, x, y, colourEntry);
    const int n = MotifPointCount(style);
    const MotifPoint* points = n > 0 ? Motifs[style - 1].Points : nullptr;
    if (UsableSize(size)) {
        for (float t = 0; t <= len; t += size) {
            // The first motif is drawn however short the segment is; a later one needs at least
            // half its size to fit. With size 4, the repeat at 8 is drawn on length 10 but skipped
            // on length 9.
            if (!(t == 0 || t + size / 2 <= len)) continue;
            for (int j = 1; j <= n; ++j) {
                const float px = points[j - 1].X * size + t;
                const float py = points[j - 1].Y * size;
                AppendPrimitiveStitch(base, count, x + px * ux - py * uy, y + px * uy + py * ux, colourEntry);
            }
        }
    }
    // The start and end points are stitched even when the style is unknown or the size unusable,
    // leaving a plain line.
    AppendPrimitiveStitch(base, count, x + dx, y + dy, colourEntry);
}

void EmitColumnSegment(float& x, float& y, float dx, float dy, float step, float& halfWidth, int colourEntry,
                       int32_t base, int32_t& count, float nextDx, float nextDy) {
    if (dx == 0 && dy == 0) return;
    if (!UsableSize(step)) return;

    // Segment frame. A segment running exactly left or up keeps the positive
    // axis as its direction and steps backwards instead.
    float len, ux, uy, s;
    if (dy == 0) {
        len = dx;
        ux = 1;
        uy = 0;
        s = Sgn(dx) * step;
    } else if (dx == 0) {
        len = dy;
        ux = 0;
        uy = 1;
        s = Sgn(dy) * step;
    } else {
        len = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
        const double a0 = std::atan(std::fabs(static_cast<double>(dy) / dx));
        ux = static_cast<float>(std::fabs(std::cos(a0))) * Sgn(dx);
        uy = static_cast<float>(std::fabs(std::sin(a0))) * Sgn(dy);
        s = step;
    }

    const float a = DirectionAngle(dx, dy);
    // A zero next vector reads as angle 0, pointing right, so it does not by itself mean that
    // there is no corner.
    const float b = DirectionAngle(nextDx, nextDy);
    // Brought back to within half a circle so that the corner turns the short way: from 3pi/4 to
    // -3pi/4 the difference -3pi/2 becomes pi/2.
    float turn = b - a;
    if (turn >= ColumnPi)
        turn -= ColumnTwoPi;
    else if (turn <= -ColumnPi)
        turn += ColumnTwoPi;

    float& h = halfWidth;
    // Distance from the segment's end back to where the inner edges meet, signed against the
    // travel. A half-width of 5 and a quarter turn give 5 * tan(45 degrees) = 5.
    float m = -Sgn(s) * static_cast<float>(std::fabs(h * std::tan(static_cast<double>(turn) / 2)));
    // No fan when the path runs straight on or the segment is shorter than the set-back; the
    // zig-zag then runs the full length and the next segment carries 0.
    const bool fan = !(std::fabs(len) < std::fabs(m) || turn == 0);
    if (!fan) m = 0;

    // Zig-zag from the carried set-back to the mitre, at least one stitch.
    const float limit = std::fabs(len) - std::fabs(m);
    // One step early, because the loop steps before it stitches. With carry 0, step 4, length 20
    // and set-back 5 the limit is 15, giving stitches at 0, 4, 8 and 12.
    float t = Sgn(s) * Engine.CarryDistance - s;
    do {
        t = t + s;
        AppendPrimitiveStitch(base, count, x + t * ux - uy * h, y + t * uy + ux * h, colourEntry);
        // Swaps edges after each stitch. halfWidth is the caller's variable, so the next segment
        // continues on the opposite edge.
        h = -h;
    } while (!(std::fabs(t + s) > limit));

    // The next segment starts its zig-zag this far along, clear of the corner the fan fills.
    Engine.CarryDistance = std::fabs(m);
    if (!fan) return;

    // Corner fan: spokes of the full column width about the pivot on the
    // inner edge, turning from this segment's direction towards the next.
    const float side = std::fabs(h) * Sgn(s) * -Sgn(turn);
    const float px = x + dx + ux * m - uy * side;
    const float py = y + dy + uy * m + ux * side;
    // The caller's position moves to the pivot only when a fan is made; otherwise x and y come
    // back unchanged.
    x = px;
    y = py;
    const float r = 2 * std::fabs(h);
    // Half the outer arc divided by the step, as each spoke runs out and back. A quarter turn with
    // r = 10 and step 4 gives 15.7 / 4 / 2 = 1.96, so 2 spokes 45 degrees apart.
    const float spokes = static_cast<float>(std::nearbyint(std::max(std::fabs(turn * r / step) / 2, 1.0f)));
    // More spokes than any design holds (a width far beyond its step) stop
    // the generation rather than overflow the count.
    const int n = StitchCountOf(spokes);
    const float delta = turn / spokes;
    float theta = a;
    for (int j = 1; j <= n; ++j) {
        AppendPrimitiveStitch(base, count, px, py, colourEntry);
        // Points from the pivot to the outer edge, square to theta. Subtracting theta converts the
        // upward-Y angle to screen coordinates: travelling right and turning up, the first spoke
        // points straight down. The last one stops one delta short of the next direction.
        const double phi = static_cast<double>(Sgn(turn) * ColumnPi / 2 - theta);
        AppendPrimitiveStitch(base, count, px + r * static_cast<float>(std::cos(phi)),
                              py + r * static_cast<float>(std::sin(phi)), colourEntry);
        theta = theta + delta;
    }
    AppendPrimitiveStitch(base, count, px, py, colourEntry);
}
