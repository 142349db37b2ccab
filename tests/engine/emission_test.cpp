#include "engine/emission.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/design_model.h"

namespace {

class Emission : public ::testing::Test {
protected:
    void SetUp() override { Engine = {}; }

    // Loads figures as the outline step leaves them: each starts with a
    // move-to, its inner points are line-tos and its last point closes it.
    static void LoadFigures(const std::vector<std::vector<OutlinePoint>>& figures) {
        int n = 0;
        for (const auto& f : figures) n += static_cast<int>(f.size());
        Engine.OutlinePoints.Redim(0, n - 1);
        Engine.OutlineTypes.Redim(0, n - 1);
        int k = 0;
        for (const auto& f : figures) {
            for (size_t i = 0; i < f.size(); ++i, ++k) {
                Engine.OutlinePoints[k] = f[i];
                Engine.OutlineTypes[k] = i == 0 ? PathMoveTo : (i + 1 == f.size() ? 3 : PathLineTo);
            }
        }
        Engine.OutlineCount = n;
    }

    static std::vector<OutlinePoint> TenPoints() {
        std::vector<OutlinePoint> f;
        for (int i = 0; i < 10; ++i) f.push_back({i * 3, (i % 2) * 5});
        return f;
    }
};

TEST_F(Emission, RunStylesOfATenPointFigure) {
    const int expected[3] = {10, 20, 29};
    for (int mode = 1; mode <= 3; ++mode) {
        Engine = {};
        LoadFigures({TenPoints()});
        Engine.CurrentEntry = 2;
        WalkFigures(mode);
        const int n = expected[mode - 1];
        ASSERT_EQ(Engine.ObjectStitchCount, n) << mode;
        EXPECT_EQ(Engine.Stitches.Upper(), n);  // one spare record
        EXPECT_EQ(Engine.JumpCount, 1);
        EXPECT_EQ(Engine.StitchCount, n - 1);
        EXPECT_EQ(Engine.Stitches[0].Kind, 1);
        for (int i = 0; i < n; ++i) EXPECT_EQ(Engine.Stitches[i].ColourSlot, 2);
        if (mode >= 2) {
            // The turn repeats the last point; the way back ends on the first.
            EXPECT_EQ(Engine.Stitches[10].X, Engine.Stitches[9].X);
            EXPECT_EQ(Engine.Stitches[19].X, 0);
            EXPECT_EQ(Engine.Stitches[19].Kind, 0);
        }
        if (mode == 3) {
            EXPECT_EQ(Engine.Stitches[28].X, 27);
            EXPECT_EQ(Engine.Stitches[20].X, 3);
        }
    }
}

TEST_F(Emission, WalkCoversEveryFigureInTurn) {
    LoadFigures({TenPoints(), {{50, 50}, {60, 50}, {60, 60}, {50, 60}}});
    WalkFigures(2);
    ASSERT_EQ(Engine.ObjectStitchCount, 20 + 8);
    EXPECT_EQ(Engine.JumpCount, 2);
    EXPECT_EQ(Engine.Stitches[20].Kind, 1);
    EXPECT_EQ(Engine.Stitches[20].X, 50);
    EXPECT_EQ(Engine.Stitches[27].X, 50);  // back on the second figure's start
    EXPECT_EQ(Engine.Stitches[27].Y, 50);
}

TEST_F(Emission, EmptyOutlineWalksNothing) {
    Engine.OutlineCount = 0;
    WalkFigures(3);
    CoverFigures(3);
    EXPECT_EQ(Engine.ObjectStitchCount, 0);
    EXPECT_EQ(Engine.Stitches.Upper(), 0);
}

TEST_F(Emission, CoverJumpsToEveryFigureAndResetsTheCarry) {
    Engine.MotifSize[3] = 4;  // Stem, style 10
    LoadFigures({{{0, 0}, {8, 0}, {8, 8}}, {{20, 0}, {28, 0}}});
    Engine.CarryDistance = 3;
    CoverFigures(10);
    EXPECT_EQ(Engine.JumpCount, 2);
    EXPECT_EQ(Engine.CarryDistance, 0);
    // Segments of 8 with a motif of 4: start, two motifs of 3 points, end.
    EXPECT_EQ(Engine.ObjectStitchCount, 1 + 8 + 8 + 1 + 8);
    EXPECT_EQ(Engine.Stitches[0].Kind, 1);
    EXPECT_EQ(Engine.Stitches[17].Kind, 1);
    EXPECT_EQ(Engine.Stitches[17].X, 20);
}

TEST_F(Emission, ColumnCornerTurnsIntoTheFirstSegmentWhenTheNextPointRepeats) {
    // A square walked down, right, up and left; its closing point repeats the
    // last corner. The last side's corner must turn into the first side (down),
    // a quarter turn with its fan; a zero step in its place would be a half turn
    // without one.
    for (bool repeat : {true, false}) {
        Engine = {};
        Engine.ColumnStep[1] = 1;
        Engine.ColumnHalfWidth[1] = 1;
        std::vector<OutlinePoint> square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
        if (repeat) square.push_back({0, 0});
        LoadFigures({square});
        CoverFigures(3);
        // The first side stitches t = 0 .. 9 up to its mitre; the others start one
        // set-back past their corner and stitch 9 each; every corner has a fan of
        // N = (pi/2 x 2 / 1) / 2 = 1.57, rounded to 2 spokes.
        const int fan = 2 * 2 + 1;
        EXPECT_EQ(Engine.ObjectStitchCount, 1 + (10 + fan) + 3 * (9 + fan)) << repeat;
    }
}

TEST_F(Emission, StyleSixLaysTheSparseColumnFirst) {
    Engine.ColumnStep[0] = 2;
    Engine.ColumnHalfWidth[0] = 0.5f;
    Engine.ColumnStep[1] = 1;
    Engine.ColumnHalfWidth[1] = 1;
    LoadFigures({{{0, 0}, {10, 0}}, {{0, 20}, {10, 20}}});
    CoverFigures(6);
    EXPECT_EQ(Engine.JumpCount, 4);  // both figures twice
    // Pair 0 runs over both figures before pair 1 starts.
    int jumps = 0;
    for (int i = 0; i < Engine.ObjectStitchCount; ++i) {
        if (Engine.Stitches[i].Kind == 1) {
            ++jumps;
            EXPECT_EQ(Engine.Stitches[i].Y, jumps % 2 == 1 ? 0 : 20);
        } else if (jumps <= 2) {
            EXPECT_LE(std::abs(Engine.Stitches[i].Y - (jumps == 1 ? 0 : 20)), 0.5f);
        }
    }
}

TEST_F(Emission, ColourEntriesStopAtTheLastOneAnEightBitFieldHolds) {
    for (int i = 1; i <= 300; ++i) OpenColourEntry(1 + i % 7);
    EXPECT_EQ(Engine.ColourSequence[0], MaxColourEntries);
    EXPECT_EQ(Engine.ColourSequence.Upper(), MaxColourEntries);
    EXPECT_EQ(Engine.CurrentEntry, MaxColourEntries);
    EXPECT_EQ(Engine.ColourSequence[255], 1 + 255 % 7);
    LoadFigures({TenPoints()});
    WalkFigures(1);
    EXPECT_EQ(Engine.Stitches[9].ColourSlot, 255);
}

TEST_F(Emission, BoxesRoundHalvesToEvenAndWidenTheDesignBox) {
    Engine.Stitches.Redim(0, 3);
    Engine.Stitches[0] = {2.5f, -1.5f, 1, 1};
    Engine.Stitches[1] = {7.5f, 3.5f, 0, 1};
    Engine.Stitches[2] = {100, 100, 0, 1};  // not part of the block
    int32_t box[4];
    WidenBoxes(0, 2, box);
    EXPECT_EQ(box[0], 2);
    EXPECT_EQ(box[1], -2);
    EXPECT_EQ(box[2], 8);
    EXPECT_EQ(box[3], 4);
    EXPECT_EQ(Engine.ObjectRanges[0].X, 2);
    EXPECT_EQ(Engine.ObjectRanges[1].Y, 4);
    WidenBoxes(2, 0, box);
    EXPECT_EQ(box[0], 100000);
    EXPECT_EQ(box[2], -100000);
    EXPECT_EQ(Engine.ObjectRanges[1].X, 8);
}

TEST_F(Emission, BoxesWidenedOnceMatchWideningPointByPoint) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(-3000.0f, 3000.0f);
    for (int round = 0; round < 200; ++round) {
        const int n = 1 + round % 40;
        Engine.Stitches.Redim(0, n);
        for (int i = 0; i <= n; ++i) {
            float x = coord(rng), y = coord(rng);
            if (i % 3 == 0) x = std::nearbyint(x) + 0.5f;  // halves
            if (round % 7 == 0) y *= 40000.0f;             // beyond the float's whole numbers
            Engine.Stitches[i] = {x, y, 0, 1};
        }
        // Point by point, as a stitch at a time would widen them.
        Engine.ObjectRanges[0] = {round % 2 ? 100000 : -5, round % 2 ? 100000 : -5};
        Engine.ObjectRanges[1] = {round % 2 ? -100000 : 5, round % 2 ? -100000 : 5};
        const RangePoint start[2] = {Engine.ObjectRanges[0], Engine.ObjectRanges[1]};
        int32_t expectBox[4] = {100000, 100000, -100000, -100000};
        RangePoint expectRanges[2] = {start[0], start[1]};
        for (int i = 1; i <= n; ++i) {
            const DesignStitch& st = Engine.Stitches[i];
            WidenRange(expectRanges[0].X, expectRanges[1].X, st.X);
            WidenRange(expectRanges[0].Y, expectRanges[1].Y, st.Y);
            WidenRange(expectBox[0], expectBox[2], st.X);
            WidenRange(expectBox[1], expectBox[3], st.Y);
        }
        int32_t box[4];
        WidenBoxes(1, n, box);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(box[k], expectBox[k]) << round << " " << k;
        EXPECT_EQ(Engine.ObjectRanges[0].X, expectRanges[0].X) << round;
        EXPECT_EQ(Engine.ObjectRanges[0].Y, expectRanges[0].Y) << round;
        EXPECT_EQ(Engine.ObjectRanges[1].X, expectRanges[1].X) << round;
        EXPECT_EQ(Engine.ObjectRanges[1].Y, expectRanges[1].Y) << round;
    }
}

}  // namespace
