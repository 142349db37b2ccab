#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "services/settings_file.h"
#include "common/test_support.h"
#include "engine/design_model.h"
#include "export/dxf_writer.h"
#include "export/export_dispatch.h"
#include "export/machine_stitches.h"
#include "export/pattern_file_writer.h"
#include "services/app_globals.h"
#include "services/byte_files.h"
#include "services/colour_model.h"
#include "services/file_fields.h"
#include "services/language_table.h"
#include "format_decoders.h"
#include "sewing_compare.h"
#include "writer_test_support.h"

using testsupport::ReadAll;
using writertest::Hex;
using writertest::SetList;

namespace {
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The group pairs of a DXF text: every line must end in CR LF.
Pairs ReadPairs(const std::string& text) {
    // The checks here are EXPECT because gtest's ASSERT macros return without a value and so
    // cannot stand in a function that returns one.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        // Without this break the next start would be npos + 2, which wraps round to 1, and the
        // loop would read the text again from near its start.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(lines.size() % 2, 0u);
    Pairs pairs;
    // An empty value line is kept as an empty string, so codes and values stay in step. An
    // unpaired last line is left out of the result, having already failed the check above.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) pairs.emplace_back(lines[i], lines[i + 1]);
    return pairs;
}

// The pairs from the first one equal to (code, value) on, count of them.
Pairs From(const Pairs& pairs, const std::string& code, const std::string& value, size_t count) {
    // Only the first match counts, and codes are compared with their leading space, so " 2" finds
    // a name where "2" finds nothing. The run is cut at the end of the pairs. With no match the
    // result is empty, so callers that index into it assert the size first.
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].first == code && pairs[i].second == value)
            return Pairs(pairs.begin() + static_cast<long>(i),
                         pairs.begin() + static_cast<long>(std::min(pairs.size(), i + count)));
    return {};
}

// A point as the hand-off gives it: a jump or a stitch of colour, in tenths of a millimetre.
struct ColourPoint {
    int colour;
    bool jump;
    double x, y;
};

// Adds the points to the machine list in their order, each in its colour.
void AddColourPoints(const std::vector<ColourPoint>& points) {
    for (const ColourPoint& pt : points) {
        Export.CurrentColour = static_cast<int16_t>(pt.colour);
        Export.JumpFlag = pt.jump;
        ASSERT_TRUE(AddMachineStitch(pt.x, pt.y));
    }
}

class DxfAndPattern : public writertest::WriterTest {
protected:
    // The base set-up runs first and the rest builds on it. The two thread codes give the layers
    // their names, BRP-007 and BRP-208, which tests below expect; colour entries count from 1.
    void SetUp() override {
        WriterTest::SetUp();
        ColourModel = {};
        Language = {};
        writertest::SetColours(2);
        Export.ColourTable[1].Code[1] = "007";
        Export.ColourTable[2].Code[1] = "208";
    }
    void TearDown() override {
        WriterTest::TearDown();
        Language = {};
        ColourModel = {};
    }
    Pairs WriteDxf() { return ReadPairs(Write(50, "dxf")); }
};
}  // namespace

