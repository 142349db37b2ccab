/*
 * Pins down the exact bytes of a DST export. A test loads a hand-made machine stitch list into the
 * global Export, runs ExportMachineFile with format 1, and compares the file on disk with literal
 * bytes, or reads it back through DecodeDst. List positions are in half tenths of a millimetre
 * with y growing downwards, while file moves are in tenths with y growing northwards, so expected
 * values are halved and y changes sign. The tests share the globals Export, Engine and FileFields,
 * which the fixture resets, and the list must be in place before the export call.
 */
#include "export/dst_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "dst_decoder.h"
#include "engine/design_model.h"
#include "export/export_dispatch.h"
#include "export/machine_stitches.h"
#include "hand_lists.h"
#include "services/app_globals.h"
#include "services/file_fields.h"
#include "services/settings_file.h"
#include "common/test_support.h"

using testsupport::MakeTempDir;
using testsupport::ReadAll;
using testsupport::WriteAll;

using handlists::Add;

namespace {
// Turns blank-separated hex pairs into raw bytes. Appending char by char keeps zero bytes, which a
// plain string literal would end at.
std::string Hex(const std::string& text) {
    std::istringstream in(text);
    std::string out, byte;
    while (in >> byte) out += static_cast<char>(std::stoi(byte, nullptr, 16));
    return out;
}

// Splits a 24-bit code into file order, high byte first: 0x050507 becomes 05 05 07. The jump and
// colour bits therefore sit in the code's low byte.
std::string Bytes3(int32_t code) {
    return {static_cast<char>((code >> 16) & 0xFF), static_cast<char>((code >> 8) & 0xFF),
            static_cast<char>(code & 0xFF)};
}

// mx and my: how far the design reaches west and south of the origin.
std::string Header(int st, int co, int px, int mx, int py, int my) {
    // Right-aligns v in w characters. The text of v must fit, because the pad count is unsigned
    // and would wrap round instead of going negative.
    auto f = [](int v, int w) {
        std::string s = std::to_string(v);
        return std::string(w - s.size(), ' ') + s;
    };
    std::string h = "LA:" + std::string(16, ' ') + "\r";
    h += "ST:" + f(st, 7) + "\r" + "CO:" + f(co, 3) + "\r";
    h += "+X:" + f(px, 5) + "\r" + "-X:" + f(mx, 5) + "\r" + "+Y:" + f(py, 5) + "\r" + "-Y:" + f(my, 5) + "\r";
    // The fields take 125 bytes up to and including the 1A; blanks then fill the header to 512,
    // where the first record starts.
    h += "AX:+    0\rAY:+    0\rMX:+    0\rMY:+    0\rPD:******\r\x1A";
    EXPECT_EQ(h.size(), 125u);
    return h + std::string(512 - h.size(), ' ');
}

// Fills the list from slot 1, as the list is 1-based, and sets the count to match. The record
// fields are X, Y, colour and flag, where flag 1 is a jump and 0 a stitch.
void SetList(const std::vector<MachineStitch>& recs) {
    Export.MachineStitches.Redim(0, static_cast<int>(recs.size()));
    for (size_t i = 0; i < recs.size(); ++i) Export.MachineStitches[static_cast<int>(i) + 1] = recs[i];
    Export.MachineStitchCount = static_cast<int32_t>(recs.size());
}

class DstWriter : public ::testing::Test {
protected:
    void SetUp() override {
        Export = {};
        Engine = {};
        FileFields = {};
        dir = MakeTempDir();
        App.FlossFolder = dir + "/Floss";  // no thread-code map
        Settings.ExportFile = dir + "/Name.dst";
        // One colour slot is enough for most lists here; a test that uses higher colour numbers
        // enlarges the count and the table itself.
        Export.PatternColourCount = 1;
        Export.ColourTable.Redim(0, 1);
        Export.ColourTable[1].RGB[1] = 0x804D5A;
    }
    // The progress hook is part of Export, so this reset also removes a hook whose test stopped
    // early.
    void TearDown() override {
        Export = {};
        Engine = {};
    }
    std::string dir;
};
}  // namespace

