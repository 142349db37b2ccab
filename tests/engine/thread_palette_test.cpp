/*
 * Checks the thread palette lookups and the hand-off that turns the design in Engine into the
 * stitch list, colour table and pattern values in Export. Tests fill the globals through
 * SetStitches and SetSequence, call ExportHandOff, then read Export back. Its argument selects the
 * route: true follows Settings.ExportFormat, false makes the pattern file. Format 8 with true
 * leaves the finished list in memory without running a writer, so tests that look at single points
 * use it. The fixture resets the globals around each test.
 */
#include "engine/thread_palette.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/test_support.h"
#include "services/app_globals.h"

#include "engine/design_model.h"
#include "export/export_formats.h"
#include "export/machine_stitches.h"
#include "services/settings_file.h"

namespace {
class ThreadPalette : public ::testing::Test {
protected:
    void SetUp() override {
        Engine = {};
    Settings = {};
        Export = {};
        Settings.ExportFormat = 1;
        // Must follow the reset of Engine, because the default palette and colour sequence it
        // fills in live there and would be wiped.
        InitThreadPalette();
        Engine.LetterHeight = 1.0f;
    }
    void TearDown() override {
        Engine = {};
    Settings = {};
        Export = {};
        Settings.ExportFormat = 1;
    }
};

// The lists count from 1, so stitch i of the vector goes to record i + 1 and record 0 keeps its
// default value.
void SetStitches(const std::vector<DesignStitch>& stitches) {
    Engine.Stitches.Redim(0, static_cast<int>(stitches.size()));
    for (size_t i = 0; i < stitches.size(); ++i) Engine.Stitches[static_cast<int>(i) + 1] = stitches[i];
}

// Entry 0 holds the number of colours and the slots follow it: {5, 3} is stored as 2, 5, 3. An
// empty vector leaves a lone 0.
void SetSequence(const std::vector<int16_t>& slots) {
    Engine.ColourSequence.Redim(0, static_cast<int>(slots.size()));
    Engine.ColourSequence[0] = static_cast<int16_t>(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) Engine.ColourSequence[static_cast<int>(i) + 1] = slots[i];
}

// The points handed over (flags 0 and 1), in list order, as (x, y, colour, flag).
std::vector<MachineStitch> HandedPoints() {
    // Records with a higher flag are dropped, so a test can compare the design's own points and
    // the framing jumps whatever else stands between them.
    std::vector<MachineStitch> out;
    for (int i = 1; i <= Export.MachineStitchCount; ++i)
        if (Export.MachineStitches[i].Flag <= 1) out.push_back(Export.MachineStitches[i]);
    return out;
}
}  // namespace

TEST_F(ThreadPalette, DefaultThreadsAndSequence) {
    EXPECT_EQ(Engine.ThreadPalette.Upper(), 7);
    EXPECT_EQ(Engine.ColourSequence[0], 7);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(Engine.ColourSequence[i], i);
    EXPECT_EQ(ThreadLabel(1, false), " Brother Polyester 007 Prussian Blue ");
    EXPECT_EQ(ThreadRGB(2, false), 0x404DC4);
    EXPECT_EQ(ThreadCode(7, false), "323");
    EXPECT_EQ(ThreadName(6, false), "Blue lt");
    EXPECT_EQ(ThreadBrandCode(4, false), "BRP");
    EXPECT_EQ(ThreadBrand(5, false), "Brother Polyester");
    EXPECT_EQ(ThreadRGB(6.4, false), 0xE0E0B9);  // the slot is rounded
}

// With true the number is a position in the colour sequence, with false it is a palette slot.
// Under {5, 3}, position 1 leads to slot 5, Magenta, while slot 1 itself stays Prussian Blue.
TEST_F(ThreadPalette, MappedAccessorsGoThroughTheSequence) {
    SetSequence({5, 3});
    EXPECT_EQ(ThreadName(1, true), "Magenta");
    EXPECT_EQ(ThreadName(2, true), "Emerald Green");
    EXPECT_EQ(ThreadName(1, false), "Prussian Blue");
}