TEST_F(DxfAndPattern, DxfHeaderExtents) {
    // One stitch on the origin: the extents are that one point of the drawing.
    SetList({{0, 0, 1, 1}, {0, 0, 1, 0}});
    // The drawing's origin is the middle of the pattern, so stitch x = 0 lands at minus width /
    // 20: 1234 gives -61.7, whose last digits in the text come from single precision. 1001 gives
    // -50 and not -50.05. The height of 16 puts y = 0 at +0.8, as y is turned over.
    for (const auto& [width, text] : {std::pair{1234, "-61.700001"}, std::pair{1000, "-50"}, std::pair{1001, "-50"}}) {  // an odd width takes its correction
        Export.PatternWidth = static_cast<int16_t>(width);
        Export.PatternHeight = 16;
        const Pairs p = WriteDxf();
        // Stops the test before the fixed indexes below could run past the end of a short file.
        ASSERT_GE(p.size(), 15u);
        EXPECT_EQ(p[0], (std::pair<std::string, std::string>{" 0", "SECTION"}));
        EXPECT_EQ(p[3], (std::pair<std::string, std::string>{" 1", "AC1009"}));
        EXPECT_EQ(p[4], (std::pair<std::string, std::string>{" 9", "$EXTMIN"}));
        EXPECT_EQ(p[5], (std::pair<std::string, std::string>{" 10", text}));
        EXPECT_EQ(p[6], (std::pair<std::string, std::string>{" 20", "0.8"}));
        EXPECT_EQ(p[7], (std::pair<std::string, std::string>{" 9", "$EXTMAX"}));
        EXPECT_EQ(p[8], (std::pair<std::string, std::string>{" 10", text}));
        EXPECT_EQ(p[9], (std::pair<std::string, std::string>{" 20", "0.8"}));
        EXPECT_EQ(p[11], (std::pair<std::string, std::string>{" 40", "0"}));  // $PDSIZE
        EXPECT_EQ(p[13], (std::pair<std::string, std::string>{" 70", "2"}));  // $LUNITS
        EXPECT_EQ(p[14], (std::pair<std::string, std::string>{" 0", "ENDSEC"}));
    }
}

TEST_F(DxfAndPattern, DxfHeaderEnclosesTheLinesOnly) {
    Export.PatternWidth = 1000;
    Export.PatternHeight = 600;
    // Lines (10, 20)-(30, 50) and (93, 100)-(110, 140); the jumps and the
    // lock record, which draw nothing, reach farther and do not count.
    SetList({{10, 20, 1, 1}, {30, 50, 1, 0}, {-400, -300, 1, 1}, {90, 100, 1, 1}, {93, 100, 2, 4}, {110, 140, 2, 0},
             {900, 500, 2, 1}});
    const Pairs p = WriteDxf();
    const Pairs header = From(p, " 9", "$EXTMIN", 6);
    // A stitch unit is 0.05 in the drawing and half the size is 50 by 30, so x = 10 gives -50 +
    // 0.5 = -49.5 and x = 110 gives -44.5. As y is turned over, the largest stitch y gives the
    // minimum: 30 - 140 * 0.05 = 23, and y = 20 gives the maximum, 29. Had the jump to x = -400
    // counted, the minimum would be -70.
    const Pairs expected = {{" 9", "$EXTMIN"}, {" 10", "-49.5"}, {" 20", "23"},
                            {" 9", "$EXTMAX"}, {" 10", "-44.5"}, {" 20", "29"}};
    EXPECT_EQ(header, expected);
}

TEST_F(DxfAndPattern, DxfTables) {
    SetList({{0, 0, 1, 1}, {0, 0, 2, 1}});
    // Differs from colour 1 by 32 in two channels, while black differs from it by 16, 32 and 48.
    // Palette index 5 must therefore turn up as the " 62" value of layer BRP-007, and index 6 as
    // that of BRP-208.
    ColourModel.AcadColours[5] = 0x302010;  // nearer to colour 1 (0x102030) than black
    ColourModel.AcadColours[6] = 0x204060;  // exactly colour 2
    const Pairs p = WriteDxf();
    // The line type table comes first, as the layers name its CONTINUOUS.
    const Pairs ltype = From(p, " 2", "TABLES", 14);
    const Pairs ltypeExpected = {{" 2", "TABLES"},  {" 0", "TABLE"},      {" 2", "LTYPE"}, {" 70", "1"},
                                 {" 0", "LTYPE"},   {" 2", "CONTINUOUS"}, {" 70", "0"},    {" 3", "Solid Line"},
                                 {" 72", "65"},     {" 73", "0"},         {" 40", "0"},    {" 0", "ENDTAB"},
                                 {" 0", "TABLE"},   {" 2", "LAYER"}};
    EXPECT_EQ(ltype, ltypeExpected);
    const Pairs layers = From(p, " 2", "LAYER", 17);
    ASSERT_EQ(layers.size(), 17u);
    // The count takes in layer 0 as well as one layer for each of the two threads.
    EXPECT_EQ(layers[1], (std::pair<std::string, std::string>{" 70", "3"}));
    const Pairs expected = {{" 2", "LAYER"},      {" 70", "3"},       {" 0", "LAYER"}, {" 2", "0"},
                            {" 70", "0"},         {" 62", "7"},       {" 6", "CONTINUOUS"}, {" 0", "LAYER"},
                            {" 2", "BRP-007"},    {" 70", "0"},       {" 62", "5"},    {" 6", "CONTINUOUS"},
                            {" 0", "LAYER"},      {" 2", "BRP-208"},  {" 70", "0"},    {" 62", "6"},
                            {" 6", "CONTINUOUS"}};
    EXPECT_EQ(layers, expected);
    const Pairs rest = From(p, " 2", "STYLE", 16);
    const Pairs tables = {{" 2", "STYLE"},    {" 70", "1"},        {" 0", "STYLE"},     {" 2", "STANDARD"},
                          {" 70", "0"},       {" 40", "0"},        {" 41", "0.8"},      {" 50", " 0 "},
                          {" 71", " 0 "},     {" 42", "0.2"},      {" 3", "txt"},       {" 4", ""},
                          {" 0", "ENDTAB"},   {" 0", "ENDSEC"},    {" 0", "SECTION"},   {" 2", "ENTITIES"}};
    EXPECT_EQ(rest, tables);
}

