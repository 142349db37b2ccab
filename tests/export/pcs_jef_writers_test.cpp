#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_support.h"
#include "engine/design_model.h"
#include "export/jef_writer.h"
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
    Export.PatternHeight = 100;  // tenths; the list's y runs downwards, PCS's upwards
    // x 10 gives 768, -1 gives 0, -5 gives -256; y mirrored about the height.
    SetList({{0, 0, 1, 1}, {10, 0, 1, 0}, {-1, 40, 1, 0}, {-5, 200, 1, 1}});
    const std::string f = Write(5, "pcs");
    ASSERT_EQ(f.size(), 70u + 9u * 5u + 14u);
    EXPECT_EQ(f.substr(0, 8), Hex("32 03 10 00 11 22 33 00"));
    EXPECT_EQ(f.substr(8, 60), std::string(60, '\0'));
    EXPECT_EQ(f.substr(68, 2), Hex("04 00"));
    EXPECT_EQ(f.substr(70, 9), Hex("00 00 00 00 00 00 00 00 03"));
    EXPECT_EQ(f.substr(79, 9), Long(0) + Long(256 * 30) + Hex("04"));  // 100 * 0.3
    EXPECT_EQ(f.substr(88, 9), Hex("00 03 00 00") + Long(256 * 30) + Hex("00"));
    EXPECT_EQ(f.substr(97, 9), Long(0) + Long(256 * 18) + Hex("00"));    // (100 - 40) * 0.3
    EXPECT_EQ(f.substr(106, 9), Hex("00 FF FF FF") + Long(-256 * 30) + Hex("04"));
    EXPECT_EQ(f.substr(115), std::string(14, '\0'));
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
    testsupport::WriteAll(Export.ExportFile, "previous");
    SetList(std::vector<MachineStitch>(65536, MachineStitch{0, 0, 1, 0}));
    EXPECT_FALSE(ExportMachineFile(5, 0));
    EXPECT_EQ(ReadAll(Export.ExportFile), "previous");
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
    // Colour 2 opens with a jump: 80 01 80 02 dx dy. Screen down is south.
    SetList({{0, 0, 1, 1}, {20, 40, 1, 0}, {-60, 40, 1, 0}, {-60, -100, 2, 1}, {0, 0, 2, 1}});
    const std::string f = Write(7, "jef");
    const size_t data = 116 + 8 + 4 * 2;
    ASSERT_GT(f.size(), data);
    EXPECT_EQ(LongAt(f, 0), static_cast<int32_t>(data));
    EXPECT_EQ(LongAt(f, 4), 10);
    EXPECT_EQ(f.substr(8, 16), std::string(16, '\0'));
    EXPECT_EQ(LongAt(f, 24), 2);
    EXPECT_EQ(LongAt(f, 32), -1);
    // Left 30, top 50 (the jump up to -100 units), right 10, bottom 20 tenths.
    EXPECT_EQ(f.substr(36, 16), Long(30) + Long(50) + Long(10) + Long(20));
    EXPECT_EQ(f.substr(52, 64), std::string(64, '\xFF'));
    EXPECT_EQ(f.substr(116, 16), Long(10) + Long(1) + Long(13) + Long(13));
    const std::string stitches = Hex("80 02 00 00 0A EC D8 00 80 01 80 02 00 46 80 02 1E CE 80 10");
    EXPECT_EQ(f.substr(data), stitches);
    EXPECT_EQ(LongAt(f, 28), 10);  // nine units of moves and codes, and the end
    EXPECT_FALSE(std::filesystem::exists(dir + "/Name.edr"));
}

TEST_F(PcsJef, JefRoundTripThroughOurDecoderAndRepeatability) {
    writertest::SetColours(3);
    SetList({{0, 0, 1, 1},       {-600, 300, 1, 1}, {-597, 300, 1, 4}, {-600, 300, 1, 5}, {900, -1200, 1, 0},
             {900, -1200, 1, 2}, {900, -1200, 1, 3}, {950, -1150, 2, 1}, {2000, 4000, 2, 0},
             {2000, 4000, 3, 0}, {0, 0, 3, 1}});
    const std::string f = Write(7, "jef");
    const auto data = static_cast<size_t>(LongAt(f, 0));
    const auto moves = writertest::DecodeTwoByteMoves(f.substr(data), false);
    writertest::ExpectMovesReproduceTheList(moves);
    EXPECT_EQ(f.substr(f.size() - 2), Hex("80 10"));

    // The same design again, with a DST export between, gives the same file.
    EXPECT_TRUE(ExportMachineFile(1, 0));
    Export.CurrentColour = 3;
    EXPECT_EQ(Write(7, "jef"), f);
}
