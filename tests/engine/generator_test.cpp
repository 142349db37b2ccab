/*
 * Tests the text helpers by themselves, the layout and colour work of BuildDezozudud through the
 * Generator fixture, and a whole GenerateDesign run through the Generation fixture. Input and
 * results both pass through the global Engine: a test fills its fields, runs the generator, then
 * reads back tables such as GlyphTable, GlyphOrder and ColourSequence. Both fixtures clear Engine
 * in SetUp, so a test has to put its own values in afterwards. Tests without a fixture that read
 * Engine or Settings reset them themselves.
 */
#include "engine/generator.h"
#include "ui/main/generation_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "platform/font_surface.h"
#include "common/language_fixture.h"
#include "common/test_support.h"
#include "platform/surface.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "services/settings_file.h"

namespace {

// Entry 0 is skipped because letters are numbered from 1. Blanks have entries of their own and so
// appear in the result; line breaks have none.
std::vector<int> Slots() {
    std::vector<int> v;
    for (int i = 1; i <= Engine.GlyphTable.Upper(); ++i) v.push_back(Engine.GlyphTable[i].ColourSlot);
    return v;
}

// SplitLines keeps element 0 as an empty placeholder, which is checked here and then dropped, so
// callers compare only the real lines.
std::vector<std::string> Lines(const std::string& text, bool trim = true) {
    BoundedArray<std::string> lines{0, 0};
    SplitLines(text, "\r\n", lines, trim);
    EXPECT_EQ(lines.Lower(), 0);
    EXPECT_EQ(lines[0], "");
    std::vector<std::string> v;
    for (int i = 1; i <= lines.Upper(); ++i) v.push_back(lines[i]);
    return v;
}

}  // namespace

class Generator : public ::testing::Test {
protected:
    FontSurface surface;
    void SetUp() override {
        Engine = {};
    testsupport::ZeroViewOptions();
        App.DataFolder = testsupport::MakeTempDir();
        surface.ScaleWidth = 9000;
        surface.ScaleHeight = 6000;
    }
    // A test's own random source reads that test's locals.
    void TearDown() override { Engine = {}; }
    // The colour mode sits in the upper 16 bits of EffectWord, so mode 3 is stored as 196608. The
    // word is overwritten on each call, so a mode put there beforehand does not last.
    void Build(const std::string& text, int mode = 0) {
        Engine.EffectWord = mode * 65536;
        BuildDezozudud(surface, text, 1050);
    }
};

// Line breaks are trimmed only as a complete CR LF pair and blanks only as spaces. Anything else
// at an edge stops the trimming, and a break between letters stays.
TEST(TextHelpers, CleanTextTrimsBlanksAndLineBreaksAndCutsAt85) {
    EXPECT_EQ(CleanText("  \r\nAB \r\n "), "AB");
    EXPECT_EQ(CleanText(std::string(100, 'x')), std::string(85, 'x'));
    EXPECT_EQ(CleanText("A\r\nB"), "A\r\nB");
    EXPECT_EQ(CleanText("\tA\r"), "\tA\r");  // a tab or a lone CR stays
    EXPECT_EQ(CleanText(" \r\n \r\n"), "");
    // The flag picks the edge: true looks at the start, where CR LF counts 2, and false at the
    // end, where the blank counts 1. Zero means that nothing is left to trim there.
    EXPECT_EQ(EdgeSeparatorLength("\r\nA ", true), 2);
    EXPECT_EQ(EdgeSeparatorLength("\r\nA ", false), 1);
    EXPECT_EQ(EdgeSeparatorLength("A", false), 0);
}

