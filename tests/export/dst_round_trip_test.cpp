// Designs handed over and written as DST, read back with our own decoder.
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "dst_decoder.h"
#include "engine/design_model.h"
#include "engine/generator.h"
#include "ui/main/generation_driver.h"
#include "engine/thread_palette.h"
#include "export/machine_stitches.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"
#include "services/settings_file.h"

namespace {
// Walks the decoded records along the machine stitch list: each list record
// must be written as one or more records (a split move) of its own jump
// status that bring the needle exactly to the record's position, with y
// negated; trim records are the fixed (13, -1) and (-13, 1) jumps, and a
// colour change comes just before the first record of each new colour.
void ExpectFileReproducesTheList(const dsttest::DecodedFile& file) {
    ASSERT_TRUE(file.ended);
    const auto& recs = file.records;
    size_t next = 0;
    int x = 0, y = 0;
    int colour = Export.MachineStitches[1].Colour;
    int colourChanges = 0;
    for (int i = 1; i <= Export.MachineStitchCount; ++i) {
        const MachineStitch& m = Export.MachineStitches[i];
        if (m.Colour != colour) {
            ASSERT_LT(next, recs.size());
            ASSERT_TRUE(recs[next].colourChange) << "record " << i;
            EXPECT_EQ(recs[next].dx, 0);
            EXPECT_EQ(recs[next].dy, 0);
            ++next;
            ++colourChanges;
            colour = m.Colour;
        }
        int targetX = 0, targetY = 0;
        if (m.Flag == FlagTrimFirst) {
            targetX = x + 13;
            targetY = y - 1;
        } else if (m.Flag == FlagTrimSecond) {
            targetX = x - 13;
            targetY = y + 1;
        } else {
            // Positions in 0.1 mm: the halved list positions; a lock block's
            // odd record sits one tenth right of its point.
            targetX = (m.Flag == FlagLockOdd) ? (m.X - 3) / 2 + 1 : m.X / 2;
            targetY = -(m.Y / 2);
        }
        const bool jump = m.Flag == FlagJump || m.Flag == FlagTrimFirst || m.Flag == FlagTrimSecond;
        int pieces = 0;
        do {
            ASSERT_LT(next, recs.size()) << "file ends before list record " << i;
            ASSERT_FALSE(recs[next].colourChange) << "record " << i;
            ASSERT_EQ(recs[next].jump, jump) << "record " << i;
            x += recs[next].dx;
            y += recs[next].dy;
            ++next;
            ASSERT_LT(++pieces, 300);
        } while (x != targetX || y != targetY);
        if (m.Flag == FlagTrimFirst || m.Flag == FlagTrimSecond) EXPECT_EQ(pieces, 1);
    }
    EXPECT_EQ(next, recs.size());
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(dsttest::HeaderField(file.header, "ST:"), PadText(std::to_string(recs.size()), 7, ' ', true));
    EXPECT_EQ(dsttest::HeaderField(file.header, "CO:"), PadText(std::to_string(colourChanges), 3, ' ', true));
}

class DstRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        Engine = {};
    Settings = {};
        Export = {};
        FileFields = {};
        dir = testsupport::MakeTempDir();
        App.FlossFolder = dir;
        Settings.ExportFormat = 1;
        Settings.ExportFile = dir + "/Design.dst";
        InitThreadPalette();
        Engine.LetterHeight = 1.0f;
    }
    void TearDown() override {
        Engine = {};
    Settings = {};
        Export = {};
    }
    std::string dir;
};
}  // namespace

TEST_F(DstRoundTrip, HandBuiltDesignComesBackWithYNegated) {
    // Two colour entries, stitches alternating between them, long moves in
    // every direction and points on both sides of the origin.
    Engine.ColourSequence.Redim(0, 2);
    Engine.ColourSequence[0] = 2;
    Engine.ColourSequence[1] = 4;
    Engine.ColourSequence[2] = 1;
    const DesignStitch stitches[] = {
        {-300, -120, 1, 1}, {-250, -120, 0, 1}, {-250, 80, 0, 2}, {-260, 80, 0, 1}, {200, -40, 0, 1},
        {210, 300, 1, 2},   {-100, 60, 0, 2},   {180, -35, 1, 1}, {185, -30, 0, 1}, {300, 300, 0, 2},
    };
    Engine.Stitches.Redim(0, 10);
    for (int i = 0; i < 10; ++i) Engine.Stitches[i + 1] = stitches[i];
    ASSERT_TRUE(ExportHandOff(true));
    const auto file = dsttest::DecodeDst(testsupport::ReadAll(Settings.ExportFile));
    ExpectFileReproducesTheList(file);

    // The points handed over keep the design's orientation in the list.
    EXPECT_LT(Export.MachineStitches[2].Y, 0);  // above the origin on screen
    // A point above the origin on screen is north of it in the file.
    EXPECT_EQ(dsttest::HeaderField(file.header, "+Y:"), "  317");
}

TEST_F(DstRoundTrip, GeneratedHelloComesBackWithYNegated) {
    Engine.LetterHeight = 0;  // the generator's defaults
    GenerateDesign(nullptr, "Hello", nullptr, nullptr, false, 0, nullptr, nullptr);
    ASSERT_GT(Engine.StitchCount, 100);
    ASSERT_GE(Engine.ColourSequence[0], 1);
    ASSERT_TRUE(ExportHandOff(true));
    ASSERT_GT(Export.MachineStitchCount, Engine.StitchCount);

    const auto file = dsttest::DecodeDst(testsupport::ReadAll(Settings.ExportFile));
    ExpectFileReproducesTheList(file);

    // The generator centres the design on the origin, so it reaches both
    // north and south of it; the upper edge on screen is the northern one.
    int topY = 0;
    for (int i = 1; i <= Export.MachineStitchCount; ++i) topY = std::min<int>(topY, Export.MachineStitches[i].Y);
    EXPECT_LT(topY, 0);
    EXPECT_EQ(std::stoi(dsttest::HeaderField(file.header, "+Y:")), -topY / 2);
    EXPECT_GT(std::stoi(dsttest::HeaderField(file.header, "-Y:")), 0);  // how far south it reaches
}