TEST_F(DxfAndPattern, DxfColourEntriesOfOneThreadShareALayer) {
    writertest::SetColours(3);
    for (int i = 1; i <= 3; ++i) Export.ColourTable[i].Code[1] = i == 2 ? "208" : "007";
    SetList({{0, 0, 1, 1}, {0, 0, 2, 0}, {0, 0, 3, 0}, {0, 0, 3, 0}});
    const Pairs p = WriteDxf();
    const Pairs layers = From(p, " 2", "LAYER", 2);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1], (std::pair<std::string, std::string>{" 70", "3"}));  // layer 0 and two threads
    int named007 = 0, named208 = 0;
    for (const auto& pair : p) {
        if (pair.first != " 2") continue;
        named007 += pair.second == "BRP-007";
        named208 += pair.second == "BRP-208";
    }
    EXPECT_EQ(named007, 1);
    EXPECT_EQ(named208, 1);
    // Each line goes to the layer of the thread that sews it: colour 2's to
    // its own, colour 3's to the first one's.
    const Pairs lines = From(p, " 2", "ENTITIES", 15);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[2], (std::pair<std::string, std::string>{" 8", "BRP-208"}));
    EXPECT_EQ(lines[8], (std::pair<std::string, std::string>{" 8", "BRP-007"}));
    EXPECT_EQ(lines[14], (std::pair<std::string, std::string>{" 8", "BRP-007"}));
}

TEST_F(DxfAndPattern, DxfFirstStitchOfAnEntryIsDrawnInItsThread) {
    // Colour 2 begins with a stitch: its first line runs from the last lock
    // record of colour 1 and belongs to the thread that sews it, as in every
    // machine format; the first stitch of colour 1 follows a jump and its
    // lock block. Built as the hand-off builds it, then read back.
    Export.DstTrimPairs = false;
    Export.StitchScale = 2;
    Export.LastColour = 0;
    ASSERT_NO_FATAL_FAILURE(AddColourPoints(
        {{1, true, 0, 0}, {1, true, 10, 0}, {1, false, 20, 0}, {2, false, 30, 0}, {2, false, 40, 5}, {2, true, 0, 0}}));
    Export.PatternWidth = 100;
    Export.PatternHeight = 100;
    const decoders::Decoded d = decoders::DecodeDxf(Write(50, "dxf"));
    ASSERT_EQ(d.Error, "");
    EXPECT_EQ(d.Fields.at("layers used"), "BRP-007|BRP-208|BRP-208|");
    // The second thread's first line starts where the first thread's last one ended.
    std::vector<decoders::EventKind> kinds;
    for (const auto& ev : d.Events) kinds.push_back(ev.Kind);
    using decoders::EventKind;
    EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::Jump, EventKind::Stitch, EventKind::ColourChange,
                                              EventKind::Stitch, EventKind::Stitch}));
}

