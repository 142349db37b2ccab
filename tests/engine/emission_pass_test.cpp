// The emission passes and the finish on real glyph outlines, driven through
// the generator.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "services/settings_file.h"
#include "common/test_support.h"
#include "engine/design_model.h"
#include "engine/emission.h"
#include "engine/generator.h"
#include "engine/private_fonts.h"
#include "ui/main/generation_driver.h"
#include "platform/font_resources.h"
#include "platform/font_surface.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"

namespace {

class EmissionPass : public ::testing::Test {
protected:
    FontSurface surface;

    // Some tests call this again between runs to start from a clean Engine, and set
    // ApplicationMethod after it.
    void SetUp() override {
        Engine = {};
    testsupport::ZeroViewOptions();
        App.TwipsPerPixelX = 15;
        App.TwipsPerPixelY = 15;
        Engine.FontName = "Arial";
        Settings.RulersMode = 1;
        surface.ScaleWidth = 9000;
        surface.ScaleHeight = 6000;
    }

    // Lays out text with fresh records, lets set change them, then generates
    // again keeping them (as a dialog or a menu command would).
    template <typename Setter>
    void Generate(const std::string& text, Setter set) {
        // The first build creates the records that set is to change. It passes over records -1 and
        // 0, which are not letters, but a blank in the text counts: in "I I" it is record 2.
        BuildDezozudud(surface, text, 1050);
        for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) set(i, Engine.Glyphs[i]);
        // Without this flag the second build would lay out fresh records and the changes made by
        // set would be lost.
        Engine.KeepGlyphRecords = true;
        BuildDezozudud(surface, text, 1050);
    }

    // A glyph's stitches lie in up to three blocks. Start and count refer to Engine.Stitches, and
    // entry is an index into Engine.ColourSequence, not a colour.
    static void ExpectPart(const GlyphRec& rec, int part, int32_t start, int32_t count, int entry) {
        EXPECT_EQ(rec.PartStart[part], start) << "part " << part;
        EXPECT_EQ(rec.PartCount[part], count) << "part " << part;
        EXPECT_EQ(rec.PartColour[part], entry) << "part " << part;
    }

    // A stitch's ColourSlot holds the number of its colour entry, so it has to equal the block's
    // PartColour. An empty block has nothing to compare and passes.
    static void ExpectBlockEntry(const GlyphRec& rec, int part) {
        for (int32_t i = rec.PartStart[part]; i < rec.PartStart[part] + rec.PartCount[part]; ++i)
            ASSERT_EQ(Engine.Stitches[i].ColourSlot, rec.PartColour[part]) << "record " << i;
    }
};

// Style 4 uses all three blocks: a run, the same run again, and a cover over them.
auto Style4Colour1 = [](int, GlyphRec& r) {
    r.Style = 4;
    r.ColourSlot = 1;
};

TEST_F(EmissionPass, PerObjectPassGivesEachStyleFourLetterThreeEntries) {
    Settings.ApplicationMethod = 0;
    Generate("II", Style4Colour1);
    // Element 0 of ColourSequence is the number of entries; the entries themselves start at 1.
    ASSERT_EQ(Engine.ColourSequence[0], 6);
    for (int e = 1; e <= 6; ++e) EXPECT_EQ(Engine.ColourSequence[e], 1);
    for (int i = 1; i <= 2; ++i) {
        const GlyphRec& rec = Engine.Glyphs[i];
        // The first letter has entries 1 to 3 and the second 4 to 6. Each block of a style 4
        // letter opens its own entry, even though all six hold colour 1.
        const int e = 3 * (i - 1) + 1;
        const int32_t n = rec.PartCount[0];
        ASSERT_GT(n, 1);
        ExpectPart(rec, 1, rec.PartStart[0] + n, n, e + 1);
        EXPECT_EQ(rec.PartColour[0], e);
        EXPECT_EQ(rec.PartStart[2], rec.PartStart[0] + 2 * n);
        EXPECT_EQ(rec.PartColour[2], e + 2);
        EXPECT_GT(rec.PartCount[2], n);
        for (int p = 0; p < 3; ++p) ExpectBlockEntry(rec, p);
        // The second run repeats the first.
        for (int32_t j = 0; j < n; ++j) {
            EXPECT_EQ(Engine.Stitches[rec.PartStart[0] + j].X, Engine.Stitches[rec.PartStart[1] + j].X);
            EXPECT_EQ(Engine.Stitches[rec.PartStart[0] + j].Kind, Engine.Stitches[rec.PartStart[1] + j].Kind);
        }
    }
    // The second letter begins right where the first one's cover ends, with no gap or spare record
    // between objects.
    EXPECT_EQ(Engine.Glyphs[2].PartStart[0], Engine.Glyphs[1].PartStart[2] + Engine.Glyphs[1].PartCount[2]);
}

