/*
 * Runs FinishDesign and MeasureDesign on small hand-made designs and checks what they leave in the
 * global Engine. The fixture resets that state, and its loaders put in records, a bounding box,
 * colours and letter records as they stand before finishing. The tests then read back the centred
 * box, the closing jump, the measured size, the border's entries and the letter height. Since the
 * loaders add to counters in Engine, a test that runs several cases calls SetUp again before each
 * load.
 */
#include "common/test_support.h"
#include "services/settings_file.h"
#include "engine/design_finish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/design_model.h"
#include "services/app_globals.h"

namespace {

class DesignFinish : public ::testing::Test {
protected:
    // Fixes the scale for the expected sizes: with 15 twips per pixel and letter height 1, one
    // unit is 15 x 254 / 1440 = 2.6458 tenths of a millimetre.
    void SetUp() override {
        Engine = {};
        testsupport::ZeroViewOptions();
        App.TwipsPerPixelX = 15;
        App.TwipsPerPixelY = 15;
        Engine.LetterHeight = 1;
    }

    // Records in use as the emission pass leaves them (one spare record at the
    // end), with the design box widened over them.
    static void LoadStitches(const std::vector<DesignStitch>& records) {
        const int n = static_cast<int>(records.size());
        // The upper bound is inclusive, so n records get n + 1 places and index n stays free as
        // the spare. Four records give Upper() == 4.
        Engine.Stitches.Redim(0, n);
        for (int i = 0; i < n; ++i) {
            Engine.Stitches[i] = records[i];
            // The counters are incremented, not set, so they are right only when Engine was reset
            // beforehand. The spare record is in neither count.
            if (records[i].Kind == 1)
                Engine.JumpCount++;
            else
                Engine.StitchCount++;
        }
        // Starts with an inverted box so that the first record replaces both corners. With no
        // records the box stays inverted, which is the mark of an empty design.
        Engine.ObjectRanges[0] = {100000, 100000};
        Engine.ObjectRanges[1] = {-100000, -100000};
        for (const DesignStitch& s : records) {
            Engine.ObjectRanges[0].X = std::min<int32_t>(Engine.ObjectRanges[0].X, static_cast<int32_t>(s.X));
            Engine.ObjectRanges[0].Y = std::min<int32_t>(Engine.ObjectRanges[0].Y, static_cast<int32_t>(s.Y));
            Engine.ObjectRanges[1].X = std::max<int32_t>(Engine.ObjectRanges[1].X, static_cast<int32_t>(s.X));
            Engine.ObjectRanges[1].Y = std::max<int32_t>(Engine.ObjectRanges[1].Y, static_cast<int32_t>(s.Y));
        }
        // Entry 0 holds the number of colours in use and the colours follow it: two entries, 3 and
        // 5.
        Engine.ColourSequence.Redim(0, 2);
        Engine.ColourSequence[0] = 2;
        Engine.ColourSequence[1] = 3;
        Engine.ColourSequence[2] = 5;
    }

