/*
 * Checks how points become records of the machine stitch list, and how the writers' helpers turn
 * that list into moves, split pieces and extents. Points go in through Add or AddMachineStitch,
 * which work on the global Export, so colour, scale, jump flag and trim setting have to be in
 * place before each call. The expected lists are spelled out record by record and compared whole,
 * so a block that is missing, doubled or in the wrong place shows up. As Export is shared by all
 * tests, the fixture resets it before and after each one.
 */
#include "export/export_dispatch.h"
#include "export/machine_stitches.h"
#include "hand_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/test_support.h"
#include "services/app_globals.h"
#include "services/settings_file.h"

using handlists::Add;

namespace {
class MachineStitches : public ::testing::Test {
protected:
    void SetUp() override {
        Export = {};
        // Two list units to a tenth of a millimetre: a point at 10 is stored as 20. The expected
        // records are in list units, the arguments of Add in tenths.
        Export.StitchScale = 2;
    }
    void TearDown() override {
        Export = {};
        Settings = {};
    }
};

// The records the list should hold, built line by line.
struct Expected {
    std::vector<MachineStitch> recs;
    // Flag 0 is a stitch, 1 a jump, 2 and 3 a trim pair, 4 and 5 the two halves of a lock step.
    // The casts are needed because braces don't allow narrowing from int.
    void Rec(int x, int y, int colour, int flag) {
        recs.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(colour),
                        static_cast<uint8_t>(flag)});
    }
    void Trim(int x, int y, int colour) {
        Rec(x, y, colour, 2);
        Rec(x, y, colour, 3);
    }
    // Three steps of 3 units to the right and back, six records in all. The block ends where it
    // began, so the next point's move is unaffected.
    void Lock(int x, int y, int colour) {
        for (int k = 0; k < 3; ++k) {
            Rec(x + 3, y, colour, 4);
            Rec(x, y, colour, 5);
        }
    }
};

// Slot 0 is a placeholder and real records start at 1, so it is left out here. The list must
// already have that slot, or begin() + 1 is invalid.
std::vector<MachineStitch> ListRecords() {
    return {Export.MachineStitches.Items().begin() + 1, Export.MachineStitches.Items().end()};
}

// Slot 1: a jump to P, stitches Q and R; slot 2: a jump to S, stitches T and U
// (tenths of a millimetre), framed by jumps to the origin.
void HandShortDesign(bool trims, bool endAtT) {
    Export.DstTrimPairs = trims;
    Export.CurrentColour = 1;
    Add(true, 0, 0);
    Add(true, 10, 20);   // P
    Add(false, 30, 20);  // Q
    Add(false, 50, 40);  // R
    Export.CurrentColour = 2;
    Add(true, 70, 10);   // S
    Add(false, 90, 10);  // T
    if (!endAtT) Add(false, 100, 30);  // U
    Add(true, 0, 0);
}

// A trim pair and lock block repeat the position and colour of the point they follow: those after
// R stay in colour 1 although S, the next point, has colour 2. The first stitch of a colour is
// followed by a lock block without a trim pair.
Expected ShortDesignList(bool trims, bool endAtT) {
    Expected e;
    auto trim = [&](int x, int y, int c) {
        if (trims) e.Trim(x, y, c);
    };
    e.Rec(0, 0, 1, 1);
    e.Rec(20, 40, 1, 1);  // P: only one record before it, no boundary
    trim(20, 40, 1);
    e.Lock(20, 40, 1);
    e.Rec(60, 40, 1, 0);  // Q
    e.Lock(60, 40, 1);    // first stitch of colour 1
    e.Rec(100, 80, 1, 0); // R: after a lock record, no boundary
    trim(100, 80, 1);
    e.Lock(100, 80, 1);
    e.Rec(140, 20, 2, 1); // S: colour boundary
    trim(140, 20, 2);
    e.Lock(140, 20, 2);
    e.Rec(180, 20, 2, 0); // T
    e.Lock(180, 20, 2);
    if (!endAtT) {
        e.Rec(200, 60, 2, 0);  // U
        trim(200, 60, 2);
        e.Lock(200, 60, 2);
    }
    e.Rec(0, 0, 2, 1);
    return e;
}
}  // namespace

TEST_F(MachineStitches, ShortDesignWithTrimPairsHas52Records) {
    HandShortDesign(true, false);
    const Expected e = ShortDesignList(true, false);
    // Origin 1, P 9, Q 7, R 9, S 9, T 7, U 9 and the last jump 1, where 9 is the point with a trim
    // pair and a lock block, and 7 the point with a lock block alone.
    ASSERT_EQ(e.recs.size(), 52u);
    EXPECT_EQ(Export.MachineStitchCount, 52);
    EXPECT_EQ(Export.MachineStitches.Upper(), 52);
    EXPECT_EQ(ListRecords(), e.recs);
    EXPECT_EQ(Export.MachineStitches[0], MachineStitch{});
}

