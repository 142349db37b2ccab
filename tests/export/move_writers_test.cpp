#include "services/settings_file.h"
#include "export/move_writers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "common/test_support.h"
#include "engine/design_model.h"
#include "export/export_dispatch.h"
#include "export/machine_stitches.h"
#include "services/app_globals.h"
#include "services/file_fields.h"
#include "writer_test_support.h"

using testsupport::ReadAll;
using testsupport::WriteAll;
using writertest::Hex;
using writertest::SetList;

namespace {
const std::string ExpLock = "01 00 FF 00 01 00 FF 00 01 00 FF 00 ";
const std::string KsmLock = "00 01 80 00 01 C0 00 01 80 00 01 C0 00 01 80 00 01 C0 ";
const std::string TenLock = "80 00 01 A0 00 01 80 00 01 A0 00 01 80 00 01 A0 00 01 ";

class MoveWriters : public writertest::WriterTest {};
}  // namespace

// The worked list, written with y towards the north: the design lies below
// the origin on screen, so its moves go south (negative y).
TEST_F(MoveWriters, ExpWorkedExample) {
    writertest::WorkedList();
    const std::string file = Write(2, "exp");
    EXPECT_EQ(file, Hex("80 04 00 00 80 04 64 D8 " + ExpLock + "0A 00 " + ExpLock + "7F 00 3F 00 " + ExpLock +
                        "80 04 81 11 80 04 81 11 80 04 D2 06"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/Name.edr"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/Name.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/Name.00o"));
}

TEST_F(MoveWriters, KsmWorkedExample) {
    writertest::WorkedList();
    const std::string file = Write(4, "ksm");
    ASSERT_GT(file.size(), 512u);
    EXPECT_EQ(file.substr(0, 512), std::string(512, '\0'));
    EXPECT_EQ(file.substr(512), Hex("00 00 87 00 00 80 28 64 A0 00 00 99 " + KsmLock + "00 0A 80 " + KsmLock +
                                    "00 79 80 00 45 80 " + KsmLock +
                                    "00 00 97 10 79 C0 10 79 C0 08 3A C0 00 00 99 00 00 88 00 00 00"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/Name.rgb"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/Name.00o"));
}