TEST_F(ThreadPalette, EntryZeroAndEntriesOutsideArEmpty) {
    EXPECT_EQ(ThreadName(0, false), "");
    EXPECT_EQ(ThreadRGB(0, false), 0);
    // The label is blank, brand, blank, code, blank, name, blank. With three empty parts the four
    // blanks remain.
    EXPECT_EQ(ThreadLabel(0, false), "    ");
    EXPECT_EQ(ThreadRGB(8, false), 0);
    EXPECT_EQ(ThreadRGB(-1, false), 0);
    EXPECT_EQ(ThreadName(9, true), "");  // no such colour entry
}

TEST_F(ThreadPalette, FormatIndexesMapToWriterCodes) {
    const int codes[] = {0, 1, 2, 4, 5, 6, 7, 50, 0};
    for (int16_t f = 0; f <= 8; ++f) {
        const ExportFormatRow* row = ExportFormatOf(f);
        // A missing row and a row with writer code 0 count alike here: neither has a writer.
        EXPECT_EQ(row ? row->WriterCode : 0, codes[f]) << f;
    }
}

TEST_F(ThreadPalette, HandOffFillsTheColourTableAndPatternValues) {
    SetSequence({2, 7});
    Engine.DesignAuthor = "Ann";
    Engine.DesignCopyright = "(c) Ann";
    Engine.DesignComments = "gift";
    Engine.ThumbWidth = 301;
    Engine.ThumbHeight = 40;
    Settings.ExportFormat = 8;  // pattern file: nothing is written
    ASSERT_TRUE(ExportHandOff(true));

    EXPECT_EQ(Export.PatternColourCount, 2);
    ASSERT_EQ(Export.ColourTable.Upper(), 2);
    EXPECT_EQ(Export.ColourTable[0], ThreadColourRecord{});
    // Table entries follow the sequence, not the palette: entry 1 describes slot 2 and entry 2
    // describes slot 7.
    const ThreadColourRecord& c1 = Export.ColourTable[1];
    EXPECT_EQ(c1.Code[1], "800");
    EXPECT_EQ(c1.RGB[1], 0x404DC4);
    EXPECT_EQ(c1.RGB[2], 0);  // machine formats leave the second thread alone
    EXPECT_EQ(c1.ColourName[1], "Red");
    EXPECT_EQ(c1.BrandName[1], "Brother Polyester");
    EXPECT_EQ(c1.BrandCode[1], "BRP");
    EXPECT_EQ(c1.SymbolFont, "Arial");
    // The symbol code is 32 plus the entry number, so entry 1 has 33, entry 2 has 34 and entry 7
    // has 39.
    EXPECT_EQ(c1.SymbolCode[1], 33);
    EXPECT_EQ(c1.Marker, 16);
    EXPECT_EQ(Export.ColourTable[2].SymbolCode[1], 34);
    EXPECT_EQ(Export.ColourTable[2].ColourName[1], "Brown lt");
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(Export.ColourMap[i], i);

    EXPECT_EQ(Export.PatternAuthor, "Ann");
    EXPECT_EQ(Export.PatternCopyright, "(c) Ann");
    EXPECT_EQ(Export.PatternComments, "gift");
    EXPECT_EQ(Export.PatternWidth, 301);
    EXPECT_EQ(Export.PatternHeight, 40);
    EXPECT_EQ(Export.PatternField3, 254);
    EXPECT_EQ(Export.PatternField4, 254);
    // Marked records are counted only on the pattern file route, so the count stays 0 here
    // although the framing jumps are marked.
    EXPECT_EQ(Export.PatternCountA, 0);
    EXPECT_TRUE(Export.StitchesReady);
    EXPECT_EQ(Export.StitchScale, 2);
    EXPECT_TRUE(Export.DstTrimPairs);
}

