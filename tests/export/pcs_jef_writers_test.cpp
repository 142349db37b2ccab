#include <gtest/gtest.h>

#include <filesystem>

#include "services/settings_file.h"
#include "common/test_support.h"
#include "engine/design_model.h"
#include "export/jef_writer.h"
#include "export/export_dispatch.h"
#include "export/machine_stitches.h"
#include "export/pcs_writer.h"
#include "services/app_globals.h"
#include "services/byte_files.h"
#include "services/file_fields.h"
#include "writer_test_support.h"

using testsupport::ReadAll;
using writertest::Hex;
using writertest::SetList;

namespace {
int32_t LongAt(const std::string& f, size_t at) {
    InputFile in = InputFile::FromBytes(f);
    in.Seek(static_cast<int64_t>(at));
    return in.ReadInt32();
}

class PcsJef : public writertest::WriterTest {};

std::string Long(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
}  // namespace

TEST_F(PcsJef, PcsOneColourHeaderAndRecords) {
    Export.ColourTable[1].RGB[1] = 0x00332211;
    Export.PatternHeight = 100;  // does not enter: y is placed about the origin as x is
    // x 10 gives 768, -1 gives 0, -5 gives -256; y mirrored about the origin
    // (the list's y runs downwards, PCS's upwards), in the same 1/6 mm.
    SetList({{0, 0, 1, 1}, {10, 0, 1, 0}, {-1, 40, 1, 0}, {-5, 200, 1, 1}, {0, -11, 1, 1}});
    const std::string f = Write(5, "pcs");
    ASSERT_EQ(f.size(), 70u + 9u * 6u + 14u);
    EXPECT_EQ(f.substr(0, 8), Hex("32 03 10 00 11 22 33 00"));
    EXPECT_EQ(f.substr(8, 60), std::string(60, '\0'));
    EXPECT_EQ(f.substr(68, 2), Hex("05 00"));
    EXPECT_EQ(f.substr(70, 9), Hex("00 00 00 00 00 00 00 00 03"));
    EXPECT_EQ(f.substr(79, 9), Long(0) + Long(0) + Hex("04"));
    EXPECT_EQ(f.substr(88, 9), Hex("00 03 00 00") + Long(0) + Hex("00"));
    EXPECT_EQ(f.substr(97, 9), Long(0) + Hex("00 F4 FF FF") + Hex("00"));           // -40 * 0.3 = -12
    EXPECT_EQ(f.substr(106, 9), Hex("00 FF FF FF") + Long(-256 * 60) + Hex("04"));  // -200 * 0.3
    EXPECT_EQ(f.substr(115, 9), Long(0) + Long(256 * 3) + Hex("04"));               // 3.3 + 0.5 rounds down to 3
    EXPECT_EQ(f.substr(124), std::string(14, '\0'));
    EXPECT_FALSE(std::filesystem::exists(dir + "/Name.txt"));
}

TEST_F(PcsJef, PcsColourRecordsAndTheCountField) {
    writertest::SetColours(2);
    std::vector<MachineStitch> list(40000, MachineStitch{0, 0, 1, 0});
    list.back().Colour = 2;
    SetList(list);
    const std::string f = Write(5, "pcs");
    EXPECT_EQ(f.substr(68, 2), Hex("40 9C"));
    EXPECT_EQ(f.size(), 70u + 9u * 40002u + 14u);
    EXPECT_EQ(f.substr(70 + 9 * 40000, 9), Long(1) + Long(0) + Hex("03"));

    // More records than the count field holds: no file, the previous one kept.
    testsupport::WriteAll(Settings.ExportFile, "previous");
    SetList(std::vector<MachineStitch>(65536, MachineStitch{0, 0, 1, 0}));
    EXPECT_FALSE(ExportMachineFile(5, 0, Settings.ExportFile));
    EXPECT_EQ(ReadAll(Settings.ExportFile), "previous");
}

TEST_F(PcsJef, PcsBeyondSixteenColoursSharesTheSlots) {
    // 20 colour entries alternating between three threads: the slots hold the
    // three threads and every colour record names one of them.
    const int32_t threads[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    Export.PatternColourCount = 20;
    Export.ColourTable.Redim(0, 20);
    std::vector<MachineStitch> list;
    for (int i = 1; i <= 20; ++i) {
        Export.ColourTable[i].RGB[1] = threads[(i - 1) % 3];
        list.push_back({0, 0, static_cast<uint8_t>(i), 0});
    }
    SetList(list);
    const std::string f = Write(5, "pcs");
    EXPECT_EQ(f.substr(4, 12), Long(0x0000FF) + Long(0x00FF00) + Long(0xFF0000));
    EXPECT_EQ(f.substr(16, 52), std::string(52, '\0'));
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(LongAt(f, 70 + 18 * (i - 1)), (i - 1) % 3) << "colour " << i;

    // Seventeen distinct threads: the seventeenth takes the nearest slot.
    Export.PatternColourCount = 17;
    Export.ColourTable.Redim(0, 17);
    list.clear();
    for (int i = 1; i <= 17; ++i) {
        Export.ColourTable[i].RGB[1] = i * 12;
        list.push_back({0, 0, static_cast<uint8_t>(i), 0});
    }
    Export.ColourTable[17].RGB[1] = 13;  // nearest to the first thread, 12
    SetList(list);
    Export.CurrentColour = 17;
    Export.ColourMap.Redim(0, 17);
    for (int i = 0; i <= 17; ++i) Export.ColourMap[i] = static_cast<int16_t>(i);
    const PcsSlots slots = AssignPcsSlots();
    EXPECT_EQ(slots.SlotOf[16], 15);
    EXPECT_EQ(slots.SlotOf[17], 0);
}

TEST_F(PcsJef, JanomeThreadMatching) {
    BuildJanomeThreadTable();
    EXPECT_EQ(JefWriter.JanomeThreads.Upper(), 78);
    EXPECT_EQ(NearestJanomeThread(0x0000FF), 10);        // pure red
    EXPECT_EQ(NearestJanomeThread(0x7E00C3), 39);        // Peony Purple exactly
    EXPECT_EQ(NearestJanomeThread(0x815ABE3 & 0xFFFFFF), NearestJanomeThread(0x15ABE3));
    EXPECT_EQ(NearestJanomeThread(0x000000), 1);
    EXPECT_EQ(NearestJanomeThread(0xF0F0F0), 2);
}

TEST_F(PcsJef, JefHeaderAndStitchData) {
    writertest::SetColours(2);
    Export.ColourTable[1].RGB[1] = 0x0000FF;  // red: thread 10
    Export.ColourTable[2].RGB[1] = 0x000000;  // black: thread 1
    // Colour 2 opens with a jump: 80 01 00 00 80 02 dx dy. Screen down is south.
    SetList({{0, 0, 1, 1}, {20, 40, 1, 0}, {-60, 40, 1, 0}, {-60, -100, 2, 1}, {0, 0, 2, 1}});
    const std::string f = Write(7, "jef");
    const size_t data = 116 + 8 + 4 * 2;
    ASSERT_GT(f.size(), data);
    EXPECT_EQ(LongAt(f, 0), static_cast<int32_t>(data));
    EXPECT_EQ(LongAt(f, 4), 10);
    EXPECT_EQ(f.substr(8, 16), std::string(16, '\0'));
    EXPECT_EQ(LongAt(f, 24), 2);
    EXPECT_EQ(LongAt(f, 32), 1);  // the 50 x 50 mm hoop holds it
    // Left 30, top 50 (the jump up to -100 units), right 10, bottom 20 tenths.
    EXPECT_EQ(f.substr(36, 16), Long(30) + Long(50) + Long(10) + Long(20));
    // The distances to the edges of the 110 x 110, 50 x 50, 140 x 200 and 126 x 110 mm hoops.
    EXPECT_EQ(f.substr(52, 64), Long(520) + Long(500) + Long(540) + Long(530) + Long(220) + Long(200) + Long(240) +
                                    Long(230) + Long(670) + Long(950) + Long(690) + Long(980) + Long(600) + Long(500) +
                                    Long(620) + Long(530));
    EXPECT_EQ(f.substr(116, 16), Long(10) + Long(1) + Long(13) + Long(13));
    const std::string stitches = Hex("80 02 00 00 0A EC D8 00 80 01 00 00 80 02 00 46 80 02 1E CE 80 10");
    EXPECT_EQ(f.substr(data), stitches);
    EXPECT_EQ(LongAt(f, 28), 11);  // two-byte units: the colour change counts 2, the end 1
    EXPECT_FALSE(std::filesystem::exists(dir + "/Name.edr"));
}

TEST_F(PcsJef, JefHoopIsTheSmallestThatHoldsTheDesign) {
    const struct {
        JefExtents design;  // left, top, right, bottom in tenths
        int32_t hoop;
        bool fits[4];  // 110 x 110, 50 x 50, 140 x 200, 126 x 110
    } cases[] = {
        {{250, 250, 250, 250}, 1, {true, true, true, true}},
        {{251, 10, 10, 10}, 0, {true, false, true, true}},
        {{600, 100, 630, 550}, 3, {false, false, true, true}},
        {{10, 551, 10, 10}, 2, {false, false, true, false}},
        {{701, 10, 10, 10}, 4, {false, false, false, false}},
        {{2000, 2000, 2000, 2000}, 4, {false, false, false, false}},  // nothing holds it: the largest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hoop);
        EXPECT_EQ(JefHoopCode(c.design), c.hoop);
        const auto edges = JefHoopEdges(c.design);
        for (int k = 0; k < 4; ++k) {
            if (!c.fits[k]) {
                for (int j = 0; j < 4; ++j) EXPECT_EQ(edges[4 * k + j], -1) << k;
                continue;
            }
            for (int j = 0; j < 4; ++j) EXPECT_GE(edges[4 * k + j], 0) << k;
        }
    }
    const auto edges = JefHoopEdges({600, 100, 630, 550});
    EXPECT_EQ(edges[12], 30);  // 126 x 110 mm: 630 - 600 on the left
    EXPECT_EQ(edges[13], 450);
    EXPECT_EQ(edges[14], 0);   // touching the edge still fits
    EXPECT_EQ(edges[15], 0);
}

TEST_F(PcsJef, JefRoundTripThroughOurDecoderAndRepeatability) {
    writertest::SetColours(3);
    SetList({{0, 0, 1, 1},       {-600, 300, 1, 1}, {-597, 300, 1, 4}, {-600, 300, 1, 5}, {900, -1200, 1, 0},
             {900, -1200, 1, 2}, {900, -1200, 1, 3}, {950, -1150, 2, 1}, {2000, 4000, 2, 0},
             {2000, 4000, 3, 0}, {0, 0, 3, 1}});
    const std::string f = Write(7, "jef");
    const auto data = static_cast<size_t>(LongAt(f, 0));
    const auto moves = writertest::DecodeTwoByteMoves(f.substr(data), writertest::JefJump);
    writertest::ExpectMovesReproduceTheList(moves);
    EXPECT_EQ(f.substr(f.size() - 2), Hex("80 10"));

    // The same design again, with a DST export between, gives the same file.
    EXPECT_TRUE(ExportMachineFile(1, 0, Settings.ExportFile));
    Export.CurrentColour = 3;
    EXPECT_EQ(Write(7, "jef"), f);
}