    // A letter A with the box (10, 20)-(111, 60), a blank and a letter without stitches.
    static void LoadLetters() {
        LoadStitches({{10, 20, 1, 1}, {111, 20, 0, 1}, {111, 60, 0, 2}, {10, 60, 0, 2}});
        Engine.GlyphTable.Redim(0, 3);
        // The lower bound is -1 because the border's record sits at index -1, ahead of the
        // letters, which start at 1.
        Engine.Glyphs.Redim(-1, 3);
        Engine.Glyphs[1].Character = 'A';
        Engine.Glyphs[1].Box[0] = 10;
        Engine.Glyphs[1].Box[1] = 20;
        Engine.Glyphs[1].Box[2] = 111;
        Engine.Glyphs[1].Box[3] = 60;
        Engine.Glyphs[2].Character = ' ';
        Engine.Glyphs[3].Character = 'Q';
        // The same inverted box that marks an empty design, here for a letter without stitches.
        // Shifting it while centring would turn the marker into ordinary coordinates.
        const int32_t empty[4] = {100000, 100000, -100000, -100000};
        for (int q = 0; q < 4; ++q) Engine.Glyphs[3].Box[q] = empty[q];
    }
};

TEST_F(DesignFinish, EmptyDesignEndsAtOnce) {
    Engine.ObjectRanges[0] = {100000, 100000};
    Engine.ObjectRanges[1] = {-100000, -100000};
    // The stale width, the scaling request and the border name are set so that the checks below
    // can tell whether an empty design resets the size and skips both later steps.
    Engine.ThumbWidth = 77;
    Engine.AutoScale = 4;
    Engine.ShapeFileName = "_circle.txt";
    FinishDesign();
    EXPECT_EQ(Engine.ObjectRanges[0].X, 0);
    EXPECT_EQ(Engine.ObjectRanges[0].Y, 0);
    EXPECT_EQ(Engine.ObjectRanges[1].X, 0);
    EXPECT_EQ(Engine.ObjectRanges[1].Y, 0);
    EXPECT_EQ(Engine.ThumbWidth, 0);
    EXPECT_EQ(Engine.ThumbHeight, 0);
    // Even an empty design keeps one record, at index 0, holding default values.
    EXPECT_EQ(Engine.Stitches.Upper(), 0);
    EXPECT_EQ(Engine.Stitches[0], DesignStitch{});
    EXPECT_EQ(Engine.ColourSequence[0], 0);  // no border entry
    EXPECT_EQ(Engine.LetterHeight, 1);       // no scaling
}

TEST_F(DesignFinish, CentresTheBoxWithHalvesToEven) {
    LoadLetters();
    FinishDesign();
    // cx = 60.5 rounds to the even 60, cy = 40.
    EXPECT_EQ(Engine.ObjectRanges[0].X, -50);
    EXPECT_EQ(Engine.ObjectRanges[0].Y, -20);
    // 111 - 60 = 51 while the left edge is 10 - 60 = -50: the offset is a whole number, so a box
    // of odd width ends up half a unit off centre.
    EXPECT_EQ(Engine.ObjectRanges[1].X, 51);
    EXPECT_EQ(Engine.ObjectRanges[1].Y, 20);
    EXPECT_EQ(Engine.Stitches[0].X, -50);
    EXPECT_EQ(Engine.Stitches[0].Y, -20);
    EXPECT_EQ(Engine.Stitches[2].X, 51);
    const int32_t* box = Engine.Glyphs[1].Box;
    // The letter's box has to move by the same offset as its stitches, or the two would no longer
    // match.
    EXPECT_EQ(box[0], -50);
    EXPECT_EQ(box[1], -20);
    EXPECT_EQ(box[2], 51);
    EXPECT_EQ(box[3], 20);
    EXPECT_EQ(Engine.Glyphs[2].Box[0], 0);        // a blank's box is left alone
    EXPECT_EQ(Engine.Glyphs[3].Box[0], 100000);   // an empty box stays empty
    EXPECT_EQ(Engine.Glyphs[3].Box[2], -100000);
    EXPECT_EQ(Engine.Glyphs[-1].PartCount[0], 0);  // no border
}

TEST_F(DesignFinish, ClosingJumpFillsTheSpareRecord) {
    LoadLetters();
    const int32_t jumps = Engine.JumpCount;
    FinishDesign();
    // The bound is still 4: the closing jump goes into the spare place and the array does not
    // grow.
    ASSERT_EQ(Engine.Stitches.Upper(), 4);
    const DesignStitch& closing = Engine.Stitches[4];
    EXPECT_EQ(closing.Kind, 1);
    EXPECT_EQ(closing.X, 0.5f);  // the middle of the centred box (-50 .. 51)
    EXPECT_EQ(closing.Y, 0.0f);
    EXPECT_EQ(closing.ColourSlot, 2);  // the last record's entry: no colour change
    // The closing jump is left out of JumpCount, although its Kind is 1.
    EXPECT_EQ(Engine.JumpCount, jumps);
    EXPECT_EQ(Engine.ColourSequence[0], 2);
}

TEST_F(DesignFinish, MeasuresTheSizeInTenthsOfAMillimetre) {
    LoadLetters();
    FinishDesign();
    // One unit is 15 twips = 2.6458 tenths: 101 x 2.6458 = 267.2, 40 x 2.6458 = 105.8.
    EXPECT_EQ(Engine.ThumbWidth, 267);
    EXPECT_EQ(Engine.ThumbHeight, 106);
    EXPECT_NEAR(Engine.MeasuredWidth, 267.229f, 1e-3);
}

TEST_F(DesignFinish, BorderGetsAnEntryAndTheClosingJumpStaysInsideIt) {
    LoadLetters();
    App.ShapesFolder = testsupport::MakeTempDir();
    // Taken as successive steps, the six pairs start at (0, 0.6), go round a square of side 1.2
    // and return to the start. They give the six border records expected below.
    testsupport::WriteAll(App.ShapesFolder + "/_frame.txt",
                          "1,en:Frame\r\nRELATIVE\r\n6\r\n0;0.6\r\n0.6;0\r\n0;-1.2\r\n-1.2;0\r\n0;1.2\r\n0.6;0\r\n");
    Engine.ShapeFileName = "_frame.txt";
    Engine.BorderColour = 6;
    FinishDesign();
    EXPECT_EQ(Engine.ShapeFileName, "_frame.txt");
    // The border's colour is appended after the lettering's two, so the count goes from 2 to 3 and
    // entry 3 holds colour 6.
    EXPECT_EQ(Engine.ColourSequence[0], 3);
    EXPECT_EQ(Engine.ColourSequence[3], 6);
    EXPECT_EQ(Engine.Glyphs[-1].PartCount[0], 6);
    const int32_t* b = Engine.Glyphs[-1].Box;
    // -50 and 20 are edges of the centred lettering, the same values as in the centring test.
    EXPECT_EQ(b[0], -50);
    EXPECT_EQ(b[3], 20);
    const DesignStitch& closing = Engine.Stitches[Engine.Stitches.Upper()];
    EXPECT_EQ(closing.Kind, 1);
    EXPECT_EQ(closing.X, 0.5f * (b[0] + b[2]));
    EXPECT_EQ(closing.Y, 0.5f * (b[1] + b[3]));
}

TEST_F(DesignFinish, ABorderThatCannotBeBuiltHasNoColourEntry) {
    App.ShapesFolder = testsupport::MakeTempDir();
    // a missing file, a damaged one, and a band too short to stitch
    testsupport::WriteAll(App.ShapesFolder + "/_bad.txt", "1,en:Bad\r\nPOLAR\r\n2\r\n0.5<0\r\nzero<90\r\n");
    testsupport::WriteAll(App.ShapesFolder + "/_short.txt", "0\r\nFILL\r\n3\r\n0;0\r\n1;0\r\n0;1\r\n");
    for (const char* name : {"_missing.txt", "_bad.txt", "_short.txt"}) {
        // Each name needs a fresh start: the previous round has already centred the design, and
        // loading again would add to its counts. The shape name must be set after this, because
        // the reset clears it.
        SetUp();
        LoadLetters();
        Engine.ShapeFileName = name;
        // Taken before finishing, so that any stitches left over from a failed border would show
        // up as a difference.
        const int32_t stitches = Engine.StitchCount;
        FinishDesign();
        EXPECT_EQ(Engine.ColourSequence[0], 2) << name;  // the lettering's two entries only
        EXPECT_EQ(Engine.ColourSequence.Upper(), 2) << name;
        EXPECT_EQ(Engine.StitchCount, stitches) << name;
        EXPECT_EQ(Engine.Glyphs[-1].PartCount[0], 0) << name;
        const DesignStitch& closing = Engine.Stitches[Engine.Stitches.Upper()];
        EXPECT_EQ(closing.ColourSlot, 2) << name;
    }
}

TEST_F(DesignFinish, AutomaticScalingSetsTheLetterHeightForTheChosenSize) {
    // A letter height at which one unit is one tenth of a millimetre.
    const float unitHeight = 1440.0f / (15 * 254);
    struct Case {
        int16_t displayUnits;
        double factor;
    };
    // A chosen size of 4 means 1000 tenths with display units 0 and 4 x 254 = 1016 tenths with 1.
    // The longer side, 500, is fitted to it, giving factors of 2 and 2.032.
    for (const Case c : {Case{0, 1000.0 / 500}, Case{1, 1016.0 / 500}}) {
        SetUp();
        Engine.LetterHeight = unitHeight;
        Engine.AutoScale = 4;
        Settings.DisplayUnits = c.displayUnits;
        LoadStitches({{0, 0, 1, 1}, {500, 200, 0, 1}});
        FinishDesign();
        EXPECT_NEAR(Engine.LetterHeight / unitHeight, c.factor, 1e-5) << c.displayUnits;
        EXPECT_EQ(Engine.ThumbWidth, c.displayUnits == 0 ? 1000 : 1016);
        // The height follows the same factor: 200 x 2 = 400, and 200 x 2.032 = 406.4, which rounds
        // to 406.
        EXPECT_EQ(Engine.ThumbHeight, c.displayUnits == 0 ? 400 : 406);
        // The stitches themselves wait for the second run.
        EXPECT_EQ(Engine.Stitches[1].X, 250);
    }
}

TEST_F(DesignFinish, MeasureDesignTouchesOnlyTheAxesAsked) {
    LoadStitches({{-3.5f, 7, 1, 1}, {12.5f, 9, 0, 1}});
    Engine.Stitches[2] = {1000, 1000, 1, 1};  // the spare record is left out
    // Replaces the box from LoadStitches with recognisable numbers, so an axis that was not asked
    // for can be seen to keep its old values.
    Engine.ObjectRanges[0] = {1, 2};
    Engine.ObjectRanges[1] = {3, 4};
    Engine.ThumbHeight = 55;
    MeasureDesign(true, false);
    EXPECT_EQ(Engine.ObjectRanges[0].X, -4);  // halves to even
    EXPECT_EQ(Engine.ObjectRanges[1].X, 12);
    EXPECT_EQ(Engine.ObjectRanges[0].Y, 2);
    EXPECT_EQ(Engine.ObjectRanges[1].Y, 4);
    EXPECT_EQ(Engine.ThumbWidth, 42);  // 16 x 2.6458 = 42.3
    EXPECT_EQ(Engine.ThumbHeight, 55);
    // The second call measures only Y, from 7 to 9, so the height of 55 kept by the first call is
    // now replaced.
    MeasureDesign(false, true);
    EXPECT_EQ(Engine.ObjectRanges[0].Y, 7);
    EXPECT_EQ(Engine.ThumbHeight, 5);  // 2 x 2.6458 = 5.3
}

}  // namespace
