#include "services/settings_file.h"
#include "render/object_frames.h"

#include <gtest/gtest.h>

#include "render_test_support.h"

using rendertest::CountColour;
using rendertest::SetStitches;
using rendertest::Snapshot;

namespace {

// Three letters in a 200 x 200 pixel preview (one design unit per pixel,
// design origin at pixel (100, 100)); letters 2 and 3 overlap.
class ObjectFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        rendertest::ResetAll();
        Engine.Glyphs.Redim(-1, 4);
        SetBox(-1, -5, -5, 40, 20);
        SetBox(1, 0, 0, 10, 10);
        SetBox(2, 20, 0, 30, 10);
        SetBox(3, 25, 5, 35, 15);
        Engine.Glyphs[4].Box[0] = 100000;  // a blank: no stitches
        Engine.ObjectRanges[0] = {-5, -5};
        Engine.ObjectRanges[1] = {40, 20};
        SetStitches({{0, 0, 1, 1}, {10, 10, 0, 1}, {20, 0, 1, 1}, {35, 15, 0, 2}});
        DrawStitches(prv, nullptr, nullptr, nullptr, 1.0f);
        clean = Snapshot(prv);
    }
    static void SetBox(int i, int x1, int y1, int x2, int y2) {
        int32_t* b = Engine.Glyphs[i].Box;
        b[0] = x1;
        b[1] = y1;
        b[2] = x2;
        b[3] = y2;
    }
    // Twips of the preview at design point (u, v).
    static float Tx(float u) { return 1500 + 15 * u; }
    Surface prv{200, 200};
    QImage clean;
};

}  // namespace

TEST_F(ObjectFrameTest, FramesAndTheGuideDrawnTwiceRestoreThePicture) {
    DrawObjectFrame(prv, 1);
    EXPECT_NE(Snapshot(prv), clean);
    // The frame lies 2 pixels outside the box: top-left corner at (98, 98).
    EXPECT_EQ(prv.GetPixel(98, 98), ObjectFrameColour);
    DrawObjectFrame(prv, 1);
    EXPECT_EQ(Snapshot(prv), clean);

    DrawObjectFrameFor(prv, 2);
    DrawObjectFrameFor(prv, -1);
    EXPECT_EQ(Engine.HoverObject, -1);
    DrawObjectFrameFor(prv, 0);
    EXPECT_EQ(Snapshot(prv), clean);

    Settings.AxesShown = true;
    Engine.Glyphs[1].Selected = -1;
    Engine.Glyphs[3].Selected = -1;
    UpdateSelectionGuide(prv);
    EXPECT_EQ(ObjectFrames.SelectionState[0].X, 0);
    EXPECT_EQ(ObjectFrames.SelectionState[1].Y, 15);
    EXPECT_EQ(prv.GetPixel(199, 100), 0x303030u);  // the guide crosses the whole width
    EXPECT_EQ(prv.GetPixel(135, 0), 0x303030u);
    Engine.Glyphs[1].Selected = 0;
    Engine.Glyphs[3].Selected = 0;
    UpdateSelectionGuide(prv);
    EXPECT_EQ(Snapshot(prv), clean);
    EXPECT_EQ(ObjectFrames.SelectionState[0].X, 100000);
}

TEST_F(ObjectFrameTest, BorderFrameIncludesTheDesignBox) {
    SetBox(-1, -3, -3, 38, 18);
    DrawObjectFrame(prv, -1);
    EXPECT_EQ(prv.GetPixel(93, 93), ObjectFrameColour);  // design box (-5, -5) minus 2 pixels
    EXPECT_EQ(prv.GetPixel(95, 95), ObjectFrameColour);  // border box (-3, -3) minus 2 pixels
    DrawObjectFrame(prv, -1);
    EXPECT_EQ(Snapshot(prv), clean);
}

