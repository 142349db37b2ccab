#include "engine/stitch_primitives.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/design_model.h"

namespace {

class StitchPrimitives : public ::testing::Test {
protected:
    void SetUp() override { Engine = {}; }
    int32_t base = 0;
    int32_t count = 0;
    const DesignStitch& At(int i) const { return Engine.Stitches[base + i]; }
};

TEST_F(StitchPrimitives, ZeroSegmentAppendsNothing) {
    Engine.CarryDistance = 2.5f;
    float x = 3, y = 4, h = 1;
    EmitColumnSegment(x, y, 0, 0, 1, h, 1, base, count, 1, 0);
    EmitBlanketRow(3, 4, 0, 0, 1, 1, 1, base, count);
    EmitMotif(3, 4, 0, 0, 1, 1, 1, base, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Engine.StitchCount, 0);
    EXPECT_EQ(Engine.CarryDistance, 2.5f);
    EXPECT_EQ(Engine.Stitches.Upper(), 0);
    EXPECT_EQ(h, 1);
}

TEST_F(StitchPrimitives, AppendKeepsOneSpareRecordAfterTheBase) {
    base = 5;
    Engine.Stitches.Redim(0, 5);
    EmitMotif(0, 0, 10, 0, 4, 20, 9, base, count);  // start, one Stem motif (3 points), end
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Engine.Stitches.Upper(), base + count);
    EXPECT_EQ(Engine.StitchCount, 5);
    EXPECT_EQ(Engine.JumpCount, 0);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(At(i).Kind, 0);
        EXPECT_EQ(At(i).ColourSlot, 9);
    }
    EXPECT_EQ(Engine.Stitches[base + count], DesignStitch{});
}