TEST_F(EmissionPass, GroupedPassGathersRunsAndCoversOfOneColour) {
    Settings.ApplicationMethod = 1;
    Generate("II", Style4Colour1);
    ASSERT_EQ(Engine.ColourSequence[0], 3);
    const GlyphRec& a = Engine.Glyphs[1];
    const GlyphRec& b = Engine.Glyphs[2];
    // Grouping lets the two letters share entries: 1 for the first runs, 2 for the second runs and
    // 3 for the covers.
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(a.PartColour[p], p + 1);
        EXPECT_EQ(b.PartColour[p], p + 1);
        ExpectBlockEntry(a, p);
        ExpectBlockEntry(b, p);
    }
    // Both first runs, both second runs, both columns.
    EXPECT_EQ(b.PartStart[0], a.PartStart[0] + a.PartCount[0]);
    EXPECT_EQ(a.PartStart[1], b.PartStart[0] + b.PartCount[0]);
    EXPECT_EQ(b.PartStart[1], a.PartStart[1] + a.PartCount[1]);
    EXPECT_EQ(a.PartStart[2], b.PartStart[1] + b.PartCount[1]);
    EXPECT_EQ(b.PartStart[2], a.PartStart[2] + a.PartCount[2]);
    EXPECT_EQ(a.PartCount[1], a.PartCount[0]);
    // The last block ends exactly at Upper(), because the stitch array keeps one spare record
    // after the last stitch.
    EXPECT_EQ(Engine.Stitches.Upper(), b.PartStart[2] + b.PartCount[2]);
}

TEST_F(EmissionPass, BothPassesGiveTheSameStitchesForStyleFour) {
    Settings.ApplicationMethod = 0;
    Generate("II", Style4Colour1);
    // The totals are copied to locals because SetUp clears Engine before the grouped run. The
    // order of the blocks differs between the passes, so only totals can be compared.
    const int32_t perObject = Engine.Stitches.Upper();
    const int32_t stitches = Engine.StitchCount, jumps = Engine.JumpCount;
    SetUp();
    Settings.ApplicationMethod = 1;
    Generate("II", Style4Colour1);
    EXPECT_EQ(Engine.Stitches.Upper(), perObject);
    EXPECT_EQ(Engine.StitchCount, stitches);
    EXPECT_EQ(Engine.JumpCount, jumps);
}

TEST_F(EmissionPass, RunAfterAStyleFourLetterStitchesOnInItsCoverEntry) {
    Settings.ApplicationMethod = 0;
    Generate("II", [](int i, GlyphRec& r) {
        r.Style = i == 1 ? 4 : 0;
        r.ColourSlot = 1;
    });
    // The style 4 letter opens entries 1 to 3. The plain run after it has the same colour as entry
    // 3 and continues there instead of opening a fourth.
    EXPECT_EQ(Engine.ColourSequence[0], 3);
    EXPECT_EQ(Engine.Glyphs[2].PartColour[0], 3);
}

TEST_F(EmissionPass, SingleBlockStylesLeaveBlocksOneAndTwoEmpty) {
    for (int method = 0; method <= 1; ++method) {
        for (int style : {3, 7}) {
            SetUp();
            Settings.ApplicationMethod = static_cast<int16_t>(method);
            Generate("I", [style](int, GlyphRec& r) { r.Style = static_cast<int16_t>(style); });
            const GlyphRec& rec = Engine.Glyphs[1];
            EXPECT_EQ(rec.PartStart[0], 0);
            // With one letter and one block, that block is the whole stitch list; the two unused
            // blocks are zero in start, count and entry.
            EXPECT_EQ(rec.PartCount[0], Engine.Stitches.Upper());
            ExpectPart(rec, 1, 0, 0, 0);
            ExpectPart(rec, 2, 0, 0, 0);
            EXPECT_EQ(Engine.ColourSequence[0], 1);
            EXPECT_EQ(Engine.ColourSequence[1], 7);  // an unset colour slot is 7
        }
    }
}

// Only methods 0 and 1 have a pass. With 2 the text is laid out, but the stitch list, the colour
// entries and the stitch count stay empty.
TEST_F(EmissionPass, OtherApplicationMethodEmitsNothing) {
    Settings.ApplicationMethod = 2;
    BuildDezozudud(surface, "Hi", 1050);
    EXPECT_EQ(Engine.Stitches.Upper(), 0);
    EXPECT_EQ(Engine.ColourSequence[0], 0);
    EXPECT_EQ(Engine.ColourSequence.Upper(), 0);
    EXPECT_EQ(Engine.StitchCount, 0);
}