TEST_F(DstWriter, CodeTableGivesTheStandardPatterns) {
    BuildDstCodeTable();
    // The leading :: reaches the writer's global state; inside a test body the plain name means
    // the fixture class.
    const auto& c = ::DstWriter.DstCodes;
    // A record adds or subtracts 1, 3, 9, 27 and 81 once per axis, so 121 tenths is the longest
    // single move.
    EXPECT_EQ(c.Lower(), -121);
    EXPECT_EQ(c.Upper(), 121);
    EXPECT_EQ(Bytes3(c[1].XBits), Hex("01 00 03"));
    EXPECT_EQ(Bytes3(c[1].YBits), Hex("80 00 03"));
    EXPECT_EQ(Bytes3(c[-1].XBits), Hex("02 00 03"));
    EXPECT_EQ(Bytes3(c[-1].YBits), Hex("40 00 03"));
    EXPECT_EQ(Bytes3(c[0].XBits), Hex("00 00 03"));
    EXPECT_EQ(Bytes3(c[0].YBits), Hex("00 00 03"));
    EXPECT_EQ(Bytes3(c[121].XBits), Hex("05 05 07"));
    EXPECT_EQ(Bytes3(c[121].YBits), Hex("A0 A0 23"));
    // The x and y codes use separate bits and can be joined with OR: 5 = 9 - 3 - 1 gives 06 02, -2
    // = 1 - 3 gives 80 40, together 86 42. The low 03 is common to both.
    EXPECT_EQ(Bytes3(c[5].XBits | c[-2].YBits), Hex("86 42 03"));
    EXPECT_EQ(Bytes3(c[5].XBits | c[-2].YBits | 0x80), Hex("86 42 83"));
    // Every value decodes back to itself on both axes.
    for (int v = -121; v <= 121; ++v) {
        // DecodeDst skips 512 bytes before the first record, so blanks stand in for the header.
        // Opposite signs on the two axes would expose swapped or mirrored bits.
        const std::string rec = std::string(512, ' ') + Bytes3(c[v].XBits | c[-v].YBits);
        const auto decoded = dsttest::DecodeDst(rec);
        ASSERT_EQ(decoded.records.size(), 1u);
        EXPECT_EQ(decoded.records[0].dx, v);
        EXPECT_EQ(decoded.records[0].dy, -v);
    }
}

TEST_F(DstWriter, EmptyOneSlotDesignIs522Bytes) {
    SetList({{0, 0, 1, 1}, {0, 0, 1, 1}});
    ASSERT_TRUE(ExportMachineFile(1, 0, Settings.ExportFile));
    const std::string file = ReadAll(Settings.ExportFile);
    // 512 header bytes, two records of three bytes, and the four closing bytes, which ST does not
    // count.
    ASSERT_EQ(file.size(), 522u);
    EXPECT_EQ(file.substr(0, 512), Header(2, 0, 0, 0, 0, 0));
    EXPECT_EQ(file.substr(512), Hex("00 00 83 00 00 83 00 00 F3 1A"));
    EXPECT_EQ(Export.WriterStage, 0);
}

TEST_F(DstWriter, WorkedExampleWithYTowardsTheNorth) {
    // One colour: a jump to (100, 40), stitches at (110, 40) and (300, 40) in
    // tenths, below the origin on screen, framed by origin jumps.
    handlists::AddWorkedExample();
    ASSERT_TRUE(ExportMachineFile(1, 0, Settings.ExportFile));

    // Three pairs of +1 and -1 in x, so the lock block ends where it began. The trim pair below,
    // (13, -1) and (-13, 1), cancels out as well.
    const std::string lock = Hex("01 00 03 02 00 03 01 00 03 02 00 03 01 00 03 02 00 03");
    const std::string trim = Hex("45 01 83 8A 02 83");
    const std::string records = Hex("00 00 83") + Hex("59 54 87") + trim + lock + Hex("05 00 03") + lock +
                                Hex("05 05 07 08 02 07") + trim + lock + Hex("9A 6A 8B 9A 6A 8B 62 06 8B");
    ASSERT_EQ(records.size(), 90u);
    const std::string file = ReadAll(Settings.ExportFile);
    ASSERT_EQ(file.size(), 512u + 90u + 4u);
    EXPECT_EQ(file.substr(512, 90), records);
    EXPECT_EQ(file.substr(602), Hex("00 00 F3 1A"));
    // The design lies below the origin: nothing north of it, 40 tenths south.
    EXPECT_EQ(file.substr(0, 512), Header(30, 0, 301, 0, 0, 40));
}

