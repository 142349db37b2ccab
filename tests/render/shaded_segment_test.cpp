#include "render/shaded_segment.h"

#include <gtest/gtest.h>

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
