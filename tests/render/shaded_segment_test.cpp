#include "render/shaded_segment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render_test_support.h"

using rendertest::CountColour;
using rendertest::Snapshot;

namespace {
class ShadedSegment : public ::testing::Test {
protected:
    void SetUp() override { rendertest::ResetAll(); }
};
constexpr float Px = 15;  // twips per pixel
}  // namespace

TEST_F(ShadedSegment, ColoursBecomeChannelTimes256) {
    const GradColour c = ColorToTriVertex(0x0080FF);  // red 255, green 128, blue 0
    EXPECT_EQ(c.Red, 65280);
    EXPECT_EQ(c.Green, 32768);
    EXPECT_EQ(c.Blue, 0);
}

TEST_F(ShadedSegment, TableResetStoreAndShrink) {
    SetGradientColors(0, 0, 0);
    EXPECT_EQ(GradFill.GradEnabled, 0);
    EXPECT_EQ(GradFill.GradColours.Upper(), 0);
    EXPECT_EQ(GradFill.GradTriangle.Vertex2, 1u);
    EXPECT_EQ(GradFill.GradTriangle.Vertex3, 2u);
    for (int e = 1; e <= 7; ++e) SetGradientColors(e, static_cast<uint32_t>(e), 0);
    EXPECT_EQ(GradFill.GradEnabled, 7);
    EXPECT_EQ(GradFill.GradColours.Upper(), 7);
    SetGradientColors(1, 0xFFFFFF, 0);
    EXPECT_EQ(GradFill.GradColours.Upper(), 1);
    EXPECT_EQ(GradFill.GradEnabled, 1);
    EXPECT_EQ(GradFill.GradColours[1].First.Red, 65280);
}

TEST_F(ShadedSegment, RawAndSmoothVerticesOfAHorizontalStitch) {
    // Pixel (10, 20) to (30, 20), half-width 2.
    const ShadedBand raw = ShadedSegmentBand(10 * Px, 20 * Px, 30 * Px, 20 * Px, 2, ShadeRaw);
    ASSERT_EQ(raw.Triangles.size(), 2u);
    auto corners = [](const ShadedBand& b, const ShadedTriangle& t) {
        return std::vector<PixelPoint>{b.Points[t.First], b.Points[t.Second], b.Points[t.Third]};
    };
    EXPECT_EQ(corners(raw, raw.Triangles[0]), (std::vector<PixelPoint>{{10, 18}, {30, 18}, {30, 22}}));
    EXPECT_EQ(corners(raw, raw.Triangles[1]), (std::vector<PixelPoint>{{30, 22}, {10, 22}, {10, 18}}));
    EXPECT_TRUE(raw.Triangles[0].FirstInFirstColour);
    EXPECT_TRUE(raw.Triangles[1].FirstInFirstColour);

    const ShadedBand smooth = ShadedSegmentBand(10 * Px, 20 * Px, 30 * Px, 20 * Px, 2, ShadeSmooth);
    ASSERT_EQ(smooth.Triangles.size(), 2u);
    EXPECT_EQ(corners(smooth, smooth.Triangles[0]), (std::vector<PixelPoint>{{10, 20}, {20, 18}, {20, 22}}));
    EXPECT_EQ(corners(smooth, smooth.Triangles[1]), (std::vector<PixelPoint>{{30, 20}, {20, 18}, {20, 22}}));
    EXPECT_FALSE(smooth.Triangles[0].FirstInFirstColour);
    EXPECT_FALSE(smooth.Triangles[1].FirstInFirstColour);
}

TEST_F(ShadedSegment, TheSideOffsetFollowsTheDirectionOfStitching) {
    const ShadedBand forward = ShadedSegmentBand(10 * Px, 20 * Px, 30 * Px, 20 * Px, 2, ShadeRaw);
    const ShadedBand back = ShadedSegmentBand(30 * Px, 20 * Px, 10 * Px, 20 * Px, 2, ShadeRaw);
    EXPECT_EQ(forward.Points[0], (PixelPoint{10, 18}));  // S + n above
    EXPECT_EQ(back.Points[0], (PixelPoint{30, 22}));     // S + n below
    // A diagonal keeps the offset at right angles with half-width length.
    const ShadedBand diag = ShadedSegmentBand(0, 0, 30 * Px, 30 * Px, 4, ShadeRaw);
    EXPECT_EQ(diag.Points[0], (PixelPoint{3, -3}));
    EXPECT_EQ(diag.Points[1], (PixelPoint{-3, 3}));
}