TEST_F(StitchPrimitives, BlanketTeethCounts) {
    // Shorter than the step: the tooth tip at the start and the start itself.
    EmitBlanketRow(1, 2, 0.5f, 0, 1, 3, 1, base, count);
    ASSERT_EQ(count, 2);
    EXPECT_FLOAT_EQ(At(0).X, 1);
    EXPECT_FLOAT_EQ(At(0).Y, 5);  // depth on the side of (-dy, dx) = (0, 1)
    EXPECT_FLOAT_EQ(At(1).X, 1);
    EXPECT_FLOAT_EQ(At(1).Y, 2);

    // Exactly two steps long: teeth at 0, step and 2 x step: 3 + 3 + 2 records.
    Engine = {};
    count = 0;
    EmitBlanketRow(0, 0, 2, 0, 1, -1, 1, base, count);
    ASSERT_EQ(count, 8);
    const float expected[8][2] = {{0, -1}, {0, 0}, {1, 0}, {1, -1}, {1, 0}, {2, 0}, {2, -1}, {2, 0}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(At(i).X, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(At(i).Y, expected[i][1]) << i;
    }
    EXPECT_EQ(Engine.StitchCount, 8);
}

TEST_F(StitchPrimitives, MotifCountsFollowTheHalfMotifRule) {
    struct Case {
        float length;
        int motifs;
    };
    const Case cases[] = {{0.5f, 1}, {1.4f, 1}, {1.5f, 2}, {2.0f, 2}, {2.5f, 3}};
    for (int style = 1; style <= 8; ++style) {
        const int n = MotifPointCount(style);
        for (const Case& c : cases) {
            Engine = {};
            count = 0;
            EmitMotif(0, 0, 0, c.length, style, 1.0f, 1, base, count);
            EXPECT_EQ(count, 2 + c.motifs * n) << "style " << style << " length " << c.length;
            // Every motif ends on the segment one motif length further on.
            EXPECT_FLOAT_EQ(At(count - 2).Y, static_cast<float>(c.motifs)) << style;
            EXPECT_FLOAT_EQ(At(count - 1).Y, c.length);
        }
    }
}

TEST_F(StitchPrimitives, MotifTables) {
    const int counts[9] = {0, 12, 15, 6, 3, 13, 5, 15, 15};
    for (int style = 1; style <= 8; ++style) {
        EXPECT_EQ(MotifPointCount(style), counts[style]);
        EXPECT_EQ(MotifPointX(style, counts[style]), 1.0f);
        EXPECT_EQ(MotifPointY(style, counts[style]), 0.0f);
    }
    EXPECT_EQ(MotifPointX(1, 1), 0.8464f);
    EXPECT_EQ(MotifPointY(1, 1), -0.2f);
    EXPECT_EQ(MotifPointX(3, 2), 0.3455f);
    EXPECT_EQ(MotifPointY(8, 14), -0.3536f);
    EXPECT_EQ(MotifPointX(9, 1), 0.0f);
    EXPECT_EQ(MotifPointY(0, 1), 0.0f);
    EXPECT_EQ(MotifPointCount(9), 0);
}

TEST_F(StitchPrimitives, MotifPointsLieAlongASlantedSegment) {
    // (3, 4) is 5 long; a Frame motif of size 5 spans it once.
    EmitMotif(10, 10, 3, 4, 6, 5.0f, 1, base, count);
    ASSERT_EQ(count, 7);
    // Point 1 of Frame is (1, 0.5): the segment's end moved 2.5 across, to (-4/5, 3/5) x 2.5.
    EXPECT_NEAR(At(1).X, 13 - 2, 1e-5);
    EXPECT_NEAR(At(1).Y, 14 + 1.5, 1e-5);
    EXPECT_NEAR(At(5).X, 13, 1e-5);
    EXPECT_NEAR(At(5).Y, 14, 1e-5);
}

TEST_F(StitchPrimitives, ColumnStraightOnHasNoFan) {
    float x = 0, y = 0, h = 2;
    EmitColumnSegment(x, y, 10, 0, 1, h, 1, base, count, 5, 0);
    ASSERT_EQ(count, 11);  // t = 0 .. 10: the last one where |t + step| passes the length
    EXPECT_EQ(Engine.CarryDistance, 0);
    EXPECT_FLOAT_EQ(At(0).X, 0);
    EXPECT_FLOAT_EQ(At(0).Y, 2);
    EXPECT_FLOAT_EQ(At(1).Y, -2);
    EXPECT_GE(At(count - 1).X, 10 - 1);
    EXPECT_LE(At(count - 1).X, 10);
    EXPECT_EQ(h, -2);  // eleven flips
    EXPECT_EQ(x, 0);  // no pivot written back
    EXPECT_EQ(Engine.StitchCount, 11);
}

TEST_F(StitchPrimitives, ColumnFollowedByNothingTurnsTowardsPlusX) {
    float x = 0, y = 0, h = 1;
    EmitColumnSegment(x, y, 4, 0, 1, h, 1, base, count, 0, 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Engine.CarryDistance, 0);

    // Running along +Y and then nothing: a quarter turn, so a fan follows.
    Engine = {};
    count = 0;
    x = 0, y = 0, h = 1;
    EmitColumnSegment(x, y, 0, 10, 1, h, 1, base, count, 0, 0);
    EXPECT_GT(Engine.CarryDistance, 0.99f);
    EXPECT_GT(count, 9);
}

TEST_F(StitchPrimitives, ColumnRightAngleFan) {
    // Right along +X, then down the screen: a quarter turn clockwise on screen.
    float x = 0, y = 0, h = 5;
    EmitColumnSegment(x, y, 10, 0, 1, h, 3, base, count, 0, 10);
    // The mitre sets the zig-zag back by the half width: stitches at t = 0 .. 5.
    const int zigzag = 6;
    // N = (pi/2 x 10 / 1) / 2 = 7.85, rounded to 8 spokes: 2N + 1 records.
    ASSERT_EQ(count, zigzag + 17);
    EXPECT_NEAR(Engine.CarryDistance, 5, 1e-5);
    for (int i = 0; i < zigzag; ++i) {
        EXPECT_FLOAT_EQ(At(i).X, static_cast<float>(i));
        EXPECT_FLOAT_EQ(At(i).Y, i % 2 == 0 ? 5.0f : -5.0f);
    }
    // The pivot lies on the inner edge at the mitre and comes back in x, y.
    EXPECT_NEAR(x, 5, 1e-5);
    EXPECT_NEAR(y, 5, 1e-5);
    EXPECT_EQ(h, 5);
    for (int j = 0; j < 8; ++j) {
        const DesignStitch& pivot = At(zigzag + 2 * j);
        EXPECT_EQ(pivot.X, x);
        EXPECT_EQ(pivot.Y, y);
        const DesignStitch& spoke = At(zigzag + 2 * j + 1);
        EXPECT_NEAR(std::hypot(spoke.X - x, spoke.Y - y), 10, 1e-4);  // the full width
    }
    EXPECT_EQ(At(count - 1).X, x);
    // The first spoke stands across the first segment, the last leans towards the second.
    EXPECT_NEAR(At(zigzag + 1).X, 5, 1e-4);
    EXPECT_NEAR(At(zigzag + 1).Y, -5, 1e-4);
    EXPECT_GT(At(zigzag + 15).X, 14.5f);
    for (int i = 0; i < count; ++i) EXPECT_EQ(At(i).ColourSlot, 3);

    // The next segment starts its zig-zag the set-back past the corner.
    float x2 = 10, y2 = 0;
    const int32_t before = count;
    EmitColumnSegment(x2, y2, 0, 10, 1, h, 3, base, count, 0, 10);
    EXPECT_NEAR(At(before).Y, 5, 1e-5);
    EXPECT_NEAR(At(before).X, 10 - 5, 1e-5);  // h = 5 on the side of (-uy, ux) = (-1, 0)
}

TEST_F(StitchPrimitives, ColumnShorterThanItsSetBack) {
    float x = 0, y = 0, h = 5;
    EmitColumnSegment(x, y, 2, 0, 1, h, 1, base, count, 0, 10);  // |m| = 5 > 2: no fan
    EXPECT_EQ(count, 3);  // t = 0, 1, 2
    EXPECT_EQ(Engine.CarryDistance, 0);
    EXPECT_EQ(x, 0);
}

TEST_F(StitchPrimitives, CarriedDistanceBeyondTheSegment) {
    Engine.CarryDistance = 7;
    float x = 0, y = 0, h = 1;
    EmitColumnSegment(x, y, 3, 0, 1, h, 1, base, count, 1, 0);
    ASSERT_EQ(count, 1);
    EXPECT_FLOAT_EQ(At(0).X, 7);
    EXPECT_EQ(h, -1);
}

TEST_F(StitchPrimitives, ColumnRunningLeftStepsBackwards) {
    // Exactly left: the frame keeps (1, 0) and steps by -step, so the side of h flips
    // relative to a slightly slanted segment.
    float x = 10, y = 0, h = 1;
    EmitColumnSegment(x, y, -4, 0, 1, h, 1, base, count, -1, 0);
    ASSERT_EQ(count, 5);
    EXPECT_FLOAT_EQ(At(0).X, 10);
    EXPECT_FLOAT_EQ(At(0).Y, 1);
    EXPECT_FLOAT_EQ(At(4).X, 6);
    Engine = {};
    count = 0;
    h = 1;
    EmitColumnSegment(x, y, -4, -0.0001f, 1, h, 1, base, count, -1, 0);
    EXPECT_NEAR(At(0).Y, -1, 1e-3);
}

TEST_F(StitchPrimitives, UnusableSizesAppendNothingAndEnd) {
    float x = 0, y = 0, h = 1;
    EmitColumnSegment(x, y, 10, 0, 0, h, 1, base, count, 0, 0);
    EmitColumnSegment(x, y, 10, 0, -1, h, 1, base, count, 0, 0);
    EmitBlanketRow(0, 0, 10, 0, 0, 1, 1, base, count);
    EmitBlanketRow(0, 0, 10, 0, -0.5f, 1, 1, base, count);
    EXPECT_EQ(count, 0);
    EmitMotif(0, 0, 10, 0, 2, 0, 1, base, count);  // start and end only
    EXPECT_EQ(count, 2);
}

}  // namespace