TEST_F(ThreadPalette, SeventhEntryGetsSymbolCode39) {
    ASSERT_TRUE(ExportHandOff(false));
    EXPECT_EQ(Export.ColourTable[7].SymbolCode[1], 39);
    EXPECT_EQ(Export.ColourTable[7].RGB[2], -1);  // the pattern file has no second thread
}

TEST_F(ThreadPalette, PointsRoundHalvesUpInTenths) {
    SetSequence({1});
    // At letter height 1 one design unit is 15 x 254 / 1440 tenths of a millimetre.
    SetStitches({{10.3f, -10.3f, 0, 1}, {100.0f, -37.5f, 0, 1}});
    Settings.ExportFormat = 8;  // the pattern file: no writer runs, the list stays as handed over
    EXPECT_TRUE(ExportHandOff(true));
    const auto points = HandedPoints();
    // Two stitches plus the opening and closing jumps. The first stitch is therefore at index 1,
    // and the assertion stops the test before a shorter list could be indexed past its end.
    ASSERT_EQ(points.size(), 4u);
    // Rounding to whole tenths comes before the doubling by StitchScale: 10.3 units are 27.25
    // tenths, rounded to 27 and doubled to 54. Doubling first would give 54.5 and round to 55.
    EXPECT_EQ(points[1].X, 54);    // Int(27.75) = 27 tenths
    EXPECT_EQ(points[1].Y, -54);   // Int(-26.75) = -27, rounded down
    EXPECT_EQ(points[2].X, 530);   // 265 tenths
    // Cutting towards zero instead of rounding down would give -98 tenths, and -196 here.
    EXPECT_EQ(points[2].Y, -198);  // Int(-98.72) = -99
}

TEST_F(ThreadPalette, StitchesAreRegroupedByColourEntryAndFramed) {
    SetSequence({3, 1});
    // The two colours alternate, which would mean five thread changes in sewing order; grouping
    // leaves one. Within a colour the order and the jump flags survive. An x of 10 is 26.46
    // tenths, rounded to 26 and doubled to 52.
    SetStitches({
        {10, 0, 1, 1}, {20, 0, 1, 2}, {30, 0, 0, 1}, {40, 0, 0, 2}, {50, 0, 1, 1}, {60, 0, 0, 2}});
    Settings.ExportFormat = 8;
    ASSERT_TRUE(ExportHandOff(true));
    const auto points = HandedPoints();
    // The opening jump takes the colour of the first entry and the closing jump that of the last,
    // both at the origin.
    const std::vector<MachineStitch> expected = {
        {0, 0, 1, 1},
        {52, 0, 1, 1}, {158, 0, 1, 0}, {264, 0, 1, 1},   // entry 1 (x 10, 30, 50), jumps kept in place
        {106, 0, 2, 1}, {212, 0, 2, 0}, {318, 0, 2, 0},  // then entry 2 (x 20, 40, 60)
        {0, 0, 2, 1},
    };
    EXPECT_EQ(points, expected);
    EXPECT_EQ(Export.MachineStitches[1], (MachineStitch{0, 0, 1, 1}));
    EXPECT_EQ(Export.MachineStitches[Export.MachineStitchCount], (MachineStitch{0, 0, 2, 1}));
}

TEST_F(ThreadPalette, EmptyDesignsStillGetTheFramingJumps) {
    SetSequence({1});
    Settings.ExportFormat = 8;
    ASSERT_TRUE(ExportHandOff(true));
    ASSERT_EQ(Export.MachineStitchCount, 2);
    EXPECT_EQ(Export.MachineStitches[1], (MachineStitch{0, 0, 1, 1}));
    EXPECT_EQ(Export.MachineStitches[2], (MachineStitch{0, 0, 1, 1}));

    // No entry means no opening jump, and the closing one carries colour 0. The second call also
    // has to replace the two records left by the first.
    SetSequence({});
    ASSERT_TRUE(ExportHandOff(true));
    ASSERT_EQ(Export.MachineStitchCount, 1);  // only the closing jump
    EXPECT_EQ(Export.MachineStitches[1], (MachineStitch{0, 0, 0, 1}));
}