TEST_F(ObjectFrameTest, HitTestBetweenLettersOnTheBorderRingAndOverlaps) {
    // Between letters 1 and 2, inside the design box: no hit.
    EXPECT_TRUE(HitTestObject(prv, Tx(15), Tx(5), false));
    EXPECT_EQ(Engine.HoverObject, 0);
    EXPECT_EQ(prv.MousePointer(), MousePointerDefault);
    EXPECT_EQ(Snapshot(prv), clean);
    // Overlapping boxes: the lower record wins.
    EXPECT_TRUE(HitTestObject(prv, Tx(27), Tx(7), false));
    EXPECT_EQ(Engine.HoverObject, 2);
    EXPECT_EQ(prv.MousePointer(), MousePointerCustom);
    // Near the edge of the design box: the border ring only with a border shape.
    EXPECT_TRUE(HitTestObject(prv, Tx(-4), Tx(5), false));
    EXPECT_EQ(Engine.HoverObject, 0);
    Engine.ShapeFileName = "_Oval.txt";
    EXPECT_TRUE(HitTestObject(prv, Tx(-4), Tx(5), false));
    EXPECT_EQ(Engine.HoverObject, -1);
    // The border's box is the design box here: its frame is drawn once, not wiped out.
    EXPECT_EQ(prv.GetPixel(93, 93), ObjectFrameColour);
    // The inner area of the border is no hit.
    EXPECT_TRUE(HitTestObject(prv, Tx(15), Tx(15), false));
    EXPECT_EQ(Engine.HoverObject, 0);
    EXPECT_EQ(Snapshot(prv), clean);
    // Outside the design box.
    EXPECT_FALSE(HitTestObject(prv, Tx(60), Tx(5), false));
    // Half a unit rounds upward: 10.5 units lies in letter 1 (0..10)? No, it gives 11.
    EXPECT_TRUE(HitTestObject(prv, Tx(10.5f), Tx(5), false));
    EXPECT_EQ(Engine.HoverObject, 0);
    EXPECT_TRUE(HitTestObject(prv, Tx(10.4f), Tx(5), false));
    EXPECT_EQ(Engine.HoverObject, 1);
}

TEST_F(ObjectFrameTest, ClicksToggleSelectionWithoutDoubleFrames) {
    HitTestObject(prv, Tx(5), Tx(5), false);  // hover frame on letter 1
    const QImage hovered = Snapshot(prv);
    HitTestObject(prv, Tx(5), Tx(5), true);  // click: selected, no second frame
    EXPECT_EQ(Engine.Glyphs[1].Selected, -1);
    EXPECT_EQ(Snapshot(prv), hovered);
    HitTestObject(prv, Tx(15), Tx(5), false);  // moving off keeps the selected frame
    EXPECT_EQ(Engine.HoverObject, 1);
    EXPECT_EQ(Snapshot(prv), hovered);
    HitTestObject(prv, Tx(5), Tx(5), true);  // second click: deselected, frame stays as hover frame
    EXPECT_EQ(Engine.Glyphs[1].Selected, 0);
    EXPECT_EQ(Snapshot(prv), hovered);
    HitTestObject(prv, Tx(15), Tx(5), false);
    EXPECT_EQ(Snapshot(prv), clean);
}

TEST_F(ObjectFrameTest, RefreshSelectionClearsAndRedrawsConsistently) {
    Settings.AxesShown = true;
    Engine.Glyphs[1].Selected = -1;
    Engine.Glyphs[2].Selected = -1;
    Engine.Glyphs[4].Selected = -1;  // a blank adds nothing to the guide
    RefreshSelection(prv, 2);
    EXPECT_EQ(ObjectFrames.SelectionState[1].X, 30);
    const QImage selected = Snapshot(prv);
    EXPECT_NE(selected, clean);
    // Hover over a selected letter, then clear the selection: its frame stays
    // as the hover frame, and moving away leaves the clean picture.
    HitTestObject(prv, Tx(5), Tx(5), false);
    EXPECT_EQ(Snapshot(prv), selected);
    RefreshSelection(prv, 1);
    EXPECT_EQ(Engine.Glyphs[1].Selected, 0);
    EXPECT_EQ(Engine.Glyphs[2].Selected, 0);
    EXPECT_EQ(ObjectFrames.SelectionState[0].X, 100000);
    HitTestObject(prv, Tx(15), Tx(5), false);
    EXPECT_EQ(Engine.HoverObject, 0);
    EXPECT_EQ(Snapshot(prv), clean);

    // A fresh drawing carries the selected frames and guide again.
    Engine.Glyphs[3].Selected = -1;
    DrawStitches(prv, nullptr, nullptr, nullptr, 1.0f);
    EXPECT_NE(Snapshot(prv), clean);
    RefreshSelection(prv, 1);
    EXPECT_EQ(Snapshot(prv), clean);

    // Without AxesShown an existing guide goes and none is drawn.
    Engine.Glyphs[2].Selected = -1;
    RefreshSelection(prv, 2);
    Settings.AxesShown = false;
    UpdateSelectionGuide(prv);
    DrawObjectFrame(prv, 2);
    EXPECT_EQ(Snapshot(prv), clean);
}

TEST_F(ObjectFrameTest, AnEmptyDesignHasNothingToHit) {
    Engine.Glyphs.Redim(-1, 0);
    Engine.HoverObject = 0;
    EXPECT_FALSE(HitTestObject(prv, Tx(5), Tx(5), true));
    EXPECT_EQ(Snapshot(prv), clean);
    // A zoom of 0 cannot divide by zero.
    Engine.Glyphs.Redim(-1, 1);
    Engine.ZoomFactor = 0;
    HitTestObject(prv, Tx(5), Tx(5), false);
}
