// A generated design handed over and written in the relative formats and as
// the pattern file, read back with our own readers.
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "engine/design_model.h"
#include "engine/generator.h"
#include "ui/main/generation_driver.h"
#include "engine/thread_palette.h"
#include "export/machine_stitches.h"
#include "export/pattern_file_writer.h"
#include "services/app_globals.h"
#include "services/byte_files.h"
#include "services/file_fields.h"
#include "services/settings_file.h"
#include "writer_test_support.h"

namespace {
class GeneratedExports : public ::testing::Test {
protected:
    void SetUp() override {
        Engine = {};
        Export = {};
        FileFields = {};
        dir = testsupport::MakeTempDir();
        App.FlossFolder = dir;
        InitThreadPalette();
        Engine.LetterHeight = 0;  // the generator's defaults
        GenerateDesign(nullptr, "Hello", nullptr, nullptr, false, 0, nullptr, nullptr);
        // A fatal failure in SetUp makes gtest skip the test body, so the loops of the tests can't
        // pass by running over an empty design.
        ASSERT_GT(Engine.StitchCount, 100);
    }
    void TearDown() override {
        Engine = {};
        Export = {};
    }
    std::string HandOff(int format, const std::string& ext) {
        Settings.ExportFormat = format;
        Settings.ExportFile = dir + "/Design." + ext;
        // EXPECT and not ASSERT, since gtest's ASSERT macros can't be used in a function that
        // returns a value; the read below runs even after a failed hand-off.
        EXPECT_TRUE(ExportHandOff(true));
        return testsupport::ReadAll(Settings.ExportFile);
    }
    std::string dir;
};
}  // namespace

TEST_F(GeneratedExports, ExpAndJefReproduceTheList) {
    const std::string exp = HandOff(2, "exp");
    writertest::ExpectMovesReproduceTheList(writertest::DecodeTwoByteMoves(exp, writertest::ExpJump));

    // The 6 is a Settings.ExportFormat value. ExportMachineFile is numbered differently: it takes
    // 7 for this format and 6 for 10o.
    const std::string jef = HandOff(6, "jef");
    InputFile in = InputFile::FromBytes(jef);
    const int32_t data = in.ReadInt32();
    // The stitch data follows a 116-byte header and the colour fields, which take 16 bytes for two
    // colours. The offset must also lie inside the file, because substr throws for a start past
    // the end.
    ASSERT_GT(data, 116);
    ASSERT_LT(data, static_cast<int32_t>(jef.size()));
    const auto moves = writertest::DecodeTwoByteMoves(jef.substr(static_cast<size_t>(data)), writertest::JefJump);
    writertest::ExpectMovesReproduceTheList(moves);
    // The header's extents: left, top, right, bottom of the design in tenths.
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    // List units are half tenths, so halving gives tenths, cut towards zero: 41 becomes 20 and -41
    // becomes -20. The extents start at 0, so the origin counts as part of them.
    for (int i = 1; i <= Export.MachineStitchCount; ++i) {
        minX = std::min<int32_t>(minX, Export.MachineStitches[i].X / 2);
        maxX = std::max<int32_t>(maxX, Export.MachineStitches[i].X / 2 + 1);
        minY = std::min<int32_t>(minY, Export.MachineStitches[i].Y / 2);
        maxY = std::max<int32_t>(maxY, Export.MachineStitches[i].Y / 2);
    }
    // Each read moves on four bytes, so the order of the checks matters. Left and top are stored
    // as distances from the origin: a minX of -30 is read as 30.
    in.Seek(36);
    EXPECT_NEAR(in.ReadInt32(), -minX, 1);
    EXPECT_EQ(in.ReadInt32(), -minY);
    EXPECT_NEAR(in.ReadInt32(), maxX, 1);
    EXPECT_EQ(in.ReadInt32(), maxY);
    EXPECT_GT(minY, -maxY - 20);  // centred: about as far up as down
}

TEST_F(GeneratedExports, PatternFileHoldsTheShiftedList) {
    Settings.ExportFormat = 8;
    Settings.ExportFile = dir + "/Design.vav";
    ASSERT_TRUE(ExportHandOff(false));
    ASSERT_TRUE(WritePatternFile(Settings.ExportFile, 2));
    const std::string f = testsupport::ReadAll(Settings.ExportFile);
    InputFile in = InputFile::FromBytes(f);
    // Byte 46, where the width stands. The reads from here on depend on each other's sizes, so a
    // field added or resized earlier in the file shifts them all.
    in.Seek(14 + 4 + 6 + 4 + 2 + 4 + 4 + 8);
    EXPECT_EQ(in.ReadInt16(), Export.PatternWidth);
    EXPECT_EQ(in.ReadInt16(), Export.PatternHeight);
    in.Skip(6);
    EXPECT_EQ(in.ReadInt16(), -1);
    EXPECT_EQ(in.ReadInt32(), Export.MachineStitchCount);
    int32_t notStitches = 0;
    // Adds 1 for a record with any flag but the plain stitch's, so jumps, trims and locks count
    // alike.
    for (int i = 1; i <= Export.MachineStitchCount; ++i) notStitches += Export.MachineStitches[i].Flag != FlagStitch;
    EXPECT_EQ(in.ReadInt32(), notStitches);
    // The stitch records close the file, moved into the pattern's frame.
    const size_t records = 6u * static_cast<size_t>(Export.MachineStitchCount);
    // A record takes six bytes: two shorts, then one byte each for colour and flag. With a file
    // shorter than the records, the unsigned subtraction below would wrap round.
    ASSERT_GT(f.size(), records);
    InputFile tail = InputFile::FromBytes(f.substr(f.size() - records));
    for (int i = 1; i <= Export.MachineStitchCount; ++i) {
        const MachineStitch& m = Export.MachineStitches[i];
        ASSERT_EQ(tail.ReadInt16(), m.X);
        ASSERT_EQ(tail.ReadInt16(), m.Y);
        ASSERT_EQ(tail.ReadByte(), m.Colour);
        ASSERT_EQ(tail.ReadByte(), m.Flag);
    }
    EXPECT_EQ(Export.MachineStitches[1].X, Export.PatternWidth);  // the origin, moved
    EXPECT_EQ(Export.MachineStitches[1].Y, Export.PatternHeight);
}