TEST_F(MachineStitches, ShortDesignWithoutTrimPairsLacksFlags2And3) {
    HandShortDesign(false, false);
    const Expected e = ShortDesignList(false, false);
    // The four trim pairs, after P, R, S and U, are gone: 52 - 8.
    ASSERT_EQ(e.recs.size(), 44u);
    EXPECT_EQ(ListRecords(), e.recs);
    for (const MachineStitch& r : ListRecords()) EXPECT_TRUE(r.Flag != 2 && r.Flag != 3);
}

TEST_F(MachineStitches, FinalJumpAfterALockRecordGetsNoBlocks) {
    HandShortDesign(true, true);
    const Expected e = ShortDesignList(true, true);
    // Without U, its trim pair and its lock block, 9 records fewer than 52. T's opening lock block
    // already stands before the last jump.
    ASSERT_EQ(e.recs.size(), 43u);
    EXPECT_EQ(ListRecords(), e.recs);
}

TEST_F(MachineStitches, RefusesWhatDoesNotFitAndKeepsTheList) {
    Export.CurrentColour = 1;
    Add(true, 0, 0);
    Export.JumpFlag = true;
    // Coordinates are stored in 16 bits, so the scaled value must lie between -32768 and 32767.
    EXPECT_FALSE(AddMachineStitch(16384, 0));  // 32768
    EXPECT_FALSE(AddMachineStitch(0, -16385)); // -32770
    EXPECT_EQ(Export.MachineStitchCount, 1);
    // A refused call leaves the flag as it was, and the accepted call below relies on that to be a
    // jump.
    EXPECT_TRUE(Export.JumpFlag);

    ASSERT_TRUE(AddMachineStitch(16383, -16384));  // a jump: 32766, -32768
    EXPECT_EQ(Export.MachineStitches[2].X, 32766);
    EXPECT_EQ(Export.MachineStitches[2].Y, -32768);

    // A first stitch there would need a lock block 3 units further right.
    Export.JumpFlag = false;
    // The stitch itself would fit at 32766, but its lock block reaches 32769. The count stays at
    // 2, so no part of the point or its blocks is left in the list.
    EXPECT_FALSE(AddMachineStitch(16383, 0));
    EXPECT_EQ(Export.MachineStitchCount, 2);

    // This drops the scale set by the fixture too, which doesn't matter for points at 0, 0.
    Export = {};
    // The colour is kept in one byte: 255 is the highest that fits, and 256 would wrap to 0.
    Export.CurrentColour = 256;
    Export.JumpFlag = true;
    EXPECT_FALSE(AddMachineStitch(0, 0));
    Export.CurrentColour = 255;
    EXPECT_TRUE(AddMachineStitch(0, 0));
    EXPECT_EQ(Export.MachineStitches[Export.MachineStitchCount].Colour, 255);
}

TEST_F(MachineStitches, ScaledValuesRoundHalvesToEven) {
    Export.CurrentColour = 1;
    Add(true, 1.25, -1.25);  // 2.5 and -2.5
    Add(true, 1.75, 0.25);   // 3.5 and 0.5
    EXPECT_EQ(Export.MachineStitches[1].X, 2);
    EXPECT_EQ(Export.MachineStitches[1].Y, -2);
    EXPECT_EQ(Export.MachineStitches[2].X, 4);
    EXPECT_EQ(Export.MachineStitches[2].Y, 0);
}

// The origin jump is record 1 and gets no trim pair or lock block, even with trim pairs on. That
// leaves 1 + 1 + 6 = 8 records, and the later jump adds only itself.
TEST_F(MachineStitches, FirstStitchAsRecordTwoGetsOnlyItsOpeningBlock) {
    Export.DstTrimPairs = true;
    Export.CurrentColour = 1;
    Add(true, 0, 0);
    Add(false, 5, 5);
    Expected e;
    e.Rec(0, 0, 1, 1);
    e.Rec(10, 10, 1, 0);
    e.Lock(10, 10, 1);
    EXPECT_EQ(ListRecords(), e.recs);
    EXPECT_EQ(Export.LastColour, 1);
    // A jump straight after a lock block is no jump start.
    Add(true, 20, 20);
    EXPECT_EQ(Export.MachineStitchCount, 9);
}