TEST_F(ShadedSegment, RopeSwatchSpansRowsOneToThirteen) {
    Surface s(30, 15);
    SetGradientColors(0, 0, 0);
    SetGradientColors(1, 0x00C0FF, 0);
    DrawShadedSegment(s, 0, 105, 435, 105, 1, 6, ShadeRope);
    EXPECT_FLOAT_EQ(s.CurrentX, 435);
    const ShadedBand band = ShadedSegmentBand(0, 105, 435, 105, 6, ShadeRope);
    ASSERT_EQ(band.Points.size(), 16u);
    ASSERT_EQ(band.Triangles.size(), 8u);
    int top = 99, bottom = -1;
    for (const PixelPoint& p : band.Points) {
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 13);
    // Drawn rows stay within 1..13, and the thread colour shows in the band.
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(s.GetPixel(x, 0), 0u);
        EXPECT_EQ(s.GetPixel(x, 14), 0u);
    }
    int lit = 0;
    for (int y = 1; y <= 13; ++y)
        for (int x = 0; x < 30; ++x) lit += s.GetPixel(x, y) != 0;
    EXPECT_GT(lit, 100);
    EXPECT_GT(s.GetPixel(14, 7) & 0xFF, 200u);
}

TEST_F(ShadedSegment, NothingDrawnWhileOffForZeroLengthOrUnknownStyles) {
    Surface s(40, 40);
    const QImage blank = Snapshot(s);
    s.CurrentX = 7;
    s.CurrentY = 9;
    DrawShadedSegment(s, 0, 0, 300, 300, 1, 2, ShadeRaw);  // shading off
    EXPECT_FLOAT_EQ(s.CurrentX, 7);
    SetGradientColors(0, 0, 0);
    SetGradientColors(1, 0xFFFFFF, 0x808080);
    DrawShadedSegment(s, 150, 150, 150, 150, 1, 2, ShadeRaw);  // length 0
    EXPECT_FLOAT_EQ(s.CurrentX, 7);
    for (int style : {0, 4}) {
        DrawShadedSegment(s, 0, 0, 300, 300, 1, 2, style);
        EXPECT_FLOAT_EQ(s.CurrentX, 300);
        s.CurrentX = 7;
    }
    // An entry never stored draws nothing, but the pen moves on.
    DrawShadedSegment(s, 0, 0, 300, 300, 5, 2, ShadeRaw);
    EXPECT_FLOAT_EQ(s.CurrentY, 300);
    EXPECT_EQ(Snapshot(s), blank);
    DrawShadedSegment(s, 0, 150, 450, 150, 1, 2, ShadeSmooth);
    EXPECT_NE(Snapshot(s), blank);
}

TEST_F(ShadedSegment, SmoothBandIsFirstColourInTheMiddleAndSecondAtTheEnds) {
    Surface s(40, 40);
    SetGradientColors(0, 0, 0);
    SetGradientColors(1, 0xFFFFFF, 0x000000);
    DrawShadedSegment(s, 10 * Px, 20 * Px, 30 * Px, 20 * Px, 1, 2, ShadeSmooth);
    const uint32_t middle = s.GetPixel(20, 19);
    const uint32_t nearEnd = s.GetPixel(11, 19);
    EXPECT_GT(middle & 0xFF, 200u);
    EXPECT_LT(nearEnd & 0xFF, 100u);
    EXPECT_EQ(s.GetPixel(20, 24), 0u);  // outside the diamond
}

TEST_F(ShadedSegment, SegmentsNearTheEdgesDrawAsTheirWholeBandsDo) {
    // Skipping a band before it is built must never drop a pixel: segments
    // around and across every edge, in each style and width, against the
    // band built and filled triangle by triangle.
    SetGradientColors(0, 0, 0);
    SetGradientColors(1, 0xFFFFFF, 0x204080);
    uint32_t seed = 7;
    auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    for (int round = 0; round < 3000; ++round) {
        const int style = (round % 3 == 0) ? ShadeRaw : (round % 3 == 1 ? ShadeSmooth : ShadeRope);
        const int half = 1 + next(8);
        const float x1 = static_cast<float>(next(60 * 15) - 10 * 15), y1 = static_cast<float>(next(50 * 15) - 10 * 15);
        const float x2 = x1 + static_cast<float>(next(40 * 15) - 20 * 15), y2 = y1 + static_cast<float>(next(40 * 15) - 20 * 15);
        Surface fast(40, 30), slow(40, 30);
        DrawShadedSegment(fast, x1, y1, x2, y2, 1, half, style);
        const ShadedBand band = ShadedSegmentBand(x1, y1, x2, y2, half, style);
        const GradColourPair pair = GradFill.GradColours[1];
        for (const ShadedTriangle& t : band.Triangles) {
            const GradColour& first = t.FirstInFirstColour ? pair.First : pair.Second;
            const GradColour& other = t.FirstInFirstColour ? pair.Second : pair.First;
            GradientTriangle(slow, band.Points.data(), t.First, t.Second, t.Third, other, first, GradFill);
        }
        ASSERT_EQ(Snapshot(fast), Snapshot(slow)) << "round " << round;
    }
}