TEST_F(DstWriter, ScreenUpIsNorthAndScreenDownIsSouth) {
    // Up 10 tenths on screen (y -20 units), down again, then a long jump up-left.
    SetList({{0, 0, 1, 1}, {0, -20, 1, 1}, {0, 0, 1, 0}, {-500, -200, 1, 1}});
    ASSERT_TRUE(ExportMachineFile(1, 0, Settings.ExportFile));
    const std::string file = ReadAll(Settings.ExportFile);
    // A0 is +1 and +9 in y, so the 20 units up become a jump of 10 tenths north; 50 is the same
    // distance back south, as a stitch.
    EXPECT_EQ(file.substr(512, 9), Hex("00 00 83 A0 00 83 50 00 03"));
    const auto decoded = dsttest::DecodeDst(file);
    int x = 0, y = 0;
    for (const auto& r : decoded.records) {
        x += r.dx;
        y += r.dy;
    }
    EXPECT_EQ(x, -250);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(dsttest::HeaderField(decoded.header, "+X:"), "    0");
    EXPECT_EQ(dsttest::HeaderField(decoded.header, "-X:"), "  250");  // a magnitude: +X plus -X is the width
    EXPECT_EQ(dsttest::HeaderField(decoded.header, "+Y:"), "  100");
    EXPECT_EQ(dsttest::HeaderField(decoded.header, "-Y:"), "    0");
}

TEST_F(DstWriter, ColourChangesAndLongMovesAreCounted) {
    // Colour 2 starts with a jump: 00 00 C3, then the jump's own record.
    SetList({{0, 0, 1, 1}, {600, 200, 1, 0}, {600, 200, 2, 1}, {600, 200, 2, 0}});
    Export.PatternColourCount = 2;
    Export.ColourTable.Redim(0, 2);
    ASSERT_TRUE(ExportMachineFile(1, 0, Settings.ExportFile));
    const std::string file = ReadAll(Settings.ExportFile);
    // (300, 100) down-right: three stitch pieces (121, -40), (121, -41), (58, -19).
    BuildDstCodeTable();
    const auto& c = ::DstWriter.DstCodes;
    // The pieces end on rounded points of the straight line: y reaches 40, 81 and then 100, which
    // makes the steps 40, 41 and 19 and leaves no rounding error at the end.
    const std::string expected = Hex("00 00 83") + Bytes3(c[121].XBits | c[-40].YBits) +
                                 Bytes3(c[121].XBits | c[-41].YBits) + Bytes3(c[58].XBits | c[-19].YBits) +
                                 Hex("00 00 C3 00 00 83 00 00 03 00 00 F3 1A");
    EXPECT_EQ(file.substr(512), expected);
    const auto decoded = dsttest::DecodeDst(file);
    // One jump, three pieces, the change record, the second jump and the last stitch make 7: split
    // moves and colour changes count towards ST.
    EXPECT_EQ(dsttest::HeaderField(decoded.header, "ST:"), "      7");
    EXPECT_EQ(dsttest::HeaderField(decoded.header, "CO:"), "  1");
    EXPECT_EQ(dsttest::HeaderField(decoded.header, "+X:"), "  300");
    EXPECT_EQ(dsttest::HeaderField(decoded.header, "-Y:"), "  100");
}