TEST_F(DxfAndPattern, DxfReadsBackAsTheListIsDrawn) {
    // Colours 1 and 3 are one thread; colour 2 between them draws no line
    // (a jump and its lock block only), so the drawing cannot show the change
    // from 1 to 3 while a change of thread stays one; colour 4 draws on a
    // thread of its own.
    writertest::SetColours(4);
    for (int i = 1; i <= 4; ++i) Export.ColourTable[i].Code[1] = i == 1 || i == 3 ? "007" : "00" + std::to_string(i);
    Export.DstTrimPairs = true;
    Export.StitchScale = 2;
    Export.LastColour = 0;
    ASSERT_NO_FATAL_FAILURE(AddColourPoints({{1, true, 0, 0}, {1, true, 10, 0}, {1, false, 20, 0}, {2, true, 50, 50},
                                             {3, false, 25, 5}, {3, false, 30, 0}, {4, false, 35, 5}, {4, true, 0, 0}}));
    Export.PatternWidth = 100;
    Export.PatternHeight = 100;
    const decoders::Decoded d = decoders::DecodeDxf(Write(50, "dxf"));
    ASSERT_EQ(d.Error, "");
    const sewing::Sewing drawn = sewing::Sew(d.Events);
    const sewing::Sewing listed = sewing::Sew(sewing::ListLines());
    EXPECT_EQ(sewing::Difference(drawn, listed, 0.1 + 1e-6, true), "");
    EXPECT_EQ(listed.ChangesAt, (std::vector<size_t>{3}));  // only the change to colour 4's thread, before the fourth line
}

TEST_F(DxfAndPattern, NearestAcadColourOfAnEmptyPaletteIsTheFirst) {
    // Maps each colour number to itself, so the arguments below reach colour entries 1 and 2
    // directly. Both must get palette index 1, not 0.
    Export.ColourMap.Redim(0, 2);
    for (int i = 0; i <= 2; ++i) Export.ColourMap[i] = static_cast<int16_t>(i);
    EXPECT_EQ(NearestAcadColour(1), 1);
    EXPECT_EQ(NearestAcadColour(2), 1);
}

TEST_F(DxfAndPattern, DxfLinesAndText) {
    Language.LangTable.Redim(1, 1);
    // The writer looks this text up by its number and puts the quoted program name and version in
    // place of %1; the result is the TEXT entity expected below.
    Language.LangTable[1] = {0x7328, "Made with %1"};
    Language.LangCount = 1;
    Export.PatternWidth = 1000;
    Export.PatternHeight = 600;
    // A stitch from (10, 20) to (30, 50); then a jump and a lock record, which
    // draw nothing, and a stitch of colour 2 that starts where they end.
    SetList({{10, 20, 1, 1}, {30, 50, 1, 0}, {90, 100, 1, 1}, {93, 100, 2, 4}, {110, 140, 2, 0}});
    const Pairs p = WriteDxf();
    // Asks for more pairs than remain: the expected 22 run to the end of the file, so the
    // comparison also proves that nothing follows EOF.
    const Pairs entities = From(p, " 2", "ENTITIES", 30);
    const Pairs expected = {{" 2", "ENTITIES"}, {" 0", "LINE"},   {" 8", "BRP-007"}, {" 10", "-49.5"},
                            {" 20", "29"},      {" 11", "-48.5"}, {" 21", "27.5"},   {" 0", "LINE"},
                            {" 8", "BRP-208"},  {" 10", "-45.350002"}, {" 20", "25"},    {" 11", "-44.5"},
                            {" 21", "23"},      {" 0", "TEXT"},   {" 8", "0"},       {" 10", "-50"},
                            {" 20", "20"},      {" 30", " 0 "},   {" 40", "2"},
                            {" 1", "Made with \xABOrvantelle Dezozudud v1.05.00\xBB"},
                            {" 0", "ENDSEC"},   {" 0", "EOF"}};
    EXPECT_EQ(entities, expected);
    EXPECT_EQ(p.back(), (std::pair<std::string, std::string>{" 0", "EOF"}));
}