TEST_F(MachineStitches, DispatchSetsColoursAndRefusesFormatsWithoutWriter) {
    const std::string dir = testsupport::MakeTempDir();
    App.FlossFolder = dir;
    Settings.ExportFile = dir + "/Name.out";
    Export.PatternColourCount = 3;
    Export.ColourTable.Redim(0, 3);
    Add(true, 0, 0);
    Add(false, 10, 0);
    Add(true, 0, 0);
    // A code without a writer writes nothing, where a path that can be written is given.
    for (int16_t code : {0, 3, 8, 51, 99}) {
        EXPECT_FALSE(ExportMachineFile(code, 0, Settings.ExportFile)) << code;
        EXPECT_FALSE(std::filesystem::exists(Settings.ExportFile)) << code;
    }
    // Only refused codes have run so far, so the dispatch sets the current colour and the
    // one-to-one map even when it writes no file.
    EXPECT_EQ(Export.CurrentColour, 3);
    ASSERT_EQ(Export.ColourMap.Upper(), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Export.ColourMap[i], i);
    // Every code with a writer writes the file.
    for (int16_t code : {1, 2, 4, 5, 6, 7, 50}) {
        // Otherwise the file of the code before would satisfy the exists check.
        std::filesystem::remove(Settings.ExportFile);
        EXPECT_TRUE(ExportMachineFile(code, 0, Settings.ExportFile)) << code;
        EXPECT_TRUE(std::filesystem::exists(Settings.ExportFile)) << code;
    }
}

TEST_F(MachineStitches, RecordMovesHalveAndTruncate) {
    Export.CurrentColour = 1;
    Add(true, 0, 0);
    Add(false, 5, 5);  // 10, 10 and a lock block at 13 / 10
    // Starting from 9 shows that record 1, which has no predecessor, sets both values to 0 and
    // doesn't leave them untouched.
    int32_t dx = 9, dy = 9;
    RecordMove(1, dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    RecordMove(2, dx, dy);
    EXPECT_EQ(dx, 5);
    EXPECT_EQ(dy, 5);
    RecordMove(3, dx, dy);  // +3 units
    EXPECT_EQ(dx, 1);
    RecordMove(4, dx, dy);  // -3 units: -1, never -2
    EXPECT_EQ(dx, -1);
}

TEST_F(MachineStitches, SplitLongMoveCutsPiecesOfMaxMove) {
    struct Case {
        int dx, dy;
        std::vector<MoveStep> pieces;
    };
    // The longer axis goes in steps of 121 and the shorter one keeps to the straight line. For
    // 300, 100 the line is at y 40.33 after one piece and 80.67 after two, hence 40, then 41, and
    // 19 for the rest.
    const std::vector<Case> cases = {
        {300, 100, {{121, 40}, {121, 41}, {58, 19}}},
        {-300, -100, {{-121, -40}, {-121, -41}, {-58, -19}}},
        {0, 250, {{0, 121}, {0, 121}, {0, 8}}},
        {121, -121, {{121, -121}}},
        {122, 0, {{121, 0}, {1, 0}}},
        {-190, 0, {{-121, 0}, {-69, 0}}},
    };
    Export.MaxMove = 121;
    for (const Case& c : cases) {
        Export.MoveStepCount = 0;
        SplitLongMove(c.dx, c.dy);
        std::vector<MoveStep> got;
        for (int k = 1; k <= Export.MoveStepCount; ++k) got.push_back(Export.MoveSteps[k]);
        EXPECT_EQ(got, c.pieces) << c.dx << ", " << c.dy;
    }
}

TEST_F(MachineStitches, SplitPiecesAddUpAndStayWithinMaxMove) {
    Export.MaxMove = 127;
    // A move of 32767 needs at least 259 pieces of 127, enough for small rounding errors to add
    // up, yet the sums must match exactly.
    for (int dx = -32767; dx <= 32767; dx += 997) {
        for (int dy = -32767; dy <= 32767; dy += 1409) {
            Export.MoveStepCount = 0;
            SplitLongMove(dx, dy);
            int sx = 0, sy = 0;
            for (int k = 1; k <= Export.MoveStepCount; ++k) {
                ASSERT_LE(std::abs(Export.MoveSteps[k].X), 127);
                ASSERT_LE(std::abs(Export.MoveSteps[k].Y), 127);
                sx += Export.MoveSteps[k].X;
                sy += Export.MoveSteps[k].Y;
            }
            ASSERT_EQ(sx, dx);
            ASSERT_EQ(sy, dy);
        }
    }
}

// The arguments are moves, not positions. X runs through 0, 100, -150 and 50, and Y through 0,
// -40, -30 and 70, so the extremes come from the running sums and not from the largest single
// moves, -250 and 200.
TEST_F(MachineStitches, ExtentsFollowTheRunningPosition) {
    ResetStitchExtents();
    TrackStitchExtents(0, 0);
    TrackStitchExtents(100, -40);
    TrackStitchExtents(-250, 10);
    TrackStitchExtents(200, 100);
    EXPECT_EQ(Export.PosX, 50);
    EXPECT_EQ(Export.PosY, 70);
    EXPECT_EQ(Export.MinX, -150);
    EXPECT_EQ(Export.MaxX, 100);
    EXPECT_EQ(Export.MinY, -40);
    EXPECT_EQ(Export.MaxY, 70);
}