TEST_F(MoveWriters, TenOWorkedExample) {
    writertest::WorkedList();
    const std::string file = Write(6, "10o");
    EXPECT_EQ(file, Hex("8A 00 00 90 00 00 D0 28 64 " + TenLock + "80 00 0A " + TenLock + "80 00 7F 80 00 3F " +
                        TenLock + "81 00 00 B0 11 7F B0 11 7F B0 06 2E 80 00 00 87 00 00"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/Name.00o"));
}

TEST_F(MoveWriters, ScreenUpIsNorth) {
    // A stitch 10 tenths up and 5 left on screen (list y -20, x -10).
    SetList({{0, 0, 1, 1}, {-10, -20, 1, 0}, {0, 0, 1, 1}});
    EXPECT_EQ(Write(2, "exp"), Hex("80 04 00 00 FB 0A 80 04 05 F6"));
    // KSM: magnitudes dy, dx; 40 for a negative dx, 20 for a negative dy.
    EXPECT_EQ(Write(4, "ksm").substr(512),
              Hex("00 00 87 00 00 80 00 00 99 0A 05 C0 00 00 97 0A 05 A0 00 00 99 00 00 88 00 00 00"));
    // 10o: 20 for a negative dx, 40 for a negative dy.
    EXPECT_EQ(Write(6, "10o"), Hex("8A 00 00 90 00 00 A0 0A 05 81 00 00 D0 0A 05 80 00 00 87 00 00"));
}

TEST_F(MoveWriters, LongestMoveIsWrittenWholeOneMoreIsSplit) {
    // Jumps of 127 and 128 tenths, then stitches of 121 and 122 for KSM.
    SetList({{0, 0, 1, 1}, {254, 0, 1, 1}, {510, 0, 1, 1}});
    EXPECT_EQ(Write(2, "exp"), Hex("80 04 00 00 80 04 7F 00 80 04 7F 00 80 04 01 00"));
    EXPECT_EQ(Write(6, "10o"), Hex("8A 00 00 90 00 00 90 00 7F 90 00 7F 90 00 01 87 00 00"));
    SetList({{0, 0, 1, 1}, {242, 0, 1, 0}, {486, 0, 1, 0}});
    EXPECT_EQ(Write(4, "ksm").substr(512),
              Hex("00 00 87 00 00 80 00 00 99 00 79 80 00 79 80 00 01 80 00 00 88 00 00 00"));
}

TEST_F(MoveWriters, ColourChanges) {
    writertest::SetColours(3);
    // Colour 2 opens with a stitch, colour 3 with a jump after a stitch and ends the list.
    SetList({{0, 0, 1, 1}, {20, 0, 1, 0}, {40, 0, 2, 0}, {40, 0, 2, 0}, {0, 0, 3, 1}});
    EXPECT_EQ(Write(2, "exp"), Hex("80 04 00 00 0A 00 80 01 00 00 0A 00 00 00 80 01 00 00 80 04 EC 00"));
    // The run of the last colour reaches the end of the list.
    EXPECT_EQ(Write(4, "ksm").substr(512), Hex("00 00 87 00 00 80 00 00 99 00 0A 80 00 00 9B 00 00 9C 00 00 99 "
                                               "00 0A 80 00 00 80 00 00 9B 00 00 9C 00 14 C0 00 00 99 "
                                               "00 00 88 00 00 00"));
    // 85 right before the stitch that changes the colour; the jump that opens
    // colour 3 stands between 85 and 80.
    EXPECT_EQ(Write(6, "10o"),
              Hex("8A 00 00 90 00 00 80 00 0A 85 00 00 80 00 0A 80 00 00 85 00 00 B0 00 14 80 00 00 87 00 00"));
}

TEST_F(MoveWriters, KsmRunSpansTheJumpsOfTwoColours) {
    writertest::SetColours(2);
    // A jump run passes from colour 1 into colour 2: one bracket, then the
    // colour change before the next record of colour 2.
    SetList({{0, 0, 1, 1}, {20, 0, 1, 0}, {40, 0, 1, 1}, {60, 0, 2, 1}, {80, 0, 2, 0}});
    EXPECT_EQ(Write(4, "ksm").substr(512), Hex("00 00 87 00 00 80 00 00 99 00 0A 80 00 00 97 00 0A 80 00 0A 80 "
                                               "00 00 99 00 00 9B 00 00 9C 00 00 99 00 0A 80 "
                                               "00 00 88 00 00 00"));
}

TEST_F(MoveWriters, TenOSplitJumpHasOneBracket) {
    SetList({{0, 0, 1, 1}, {20, 0, 1, 0}, {700, 0, 1, 1}});
    EXPECT_EQ(Write(6, "10o"), Hex("8A 00 00 90 00 00 80 00 0A 81 00 00 90 00 7F 90 00 7F 90 00 56 80 00 00 87 00 00"));
}

TEST_F(MoveWriters, ExpRoundTripThroughOurDecoder) {
    writertest::SetColours(2);
    SetList({{0, 0, 1, 1},     {-600, 300, 1, 1}, {-580, 310, 1, 4}, {-580, 310, 1, 5}, {900, -1200, 1, 0},
             {900, -1200, 1, 2}, {900, -1200, 1, 3}, {950, -1150, 2, 1}, {2000, 4000, 2, 0}, {0, 0, 2, 1}});
    const std::string file = Write(2, "exp");
    writertest::ExpectMovesReproduceTheList(writertest::DecodeTwoByteMoves(file, writertest::ExpJump));
}

TEST_F(MoveWriters, FailuresLeaveThePreviousFileAndNoCompanions) {
    for (const auto& [code, ext] : {std::pair{2, "exp"}, std::pair{4, "ksm"}, std::pair{6, "10o"}}) {
        SCOPED_TRACE(ext);
        const std::string sub = dir + "/" + ext;
        std::filesystem::create_directory(sub);
        Settings.ExportFile = sub + "/Name." + ext;
        WriteAll(Settings.ExportFile, "previous");
        SetList({{0, 0, 1, 1}, {20, 0, 1, 0}, {0, 0, 1, 1}});
        Export.ProgressTickHook = [](int16_t, const std::string&) { throw std::runtime_error("disk full"); };
        EXPECT_FALSE(ExportMachineFile(static_cast<int16_t>(code), 0, Settings.ExportFile));
        EXPECT_EQ(Export.WriterStage, 3);
        EXPECT_EQ(ReadAll(Settings.ExportFile), "previous");
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(sub)) files += entry.is_regular_file();
        EXPECT_EQ(files, 1);
        Export.ProgressTickHook = nullptr;

        Settings.ExportFile = dir + "/missing/Name." + ext;
        EXPECT_FALSE(ExportMachineFile(static_cast<int16_t>(code), 0, Settings.ExportFile));
        EXPECT_EQ(Export.WriterStage, 2);
    }
}