// A break at the very end opens no further line, and empty text gives no lines at all. With
// trimming on, each line loses its own outer blanks.
TEST(TextHelpers, SplitLinesKeepsInnerEmptyLinesOnly) {
    EXPECT_EQ(Lines("A\r\n\r\nB"), (std::vector<std::string>{"A", "", "B"}));
    EXPECT_EQ(Lines("A\r\n"), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Lines(""), (std::vector<std::string>{}));
    EXPECT_EQ(Lines(" A \r\n B"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Lines(" A \r\n B", false), (std::vector<std::string>{" A ", " B"}));
}

TEST(TextHelpers, FormatLengthInTheThreeUnits) {
    Engine = {};
    testsupport::ZeroViewOptions();
    // Units are 0 for millimetres, 1 for decimal inches and 2 for inches in eighths. These samples
    // go up to the next eighth: 33.02 mm is 1.3 inches or 10.4 eighths, shown as 11 eighths,
    // 1-3/8. Fractions are reduced, so 12 eighths read 1-1/2, and 2.9 inches carries over to a
    // plain 3.
    struct Case {
        int units;
        float mm;
        std::string text;
    } cases[] = {
        {0, 12.34f, "12.3 mm"}, {0, 0, "0 mm"},         {1, 25.4f, "1\""},    {1, 12.7f, "0.5\""},
        {2, 25.4f, "1\""},      {2, 28.0f, "1-1/8 \""}, {2, 73.66f, "3\""},   {2, 33.02f, "1-3/8 \""},
        {2, 38.1f, "1-1/2 \""}, {2, 0, "0\""},
    };
    for (const Case& c : cases) {
        Settings.DisplayUnits = static_cast<int16_t>(c.units);
        EXPECT_EQ(FormatLength(c.mm), c.text) << c.units << " " << c.mm;
    }
}

// Zero means not found, which is why real fonts start at entry 1. Names from projects come padded
// with blanks, so both ends are trimmed, but upper and lower case must match.
TEST(TextHelpers, FindContentFontComparesTrimmedAndExactly) {
    Engine = {};
    testsupport::ZeroViewOptions();
    Engine.ContentFonts.Redim(0, 2);
    Engine.ContentFonts[1].Name = "D050000L";
    Engine.ContentFonts[2].Name = "Standard Symbols PS";
    EXPECT_EQ(FindContentFont("Standard Symbols PS" + std::string(109, ' ')), 2);
    EXPECT_EQ(FindContentFont("  D050000L"), 1);
    EXPECT_EQ(FindContentFont("d050000l"), 0);
    EXPECT_EQ(FindContentFont(""), 0);
}

// Arguments are the widest line, this line and the alignment. Centring (1) takes half of the spare
// width, right alignment (2) all of it, and 0 none.
TEST(TextHelpers, AlignmentOffsets) {
    EXPECT_EQ(AlignedLineOffset(100, 100, 1), 0);
    EXPECT_EQ(AlignedLineOffset(100, 45, 1), 28);  // 27.5 to the even 28
    EXPECT_EQ(AlignedLineOffset(100, 47, 1), 26);  // 26.5 to the even 26
    EXPECT_EQ(AlignedLineOffset(100, 45, 2), 55);
    EXPECT_EQ(AlignedLineOffset(100, 45, 0), 0);
}

TEST_F(Generator, DefaultsAndWorkingSizes) {
    Build("A");
    EXPECT_EQ(Engine.FontName, "Arial");
    EXPECT_FLOAT_EQ(Engine.LineSpacing, 0.8f);
    EXPECT_FLOAT_EQ(Engine.LetterHeight, 1.0f);
    EXPECT_EQ(Engine.BorderColour, 7);
    EXPECT_FLOAT_EQ(Engine.GeneratedHeight, 1.0f);
    // Millimetres per pixel at letter height 1: 15 twips per pixel, 1440 twips and 25.4 mm per
    // inch, about 0.2646. Dividing by it turns millimetres into working units, so a 0.2 mm step
    // becomes about 0.756.
    const float scale = 15 * 25.4f / 1440;
    EXPECT_FLOAT_EQ(Engine.Scale, scale);
    EXPECT_FLOAT_EQ(Engine.ColumnStep[1], 0.2f / scale);
    EXPECT_FLOAT_EQ(Engine.ColumnHalfWidth[1], 0.5f / scale);
    // Entry 0 uses the same settings as entry 1 with the step divided by 0.4 and the half width
    // multiplied by it: a column 2.5 times as coarse and 0.4 times as wide.
    EXPECT_FLOAT_EQ(Engine.ColumnStep[0], 0.2f / scale / 0.4f);
    EXPECT_FLOAT_EQ(Engine.ColumnHalfWidth[0], 0.5f / scale * 0.4f);
    EXPECT_FLOAT_EQ(Engine.BlanketStep, 0.4f / scale);
    EXPECT_FLOAT_EQ(Engine.BlanketDepth, 1.0f / scale);
    EXPECT_FLOAT_EQ(Engine.MotifSize[7], 0.6f / scale);
    EXPECT_FLOAT_EQ(Engine.MotifSizes[8], 0.0f);  // only kept in projects
    // Engine keeps a bare pointer to the fixture's surface, so it must not be used once that
    // surface is gone. TearDown clears Engine while the surface still exists.
    EXPECT_EQ(Engine.SurfaceDC, &surface);
}

TEST_F(Generator, LinesArePlacedByAdvanceAndLineHeight) {
    Engine.LetterSpacing = 3;
    Engine.WidthFactor = 2;
    Build("A B\r\n\r\nC");
    // Arial's twin: cell 107 pixels, times 0.8 is 85.6, truncated to 85.
    EXPECT_EQ(Engine.LineHeight, 85);
    EXPECT_EQ(Engine.Glyphs[0].OffsetY, 85);
    ASSERT_EQ(Engine.GlyphTable.Upper(), 4);
    const auto& t = Engine.GlyphTable;
    // The widened blank is rounded in twips first and then cut to whole pixels by the integer
    // division. Another order could move the letters after it by a pixel.
    const int blank = static_cast<int>(std::nearbyint(surface.TextWidth(" ") * 2)) / 15;
    EXPECT_EQ(t[1].X, 0);
    EXPECT_EQ(t[2].X, 64 + 3);
    EXPECT_EQ(t[3].X, 64 + 3 + blank + 3);
    EXPECT_EQ(t[4].LineNo, 3);  // the empty second line counts
    EXPECT_EQ(t[4].Y, 170);
    EXPECT_EQ(t[4].X, 0);
    // The needle starts halfway to the furthest letter position each way: half the X of B, the
    // last letter of the longest line, and half of 170 down.
    EXPECT_EQ(Engine.NeedleStartX, t[3].X / 2);
    EXPECT_EQ(Engine.NeedleStartY, 85);
    EXPECT_EQ(Engine.Glyphs.Upper(), 4);
    EXPECT_EQ(Engine.ColourSequence[0], 1);  // every letter in slot 7: one thread
}

// The widest line gets offset 0 and the other is placed against it. Entry 4 is the i that opens
// the second line, so its X is the line's offset itself.
TEST_F(Generator, CentredAndRightAlignedLines) {
    for (int alignment : {1, 2}) {
        Engine.TextAlignment = static_cast<int16_t>(alignment);
        Build("WWW\r\niW");
        const int wide = 3 * static_cast<int>(surface.TextWidth("W")) / 15;
        const int narrow = static_cast<int>(surface.TextWidth("i") + surface.TextWidth("W")) / 15;
        EXPECT_EQ(Engine.LineOffset[1], 0);
        EXPECT_EQ(Engine.LineOffset[2], AlignedLineOffset(wide, narrow, alignment));
        EXPECT_EQ(Engine.GlyphTable[4].X, Engine.LineOffset[2]);
    }
}

// As the rows show, mode 1 marks word starts, 2 only capitals at word starts, 3 and 6 alternate by
// entry, 4 by word, 5 by line, 7 cycles through three slots and 8 runs up and down them. A blank
// uses up a turn in mode 3, but in mode 7 it shares slot 3 with the letter after it.
TEST_F(Generator, ColourModeTables) {
    struct Case {
        int mode;
        std::string text;
        std::vector<int> expected;
    } cases[] = {
        {1, "AB CD", {1, 2, 2, 1, 2}},
        {2, "AB cD", {1, 2, 2, 2, 2}},
        {3, "ABC D", {1, 2, 1, 2, 1}},
        {4, "AB CD", {1, 1, 1, 2, 2}},
        {4, "AB\r\nC", {1, 1, 2}},          // the line end flips too
        {5, "AB\r\nC\r\nD", {1, 1, 2, 1}},
        {6, "ABC\r\nDE", {1, 2, 1, 2, 1}},
        {7, "AB C", {1, 2, 3, 3}},
        {7, "ABCD", {1, 2, 3, 1}},
        {8, "ABCDEF", {1, 2, 3, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        Build(c.text, c.mode);
        EXPECT_EQ(Slots(), c.expected) << "mode " << c.mode << " " << c.text;
    }
}

// Record 1 brings its own slot 3; record 2 has none set and falls back to slot 7.
TEST_F(Generator, ColourModeZeroTakesTheRecordsOwnSlot) {
    Engine.Glyphs.Redim(-1, 2);
    Engine.Glyphs[1].ColourSlot = 3;
    Build("AB", 0);
    EXPECT_EQ(Slots(), (std::vector<int>{3, 7}));
    EXPECT_EQ(Engine.ColourSlotCount, 7);
}

// The random modes 9 to 12 have mode minus 6 slots, so 3 to 6.
TEST_F(Generator, SlotCountPerMode) {
    const int expected[13] = {7, 2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 5, 6};
    for (int mode = 0; mode <= 12; ++mode) {
        Build("A", mode);
        EXPECT_EQ(Engine.ColourSlotCount, expected[mode]) << mode;
    }
    Build("A", 13);  // beyond the menu: as mode 0
    EXPECT_EQ(Engine.ColourSlotCount, 7);
}

TEST_F(Generator, RandomModesRedrawARepeatedSlot) {
    // With three slots a draw r gives the whole part of 3r, plus 1. 0.0 gives 1; 0.1 repeats 1, so
    // 0.5 is drawn and gives 2; 0.99 gives 3; the second 0.99 repeats 3, so 0.4 gives 2. Six draws
    // serve four letters.
    std::deque<float> draws{0.0f, 0.1f, 0.5f, 0.99f, 0.99f, 0.4f};
    Engine.RandomSource = [&draws]() {
        const float r = draws.front();
        draws.pop_front();
        return r;
    };
    Build("AB\r\nCD", 9);  // the previous entry may lie on the line before
    EXPECT_EQ(Slots(), (std::vector<int>{1, 2, 3, 2}));
    EXPECT_TRUE(draws.empty());
}

TEST_F(Generator, RandomModesNeverRepeatAndStayInRange) {
    const std::string text = "The quick brown fox jumps over the lazy dog\r\nand runs on and on";
    for (int mode = 9; mode <= 12; ++mode) {
        Build(text, mode);
        const std::vector<int> s = Slots();
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_GE(s[i], 1);
            EXPECT_LE(s[i], mode - 6);
            if (i > 0) EXPECT_NE(s[i], s[i - 1]) << "mode " << mode << " at " << i;
        }
    }
    // A source stuck on one value still gives alternating slots.
    Engine.RandomSource = [] { return 0.0f; };
    // Redrawing until the slot differs would never end with this source, so the repeat has to be
    // settled another way: B moves on to slot 2, and C may take slot 1 again.
    Build("ABC", 9);
    EXPECT_EQ(Slots(), (std::vector<int>{1, 2, 1}));
}

// Every second line is stitched backwards, so D and E (4, 5) come as 5, 4 and the needle need not
// return to the line's start.
TEST_F(Generator, GlyphOrderAlternatesLineDirection) {
    Build("ABC\r\nDE\r\nF");
    std::vector<int> order;
    for (int i = 1; i <= Engine.GlyphOrder.Upper(); ++i) order.push_back(Engine.GlyphOrder[i]);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5, 4, 6}));
}