TEST_F(EmissionPass, ObjectWithoutOutlineGetsEmptyBlocksAndAnEmptyBox) {
    for (int method = 0; method <= 1; ++method) {
        SetUp();
        Settings.ApplicationMethod = static_cast<int16_t>(method);
        // Kept records that still point into an earlier, longer stitch list.
        Generate("I I", [](int i, GlyphRec& r) {
            for (int p = 0; p < 3; ++p) {
                // Start values above 5000 lie past the end of the new list, so a block the build
                // fails to reset would send a reader out of bounds.
                r.PartStart[p] = 5000 + i;
                r.PartCount[p] = 40;
                r.PartColour[p] = 9;
            }
            r.Box[0] = -7;
            r.Box[2] = 7;
        });
        const GlyphRec& blank = Engine.Glyphs[2];
        for (int p = 0; p < 3; ++p) ExpectPart(blank, p, 0, 0, 0);
        // The empty box is turned inside out, with minima at 100000 and maxima at -100000, so that
        // the first point widened into it sets all four sides.
        EXPECT_EQ(blank.Box[0], 100000);
        EXPECT_EQ(blank.Box[1], 100000);
        EXPECT_EQ(blank.Box[2], -100000);
        EXPECT_EQ(blank.Box[3], -100000);
        EXPECT_EQ(blank.Character, ' ');
        for (int i : {1, 3}) {
            const GlyphRec& rec = Engine.Glyphs[i];
            EXPECT_LE(rec.PartStart[0] + rec.PartCount[0], Engine.Stitches.Upper());
            // A box with a real width has its left side below its right side; the empty box has
            // them the other way round.
            EXPECT_LT(rec.Box[0], rec.Box[2]);
        }
    }
}

TEST_F(EmissionPass, GroupedBlankOfStyleFourStillOpensItsColoursEntries) {
    Settings.ApplicationMethod = 1;
    Generate("I I", [](int i, GlyphRec& r) {
        r.ColourSlot = i == 2 ? 2 : 1;
        r.Style = i == 2 ? 4 : 0;
    });
    ASSERT_EQ(Engine.ColourSequence[0], 3);
    EXPECT_EQ(Engine.ColourSequence[1], 1);
    EXPECT_EQ(Engine.ColourSequence[2], 2);
    EXPECT_EQ(Engine.ColourSequence[3], 2);
    const GlyphRec& blank = Engine.Glyphs[2];
    EXPECT_EQ(blank.PartCount[0], 0);
    EXPECT_EQ(blank.PartCount[1], 0);
    EXPECT_EQ(blank.PartCount[2], 0);
    EXPECT_EQ(blank.PartColour[1], 2);
    EXPECT_EQ(blank.PartColour[2], 3);
    EXPECT_EQ(blank.Box[0], 100000);
}

TEST_F(EmissionPass, TextLinesRaiseTheLineCountOfRecordZero) {
    Settings.ApplicationMethod = 0;
    BuildDezozudud(surface, "A\r\nB\r\nC", 1050);
    // Record 0 holds the number of text lines. The line breaks take no records of their own, so A,
    // B and C are records 1 to 3.
    EXPECT_EQ(Engine.Glyphs[0].LineNo, 3);
    EXPECT_EQ(Engine.Glyphs[3].LineNo, 3);
    EXPECT_EQ(Engine.Glyphs[2].Character, 'B');
}

TEST_F(EmissionPass, ColourEntriesNeverWrapPastTheLastOne) {
    // 86 style-4 letters need 258 entries in the per-object pass.
    Settings.ApplicationMethod = 0;
    const std::string text(86, 'I');
    Generate(text, Style4Colour1);
    EXPECT_EQ(Engine.ColourSequence[0], MaxColourEntries);
    // Every record carries an entry that exists, in stitching order.
    int previous = 1;
    for (int32_t i = 0; i < Engine.Stitches.Upper(); ++i) {
        // The entry number is stored in each stitch. One that wrapped round would show here as a
        // fall below the previous number.
        const int e = Engine.Stitches[i].ColourSlot;
        ASSERT_GE(e, previous);
        ASSERT_LE(e, MaxColourEntries);
        previous = e;
    }
    // The last letters stay in the last entry.
    const GlyphRec& last = Engine.Glyphs[86];
    // Letter 85 uses entries 253 to 255. Letter 86 would need 256 to 258, so its three blocks stay
    // in 255 and are still stitched.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(last.PartColour[p], MaxColourEntries);
    EXPECT_GT(last.PartCount[2], 0);
}

}  // namespace