TEST_F(DxfAndPattern, DxfFailureKeepsThePreviousFile) {
    Settings.ExportFile = dir + "/Name.dxf";
    testsupport::WriteAll(Settings.ExportFile, "previous");
    SetList({{0, 0, 1, 1}, {0, 0, 9, 1}, {0, 0, 9, 0}});  // colour 9 is not exported
    EXPECT_FALSE(ExportMachineFile(50, 0, Settings.ExportFile));
    EXPECT_EQ(ReadAll(Settings.ExportFile), "previous");
}

TEST_F(DxfAndPattern, PatternFileOfOneColour) {
    writertest::SetColours(1);
    ThreadColourRecord& c = Export.ColourTable[1];
    c.BrandCode[1] = "BRP";
    c.BrandName[1] = "Brand";
    c.RGB[1] = 0x00332211;
    c.RGB[2] = -1;
    c.Code[1] = "007";
    c.ColourName[1] = "Blue";
    c.SymbolCode[1] = 33;
    c.SymbolFont = "Arial";
    c.Marker = 16;
    Export.PatternWidth = 300;
    Export.PatternHeight = 120;
    Export.PatternField3 = Export.PatternField4 = 254;
    Export.PatternCountA = 2;
    std::vector<MachineStitch> list(1000, MachineStitch{300, 120, 1, 0});
    list.front() = {300, 120, 1, 1};
    list.back() = {-2, 513, 1, 1};
    SetList(list);
    Settings.ExportFile = dir + "/Name.vav";
    ASSERT_TRUE(WritePatternFile(Settings.ExportFile, 2));
    EXPECT_EQ(Export.WriterStage, 0);
    EXPECT_EQ(Export.FileVersion, 10700);

    const std::string f = ReadAll(Settings.ExportFile);
    std::string header = "Orvantelle VAV" + Hex("CC 29 00 00 63 00 00 00 00 00") + std::string(10, '\0');
    header += Hex("9A 99 D9 3F") + std::string(8, '\0') + Hex("2C 01 78 00 FE 00 FE 00 01 00 FF FF");
    header += Hex("E8 03 00 00 02 00 00 00") + std::string(40, '\0');  // ten empty texts
    ASSERT_GE(f.size(), header.size());
    EXPECT_EQ(f.substr(0, header.size()), header);

    // The empty element 0: eleven texts of length 0 and every number 0.
    const std::string empty(75, '\0');
    EXPECT_EQ(f.substr(header.size(), 75), empty);
    const std::string colour = Hex("00 03 00") + "BRP" + Hex("00 00 00 00 00 00 00 00 00 00 05 00") + "Brand" +
                               Hex("00 00 11 22 33 00 FF FF FF FF 03 00") + "007" + Hex("00 00 04 00") + "Blue" +
                               Hex("00 00") + std::string(9, '\0') + Hex("21 00 00 00 05 00") + "Arial" +
                               Hex("00 00 10") + std::string(24, '\0');
    EXPECT_EQ(f.substr(header.size() + 75, colour.size()), colour);
    ASSERT_EQ(f.size(), header.size() + 75 + colour.size() + 6000);
    EXPECT_EQ(f.substr(f.size() - 12), Hex("2C 01 78 00 01 00 FE FF 01 02 01 01"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/Name.txt"));
}

TEST_F(DxfAndPattern, PatternFileModesAndFailure) {
    SetList({{0, 0, 1, 1}, {0, 0, 1, 1}});
    Settings.ExportFile = dir + "/Name.vav";
    EXPECT_FALSE(WritePatternFile(Settings.ExportFile, 1));
    EXPECT_FALSE(std::filesystem::exists(Settings.ExportFile));
    Settings.ExportFile = dir + "/missing/Name.vav";
    EXPECT_FALSE(WritePatternFile(Settings.ExportFile, 2));
    EXPECT_EQ(Export.WriterStage, 2);
}