TEST_F(Generator, AddedObjectsFollowTheTextAndRaiseTheSlotCount) {
    Engine.ContentFonts.Redim(0, 1);
    Engine.ContentFonts[1].Name = "D050000L";
    Engine.AddedObjects.Redim(0, 2);
    Engine.AddedObjects[1].X = 300;
    Engine.AddedObjects[1].Y = -40;
    Engine.AddedObjects[1].Character = 'n';
    Engine.AddedObjects[1].FontName = "D050000L" + std::string(120, ' ');
    Engine.AddedObjects[2].Character = 'A';
    Engine.AddedObjects[2].FontName = "Nothing Like It";
    // Object records follow those of the letters. The text has three letters, so the first object
    // reads record 4 with slot 5, and the second reads record 5, which has no slot and takes 7.
    Engine.Glyphs.Redim(-1, 5);
    Engine.Glyphs[4].ColourSlot = 5;
    Build("AB\r\nC", 3);
    ASSERT_EQ(Engine.GlyphTable.Upper(), 5);
    const GlyphTableEntry& o = Engine.GlyphTable[4];
    // Objects are told from letters by a negative line number: minus the object's own number.
    EXPECT_EQ(o.LineNo, -1);
    EXPECT_EQ(o.X, 300);
    EXPECT_EQ(o.Y, -40);
    EXPECT_EQ(o.Character, 'n');
    EXPECT_EQ(o.ColourSlot, 5);
    EXPECT_EQ(o.FontIndex, 1);
    EXPECT_EQ(Engine.GlyphTable[5].LineNo, -2);
    EXPECT_EQ(Engine.GlyphTable[5].ColourSlot, 7);
    EXPECT_EQ(Engine.GlyphTable[5].FontIndex, 0);
    EXPECT_EQ(Engine.ColourSlotCount, 7);
    // Objects keep their own place in the order; the needle starts in the text block.
    EXPECT_EQ(Engine.GlyphOrder[4], 4);
    EXPECT_EQ(Engine.GlyphOrder[5], 5);
    // The second text line lies one LineHeight down, and half of that is the start. The object at
    // Y -40 has no say in it.
    EXPECT_EQ(Engine.NeedleStartY, Engine.LineHeight / 2);
}