namespace {

TEST_F(EmissionPass, AutomaticScalingRegeneratesAtTheChosenSize) {
    Settings.ApplicationMethod = 0;
    // Starts from a height that cannot give the wanted size, so the scaling has to change it and
    // generate a second time within the one call.
    Engine.LetterHeight = 1;
    Engine.AutoScale = 4;  // the larger side becomes 100 mm
    GenerateDesign(nullptr, "Hello", nullptr, nullptr, false, 0x1006, nullptr, nullptr);
    EXPECT_NE(Engine.LetterHeight, 1.0f);
    // The last run started with the scaled height, and found it (almost) right.
    EXPECT_NE(Engine.GeneratedHeight, 1.0f);
    // GeneratedHeight is what the last run started from, and LetterHeight is what that run worked
    // out in turn. A ratio close to 1 means that the scaling has settled.
    EXPECT_NEAR(Engine.GeneratedHeight / Engine.LetterHeight, 1, 0.01);
    // The second run stitched the design at the new height: it measures about 100 mm.
    EXPECT_NEAR(Engine.ThumbWidth, 1000, 3);
    // "Hello" is wider than it is high, so the width is the side that was scaled.
    EXPECT_LT(Engine.ThumbHeight, Engine.ThumbWidth);
    EXPECT_EQ(Engine.Glyphs[1].Character, 'H');
    // The keep flag must be off at the end, or the next generation would hold on to these records.
    EXPECT_FALSE(Engine.KeepGlyphRecords);
}

TEST_F(EmissionPass, AddedObjectsNeverRaiseTheLineCount) {
    App.DataFolder = testsupport::MakeTempDir();
    // Element 0 is left unused; the font sits at index 1 under the name that the added objects
    // give.
    Engine.ContentFonts.Redim(0, 1);
    Engine.ContentFonts[1] = ContentFont{"D050000L", testsupport::ProgramDir() + "/Fonts/D050000L.otf", "", 0};
    AddObject("n", "D050000L", 0, 10, 200);
    AddObject("n", "D050000L", 0, 90, 200);
    Settings.ApplicationMethod = 1;
    BuildDezozudud(surface, "A\r\nB\r\nC", 1050);
    EXPECT_EQ(Engine.Glyphs[0].LineNo, 3);
    // The objects follow the three letters as records 4 and 5. Their line numbers are negative, so
    // they cannot raise the count of 3 in record 0.
    EXPECT_EQ(Engine.Glyphs[4].LineNo, -1);
    EXPECT_EQ(Engine.Glyphs[5].LineNo, -2);
    // The black square of the dingbat font: one figure, its four corners and the closing point.
    EXPECT_EQ(Engine.Glyphs[5].PartCount[0], 5);
    // A positive width also rules out the empty box, whose difference would be -200000.
    EXPECT_GT(Engine.Glyphs[5].Box[2] - Engine.Glyphs[5].Box[0], 40);
}

// Glyphs of an object font keep it registered from the first of them to the
// end of the pass, in both passes: it is registered and removed once per
// generation, not once per glyph, and gone again afterwards.
TEST_F(EmissionPass, AnObjectFontIsRegisteredOncePerGenerationAndGoneAfterIt) {
    App.DataFolder = testsupport::MakeTempDir();
    const std::string file = testsupport::ProgramDir() + "/Fonts/D050000L.otf";
    Engine.ContentFonts.Redim(0, 1);
    Engine.ContentFonts[1] = ContentFont{"D050000L", file, "", 0};
    for (int k = 0; k < 4; ++k) AddObject("n", "D050000L", 0, 10 + 80 * k, 200);
    for (const int16_t method : {0, 1}) {
        SCOPED_TRACE(method);
        Settings.ApplicationMethod = method;
        // The counter runs on from one generation to the next, so only its difference counts.
        // Registering per glyph would give 8 changes for the four objects instead of 2.
        const unsigned changesBefore = PrivateFontGeneration();
        BuildDezozudud(surface, "Hi", 1050);
        EXPECT_EQ(PrivateFontGeneration() - changesBefore, 2u);  // one registration, one removal
        EXPECT_EQ(FontFileRegistrations(file), 0);
        EXPECT_TRUE(PrivateFontFilesOf("D050000L").empty());
        // The data folder is a new temporary one, so a log found here could only come from this
        // test.
        EXPECT_FALSE(FileExists(App.DataFolder + "/Fonts.log"));
        // "Hi" takes records 1 and 2, and the four objects are 3 to 6. They remain in Engine for
        // the second method, as SetUp is not called in between.
        for (int i = 3; i <= 6; ++i) EXPECT_EQ(Engine.Glyphs[i].PartCount[0], 5) << i;  // each its black square
    }
}

}  // namespace