TEST_F(DstWriter, FailedOpenLeavesNoFile) {
    Settings.ExportFile = dir + "/missing/Name.dst";
    SetList({{0, 0, 1, 1}, {0, 0, 1, 1}});
    EXPECT_FALSE(ExportMachineFile(1, 0, Settings.ExportFile));
    // The stage keeps the point of failure, 2 for the open and 3 for the writing below; a
    // successful export leaves 0.
    EXPECT_EQ(Export.WriterStage, 2);
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST_F(DstWriter, FailureWhileWritingKeepsThePreviousFile) {
    WriteAll(Settings.ExportFile, "previous export");
    SetList({{0, 0, 1, 1}, {20, 0, 1, 0}, {0, 0, 1, 1}});
    Export.ProgressTickHook = [](int16_t, const std::string&) {
        // Throws at the second of three list records, when the output is already begun. The export
        // must turn the exception into a false result.
        if (Export.StitchIndex == 2) throw std::runtime_error("disk full");
    };
    EXPECT_FALSE(ExportMachineFile(1, 0, Settings.ExportFile));
    EXPECT_EQ(Export.WriterStage, 3);
    EXPECT_EQ(ReadAll(Settings.ExportFile), "previous export");
    // Nothing else was left beside it: no temporary, no companion files.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);

    // A complete write replaces the old file.
    Export.ProgressTickHook = nullptr;
    EXPECT_TRUE(ExportMachineFile(1, 0, Settings.ExportFile));
    EXPECT_EQ(ReadAll(Settings.ExportFile).size(), 512u + 9u + 4u);
}

TEST_F(DstWriter, TargetThatCannotBeReplacedFails) {
    Settings.ExportFile = dir + "/Folder.dst";
    // A directory already holds the target name, so the finished file cannot take its place.
    std::filesystem::create_directory(Settings.ExportFile);
    SetList({{0, 0, 1, 1}, {0, 0, 1, 1}});
    EXPECT_FALSE(ExportMachineFile(1, 0, Settings.ExportFile));
    EXPECT_TRUE(std::filesystem::is_directory(Settings.ExportFile));
}

TEST_F(DstWriter, ProgressTickAfterEveryRecord) {
    // Static so that the captureless hook can reach it, and reset by hand because it outlives a
    // repeated run of the test.
    static int ticks;
    ticks = 0;
    Export.ProgressTickHook = [](int16_t kind, const std::string& text) {
        EXPECT_EQ(kind, 90);
        EXPECT_EQ(text, "");
        ++ticks;
    };
    SetList({{0, 0, 1, 1}, {600, 0, 1, 0}, {0, 0, 1, 1}});
    ASSERT_TRUE(ExportMachineFile(1, 0, Settings.ExportFile));
    // Ticks follow list records, not file records: both 300-tenth moves split into three pieces,
    // so the file has seven records for these three ticks.
    EXPECT_EQ(ticks, 3);
}

TEST_F(DstWriter, ColourChangesFollowTheFirstRecordsColour) {
    struct Case {
        std::vector<MachineStitch> list;
        std::string records;
    };
    const Case cases[] = {
        // Record 1 never changes colour, whatever its number.
        {{{0, 0, 3, 1}, {0, 0, 3, 1}}, "00 00 83 00 00 83"},
        // A first colour without stitches: the origin jump, then the change.
        {{{0, 0, 1, 1}, {0, 0, 2, 1}, {2, 0, 2, 0}}, "00 00 83 00 00 C3 00 00 83 01 00 03"},
        // A last colour without stitches: its final origin jump follows a change.
        {{{0, 0, 1, 1}, {2, 0, 1, 0}, {0, 0, 2, 1}}, "00 00 83 01 00 03 00 00 C3 02 00 83"},
    };
    Export.PatternColourCount = 3;
    Export.ColourTable.Redim(0, 3);
    for (const Case& c : cases) {
        SetList(c.list);
        ASSERT_TRUE(ExportMachineFile(1, 0, Settings.ExportFile));
        const std::string file = ReadAll(Settings.ExportFile);
        // 516 is the 512-byte header plus the four closing bytes, which leaves just the records.
        // The expected text doubles as the failure message to identify the case.
        EXPECT_EQ(file.substr(512, file.size() - 516), Hex(c.records)) << c.records;
    }
}