TEST_F(ThreadPalette, TrimPairsOnlyForDstAndThePatternFile) {
    SetSequence({1});
    SetStitches({{10, 10, 1, 1}, {20, 10, 0, 1}});
    // Format 1 comes first and switches the pairs on, so formats 2 and 7 pass only if each
    // hand-off sets the value afresh. The result is ignored because only that setting matters
    // here.
    for (int format : {1, 2, 7}) {
        Settings.ExportFormat = static_cast<int16_t>(format);
        (void)ExportHandOff(true);
        EXPECT_EQ(Export.DstTrimPairs, format == 1) << format;
    }
    Settings.ExportFormat = 2;
    // Format 2 is still selected, yet the pairs come back on: the pattern file route decides this
    // without regard to the format.
    ASSERT_TRUE(ExportHandOff(false));
    EXPECT_TRUE(Export.DstTrimPairs);
}

TEST_F(ThreadPalette, PatternFileShiftsEveryRecordAndCountsTheMarkedOnes) {
    SetSequence({1});
    SetStitches({{10, 10, 1, 1}, {20, 10, 0, 1}});
    Engine.ThumbWidth = 100;
    Engine.ThumbHeight = 50;
    ASSERT_TRUE(ExportHandOff(false));
    int marked = 0;
    for (int i = 1; i <= Export.MachineStitchCount; ++i) marked += Export.MachineStitches[i].Flag != 0;
    EXPECT_EQ(Export.PatternCountA, marked);
    // The two framing jumps and the design's one jump make three marked records. More than four
    // proves that further marked records were put in and counted too.
    EXPECT_GT(marked, 4);
    // The thumbnail size is added unscaled to the finished coordinates, so the framing jump at (0,
    // 0) lands on (100, 50).
    EXPECT_EQ(Export.MachineStitches[1], (MachineStitch{100, 50, 1, 1}));
    EXPECT_EQ(Export.MachineStitches[Export.MachineStitchCount], (MachineStitch{100, 50, 1, 1}));
}

TEST_F(ThreadPalette, APointOutsideTheMachineRangeFailsTheHandOff) {
    SetSequence({1});
    // The first stitch is in range, so a single bad point is enough to refuse the design. Format 8
    // runs no writer, which leaves the hand-off itself as the source of the failure.
    SetStitches({{10, 10, 1, 1}, {7000, 10, 0, 1}});  // about 1.85 m to the right
    Settings.ExportFormat = 8;
    EXPECT_FALSE(ExportHandOff(true));
}

TEST_F(ThreadPalette, AFormatWithoutWriterIsNoSuccess) {
    SetSequence({1});
    SetStitches({{10, 10, 1, 1}, {20, 10, 0, 1}});
    const std::string dir = testsupport::MakeTempDir();
    App.FlossFolder = dir;
    Settings.ExportFile = dir + "/Design.out";  // a file that can be written
    // These run before the format that works, since a file left by it would spoil the check that
    // nothing was created. Format 8 has no writer either but counts as a success, so it is not
    // listed.
    for (int format : {0, 9, -1}) {
        Settings.ExportFormat = static_cast<int16_t>(format);
        EXPECT_FALSE(ExportHandOff(true)) << format;
        EXPECT_FALSE(std::filesystem::exists(Settings.ExportFile)) << format;
    }
    // The same path with a format that has a writer.
    Settings.ExportFormat = 3;
    EXPECT_TRUE(ExportHandOff(true));
    EXPECT_TRUE(std::filesystem::exists(Settings.ExportFile));
}