// Control characters and the bytes 7F, 81 and 9D from a project each become a question mark, so CR
// LF gives two. Marks such as %1, @2(...) and & work only in the language text itself; in a name
// they are shown as they stand.
TEST_F(Generator, ANoteShowsTheNamesOfAProjectWithoutObeyingThem) {
    // The font names and characters come from a project file.
    testsupport::SetLanguageTable({{0x73F0, "The object %1 uses the font %2,\nwhich @2(is,are) gone: &keep"}});
    struct Case {
        char character;
        std::string font, shownCharacter, shownFont;
    };
    const Case cases[] = {
        {'A', "lone\x01Z", "A", "lone?Z"},
        {'\x01', "a\x02" "b", "?", "a?b"},
        {'\n', "Tom & Jerry", "?", "Tom & Jerry"},
        {'B', "x@1(one,many) @2(x,y) %1", "B", "x@1(one,many) @2(x,y) %1"},
        {'C', "two\r\nlines\x7F\x81\x9D", "C", "two??lines???"},
    };
    for (const Case& c : cases) {
        Engine = {};
        Engine.AddedObjects.Redim(0, 1);
        Engine.AddedObjects[1].Character = c.character;
        Engine.AddedObjects[1].FontName = c.font;
        Build("A");
        EXPECT_EQ(Engine.GeneratorNotes, "\nThe object \xAB" + c.shownCharacter + "\xBB uses the font \xAB" +
                                             c.shownFont + "\xBB,\nwhich is gone: keep")
            << c.font;
    }
    // The language table is global, so it is emptied here to keep this test's entry out of later
    // tests.
    Language = {};
}