namespace {
// The band's points by the angle rule: side offsets from the float angle's
// cosine and sine, added to the end pixels and rounded half to even.
std::vector<PixelPoint> AngleRuleBandPoints(float x1, float y1, float x2, float y2, int halfWidth, int style) {
    const float dx = x2 - x1, dy = y2 - y1;
    auto sign = [](float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    auto round32 = [](double v) {
        if (std::isnan(v)) return int32_t{0};
        return static_cast<int32_t>(std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0)));
    };
    auto pixel = [&](double twips) { return round32(twips) / 15; };
    const float w = static_cast<float>(halfWidth);
    float ux = 0, uy = 0;
    if (dy == 0) {
        ux = static_cast<float>(sign(dx) * halfWidth);
    } else if (dx == 0) {
        uy = static_cast<float>(sign(dy) * halfWidth);
    } else {
        const float a = std::atan(std::fabs(dy / dx));
        ux = std::fabs(std::cos(a)) * w * static_cast<float>(sign(dx));
        uy = std::fabs(std::sin(a)) * w * static_cast<float>(sign(dy));
    }
    const float nx = uy, ny = -ux;
    const PixelPoint s{pixel(x1), pixel(y1)}, e{pixel(x2), pixel(y2)};
    auto at = [&](const PixelPoint& p, float ox, float oy) {
        return PixelPoint{round32(static_cast<double>(p.X) + ox), round32(static_cast<double>(p.Y) + oy)};
    };
    if (style == ShadeRaw) return {at(s, nx, ny), at(s, -nx, -ny), at(e, nx, ny), at(e, -nx, -ny)};
    if (style == ShadeSmooth) {
        const PixelPoint m{(s.X + e.X) / 2, (s.Y + e.Y) / 2};
        return {s, e, at(m, nx, ny), at(m, -nx, -ny)};
    }
    auto station = [&](float px, float py) { return PixelPoint{pixel(px), pixel(py)}; };
    const PixelPoint s16 = station(x1 + dx / 6, y1 + dy / 6), s13 = station(x1 + dx / 3, y1 + dy / 3);
    const PixelPoint s12{pixel(static_cast<double>(x1) + x2) / 2, pixel(static_cast<double>(y1) + y2) / 2};
    const PixelPoint s23 = station(x2 - dx / 3, y2 - dy / 3), s56 = station(x2 - dx / 6, y2 - dy / 6);
    const float hx = nx / 2, hy = ny / 2;
    return {at(s, nx, ny),     s,                 at(s, -nx, -ny),   at(s16, hx, hy),   at(s16, -hx, -hy), at(s13, nx, ny),
            at(s13, -nx, -ny), at(s12, hx, hy),   at(s12, -hx, -hy), at(s23, nx, ny),   at(s23, -nx, -ny), at(s56, hx, hy),
            at(s56, -hx, -hy), at(e, nx, ny),     e,                 at(e, -nx, -ny)};
}
}  // namespace