// Mode 3 alone has two slots; the object's slot 5 raises the count just far enough to include it.
TEST_F(Generator, ModeThreeWithAnObjectOfSlotFive) {
    Engine.AddedObjects.Redim(0, 1);
    Engine.AddedObjects[1].Character = 'A';
    Engine.Glyphs.Redim(-1, 3);
    Engine.Glyphs[3].ColourSlot = 5;
    Build("AB", 3);
    EXPECT_EQ(Engine.ColourSlotCount, 5);
}

// KeepGlyphRecords covers a single run: the build clears it even when there is no text, so it must
// be set again before each run that should keep its records.
TEST_F(Generator, EmptyTextClearsTheRecordsAndEffectsUnlessKept) {
    Engine.Glyphs.Redim(-1, 4);
    Build("", 5);
    EXPECT_EQ(Engine.Glyphs.Upper(), 0);
    EXPECT_EQ(Engine.EffectWord, 0);
    EXPECT_EQ(Engine.StitchCount, 0);
    EXPECT_EQ(Engine.Stitches.Upper(), 0);

    Engine.Glyphs.Redim(-1, 4);
    Engine.Glyphs[2].Style = 3;
    Engine.KeepGlyphRecords = true;
    Build("", 5);
    EXPECT_EQ(Engine.Glyphs.Upper(), 4);
    EXPECT_EQ(Engine.Glyphs[2].Style, 3);
    EXPECT_EQ(Engine.EffectWord, 5 * 65536);
    EXPECT_FALSE(Engine.KeepGlyphRecords);
}

TEST_F(Generator, KeptRecordsGrowToTheText) {
    Engine.Glyphs.Redim(-1, 1);
    Engine.Glyphs[1].Style = 4;
    Engine.KeepGlyphRecords = true;
    Build("ABC");
    EXPECT_EQ(Engine.Glyphs.Upper(), 3);
    EXPECT_EQ(Engine.Glyphs[1].Style, 4);
}

// The zoom is the room left after the 1050 margin, divided by twice the larger half extent in
// twips. Across, 3060 / (2 * 51 * 15) is 2; down, 1800 / (2 * 20 * 15) is 3; the smaller wins.
// Using 50 instead of 51 would push the right side out of view.
TEST_F(Generator, ZoomFitsTheLargerHalfExtent) {
    Engine.LetterHeight = 1;
    surface.ScaleWidth = 1050 + 2 * 51 * 15 * 2;    // room for zoom 2 across
    surface.ScaleHeight = 1050 + 2 * 20 * 15 * 3;   // and zoom 3 down
    Engine.ObjectRanges[0] = {-50, -20};
    Engine.ObjectRanges[1] = {51, 20};
    FitZoom(surface, 1050);
    EXPECT_FLOAT_EQ(Engine.ZoomFactor, 2.0f);
    // No extent across: only the height bounds the zoom.
    Engine.ObjectRanges[0] = {0, -20};
    Engine.ObjectRanges[1] = {0, 20};
    FitZoom(surface, 1050);
    EXPECT_FLOAT_EQ(Engine.ZoomFactor, 3.0f);
    // No extent at all: the zoom stays.
    Engine.ObjectRanges[0] = {0, 0};
    Engine.ObjectRanges[1] = {0, 0};
    FitZoom(surface, 1050);
    EXPECT_FLOAT_EQ(Engine.ZoomFactor, 3.0f);
    EXPECT_TRUE(std::isfinite(Engine.ZoomFactor));
}

class Generation : public ::testing::Test {
protected:
    void SetUp() override {
        Engine = {};
    testsupport::ZeroViewOptions();
        App.DataFolder = testsupport::MakeTempDir();
        App.LanguagesFolder = testsupport::ProgramDir() + "/Languages";
        Settings.LanguageName = "English";
        LoadLanguage();
    }
};

TEST_F(Generation, StitchesTheTextAndWritesTheStatusLine) {
    Surface preview(400, 300);
    std::string report;
    // 0x1006 is the language-table number of the status line, the same one the empty-text test
    // passes to Translate. The blanks and the break around AB are cleaned off before the letters
    // are counted.
    GenerateDesign(&preview, "  AB \r\n", nullptr, &report, false, 0x1006, nullptr, nullptr);
    EXPECT_FALSE(Engine.Generating);
    EXPECT_FALSE(Engine.KeepGlyphRecords);
    ASSERT_EQ(Engine.GlyphTable.Upper(), 2);
    EXPECT_GT(Engine.StitchCount, 20);
    // One jump into each figure: A has two contours, B three.
    EXPECT_EQ(Engine.JumpCount, 5);
    EXPECT_EQ(Engine.ColourSequence[0], 1);
    EXPECT_EQ(Engine.Glyphs[1].Character, 'A');
    EXPECT_GT(Engine.ThumbWidth, 0);
    Settings.DisplayUnits = 0;
    // Thumb sizes are in tenths of a millimetre, so 0.1 turns them into the millimetres
    // FormatLength expects.
    EXPECT_EQ(report, std::to_string(Engine.StitchCount) + " stitches, 5 jumps, 1 colour, size " +
                          FormatLength(Engine.ThumbWidth * 0.1f) + " x " + FormatLength(Engine.ThumbHeight * 0.1f));
}