// Every band point must be the one the angle rule gives: random directions
// and lengths, directions whose offsets fall within a hair of a half pixel
// (where the rounding turns on the last bit), axis-near, tiny and far
// segments, in each style and half width.
TEST_F(ShadedSegment, BandPointsAreThoseOfTheAngleRule) {
    uint32_t seed = 99;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;  // [0, 1)
    };
    struct Segment {
        float x1, y1, x2, y2;
    };
    std::vector<Segment> segments;
    for (int i = 0; i < 60000; ++i) {
        const double scale = i % 5 == 0 ? 1e-3 : (i % 7 == 0 ? 1e7 : 600);
        const float x1 = static_cast<float>((next() - 0.5) * 4000), y1 = static_cast<float>((next() - 0.5) * 4000);
        segments.push_back({x1, y1, static_cast<float>(x1 + (next() - 0.5) * scale),
                            static_cast<float>(y1 + (next() - 0.5) * scale)});
    }
    // Directions whose cosine or sine times a half width is a half, and a
    // few floats either side of them.
    for (int w = 1; w <= 9; ++w) {
        for (double half = 0.5; half < w; half += 1.0) {
            for (double q : {half / w, half / (2.0 * w), (half + 1.0) / (2.0 * w)}) {
                if (q >= 1) continue;
                const double other = std::sqrt(1 - q * q);
                for (double length : {15.0, 97.0, 450.0, 3000.0}) {
                    for (int nudge = -4; nudge <= 4; ++nudge) {
                        float ndx = static_cast<float>(q * length);
                        for (int k = 0; k < std::abs(nudge); ++k) ndx = std::nextafter(ndx, nudge > 0 ? 1e9f : -1e9f);
                        const float dy = static_cast<float>(other * length);
                        for (int quadrant = 0; quadrant < 4; ++quadrant) {
                            const float sx = quadrant & 1 ? -1.0f : 1.0f, sy = quadrant & 2 ? -1.0f : 1.0f;
                            segments.push_back({300, 200, 300 + sx * ndx, 200 + sy * dy});
                            segments.push_back({300, 200, 300 + sy * dy, 200 + sx * ndx});
                        }
                    }
                }
            }
        }
    }
    // Almost along an axis, and far out.
    for (float tiny : {1e-30f, 1e-7f, 1e-3f, 0.5f})
        for (float length : {1.0f, 300.0f, 1e9f}) {
            segments.push_back({0, 0, length, tiny});
            segments.push_back({0, 0, -tiny, length});
            segments.push_back({2e9f, -2e9f, 2e9f + length, -2e9f - tiny});
        }
    int checked = 0;
    for (const Segment& g : segments) {
        for (int half : {0, 1, 2, 3, 5, 8, -2}) {
            for (int style : {ShadeRaw, ShadeSmooth, ShadeRope}) {
                const ShadedBand band = ShadedSegmentBand(g.x1, g.y1, g.x2, g.y2, half, style);
                if (g.x2 - g.x1 == 0 && g.y2 - g.y1 == 0) continue;
                const std::vector<PixelPoint> rule = AngleRuleBandPoints(g.x1, g.y1, g.x2, g.y2, half, style);
                ASSERT_EQ(std::vector<PixelPoint>(band.Points.begin(), band.Points.end()), rule)
                    << g.x1 << "," << g.y1 << " to " << g.x2 << "," << g.y2 << " half " << half << " style " << style;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000000);
}

// Bands are remembered by shape, colours and row length and replayed where
// the same band is drawn again: every band, drawn over what is already
// there, must leave the picture as its band list filled triangle by triangle
// does. Few shapes at many places (most drawings replay), every look, several
// colour entries, half widths, pictures of two row lengths and a clipped one
// in turn, and bands around the edges or the clip's, which are never remembered.
TEST_F(ShadedSegment, RememberedBandsSetThePixelsOfTheirFill) {
    SetGradientColors(0, 0, 0);
    SetGradientColors(1, 0xFFFFFF, 0x204080);
    SetGradientColors(2, 0x3060C0, 0x000000);
    SetGradientColors(3, 0x10F0A0, 0x0A0B0C);
    SetGradientColors(4, 0xFFFFFF, 0x000000);  // entry 1's first colour with another second one
    uint32_t seed = 31;
    auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    // A few directions and lengths in twips, as a satin column repeats them.
    const float shapes[][2] = {{45, 150}, {-45, 150}, {150, 30}, {0, 120}, {135, 0}, {300, -420}, {-1200, 90}, {7, 8}};
    // The third picture has the first one's rows but a clip.
    Surface fast[3] = {Surface(64, 48), Surface(97, 41), Surface(64, 48)};
    Surface slow[3] = {Surface(64, 48), Surface(97, 41), Surface(64, 48)};
    for (int k = 0; k < 3; ++k) {
        fast[k].SetBackColor(0x123456);
        slow[k].SetBackColor(0x123456);
    }
    fast[2].SetClip(12, 7, 30, 25);
    slow[2].SetClip(12, 7, 30, 25);
    for (int round = 0; round < 20000; ++round) {
        const int k = next(3);
        const int style = round % 5 == 4 ? ShadeRope : (round % 2 == 0 ? ShadeSmooth : ShadeRaw);
        const int half = 1 + next(3);
        const int entry = 1 + next(4);
        const float* shape = shapes[next(8)];
        // Whole pixels mostly, sometimes a few twips off them.
        const float x1 = static_cast<float>(15 * (next(80) - 10) + (round % 7 == 0 ? next(15) : 0));
        const float y1 = static_cast<float>(15 * (next(60) - 10));
        const float x2 = x1 + shape[0], y2 = y1 + shape[1];
        DrawShadedSegment(fast[k], x1, y1, x2, y2, entry, half, style);
        const ShadedBand band = ShadedSegmentBand(x1, y1, x2, y2, half, style);
        const GradColourPair pair = GradFill.GradColours[entry];
        for (const ShadedTriangle& t : band.Triangles) {
            const GradColour& first = t.FirstInFirstColour ? pair.First : pair.Second;
            const GradColour& other = t.FirstInFirstColour ? pair.Second : pair.First;
            GradientTriangle(slow[k], band.Points.data(), t.First, t.Second, t.Third, other, first, GradFill);
        }
        ASSERT_EQ(Snapshot(fast[k]), Snapshot(slow[k])) << "round " << round;
    }
    // Far fewer bands were remembered than drawn: the rest were replayed.
    const auto used = std::count_if(GradFill.BandMemo.Entries.begin(), GradFill.BandMemo.Entries.end(),
                                    [](const ShadedBandMemo::Entry& e) { return e.Used; });
    EXPECT_GT(used, 50);
    EXPECT_LT(used, 2000);
}

// A band drawn again elsewhere takes its pixels from the memo: spoiling the
// remembered pixels shows in the second drawing (and only there).
TEST_F(ShadedSegment, ABandOfTheSameShapeElsewhereIsReplayed) {
    SetGradientColors(0, 0, 0);
    SetGradientColors(1, 0xFFFFFF, 0x204080);
    Surface s(60, 40);
    DrawShadedSegment(s, 5 * Px, 5 * Px, 15 * Px, 9 * Px, 1, 2, ShadeSmooth);
    ASSERT_FALSE(GradFill.BandMemo.Pixels.empty());
    for (uint64_t& p : GradFill.BandMemo.Pixels) p = (p & ~uint64_t{0xFFFFFFFF}) | 0xFF00FF00u;
    EXPECT_EQ(CountColour(s, 0x00FF00), 0);
    DrawShadedSegment(s, 35 * Px, 25 * Px, 45 * Px, 29 * Px, 1, 2, ShadeSmooth);
    const int spoiled = CountColour(s, 0x00FF00);  // a pixel on the shared edge is listed twice
    EXPECT_GT(spoiled, 10);
    EXPECT_LE(spoiled, static_cast<int>(GradFill.BandMemo.Pixels.size()));
}

// Far side points (huge half widths, ends far outside) are held at the
// 32-bit ends and drawn as the band list fills them.
TEST_F(ShadedSegment, HugeBandsDrawAsTheirBandListsDo) {
    SetGradientColors(0, 0, 0);
    SetGradientColors(1, 0xFFFFFF, 0x204080);
    struct Case {
        float x1, y1, x2, y2;
        int half;
    };
    const Case cases[] = {{150, 150, 450, 150, 2000000000},     {150, 150, 150, 450, -2000000000},
                          {150, 150, 450, 300, 1 << 20},        {-2e9f, 200, 2e9f, 210, 3},
                          {300, -2e9f, 310, 2e9f, 2000000000},  {100, 100, 700, 400, -(1 << 24)}};
    for (const Case& c : cases) {
        for (int style : {ShadeRaw, ShadeSmooth}) {
            Surface fast(40, 30), slow(40, 30);
            DrawShadedSegment(fast, c.x1, c.y1, c.x2, c.y2, 1, c.half, style);
            const ShadedBand band = ShadedSegmentBand(c.x1, c.y1, c.x2, c.y2, c.half, style);
            const GradColourPair pair = GradFill.GradColours[1];
            for (const ShadedTriangle& t : band.Triangles) {
                const GradColour& first = t.FirstInFirstColour ? pair.First : pair.Second;
                const GradColour& other = t.FirstInFirstColour ? pair.Second : pair.First;
                GradientTriangle(slow, band.Points.data(), t.First, t.Second, t.Third, other, first, GradFill);
            }
            EXPECT_EQ(Snapshot(fast), Snapshot(slow)) << c.x1 << "," << c.y1 << " half " << c.half << " style " << style;
        }
    }
}