TEST_F(Generation, ObjectInAnUnknownFontAddsANote) {
    Engine.ContentFonts.Redim(0, 1);
    Engine.ContentFonts[1] = ContentFont{"D050000L", testsupport::ProgramDir() + "/Fonts/D050000L.otf", "", 0};
    Engine.AddedObjects.Redim(0, 2);
    Engine.AddedObjects[1].Character = 'n';
    Engine.AddedObjects[1].FontName = PadText("D050000L", 128, ' ', false);
    Engine.AddedObjects[2].Character = 'Q';
    Engine.AddedObjects[2].FontName = PadText("Gone Font", 128, ' ', false);
    Surface preview(400, 300);
    GenerateDesign(&preview, "A", nullptr, nullptr, false, 0x1006, nullptr, nullptr);
    // Only the second object is reported, since the padded name of the first still matches its
    // list entry.
    EXPECT_EQ(Engine.GeneratorNotes, "\n" + Translate(0x73F0, "\xABQ\xBB", "\xABGone Font\xBB"));
    EXPECT_NE(Engine.GeneratorNotes.find("Gone Font"), std::string::npos);
    // The object in the unknown font is still stitched, in the lettering font.
    EXPECT_GT(Engine.Glyphs[3].PartCount[0], 0);
    EXPECT_EQ(Engine.Glyphs[3].Character, 'Q');
}

TEST_F(Generation, EmptyTextGivesAnEmptyStatus) {
    Surface preview(400, 300);
    std::string report;
    Engine.ZoomFactor = 1.5f;
    Settings.AutoZoomOn = true;
    GenerateDesign(&preview, " \r\n ", nullptr, &report, false, 0x1006, nullptr, nullptr);
    EXPECT_EQ(Engine.Stitches.Upper(), 0);
    EXPECT_EQ(report, Translate(0x1006, "0", "0", "0", "0 mm x 0 mm"));
    EXPECT_NE(report.find("0 mm x 0 mm"), std::string::npos);
    EXPECT_FLOAT_EQ(Engine.ZoomFactor, 1.5f);  // nothing to fit
}

// The height that gives the wanted size is known only after a first run has been measured. Scale
// must follow the new height, or stitch lengths set in millimetres would be worked out for the old
// size.
TEST_F(Generation, AutomaticScalingRunsTheGeneratorAgainKeepingTheRecords) {
    Surface preview(400, 300);
    Engine.AutoScale = 1;  // the larger side becomes 25 mm
    Engine.LetterHeight = 1.0f;
    GenerateDesign(&preview, "Wide", nullptr, nullptr, false, 0x1006, nullptr, nullptr);
    // The second run started with the scaled height and worked its sizes out from it.
    EXPECT_NE(Engine.GeneratedHeight, 1.0f);
    EXPECT_FLOAT_EQ(Engine.Scale, Engine.GeneratedHeight * 15 * 25.4f / 1440);
    EXPECT_NEAR(MaxOf(Engine.ThumbWidth, Engine.ThumbHeight), 250, 1);
}

TEST_F(Generation, AutomaticZoomFitsThePreview) {
    Surface preview(600, 400);
    Settings.AutoZoomOn = true;
    Settings.RulersMode = 1;
    GenerateDesign(&preview, "Hi", nullptr, nullptr, false, 0x1006, nullptr, nullptr);
    // The view is centred on the origin, so the side further from it decides. The preview is 9000
    // by 6000 twips, leaving 7950 by 4950 after the margin; a half extent of 40 pixels across
    // would allow a zoom of 7950 / 1200, or 6.625.
    const double mx = MaxOf(std::abs(Engine.ObjectRanges[0].X), std::abs(Engine.ObjectRanges[1].X));
    const double my = MaxOf(std::abs(Engine.ObjectRanges[0].Y), std::abs(Engine.ObjectRanges[1].Y));
    const double zx = (600 * 15 - 1050) / (2 * mx * 15), zy = (400 * 15 - 1050) / (2 * my * 15);
    EXPECT_FLOAT_EQ(Engine.ZoomFactor, static_cast<float>(MinOf(zx, zy)));
}
