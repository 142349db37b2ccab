/*
 * Checks the arithmetic of window snapping and twip conversion on plain numbers, then the fading
 * of a real widget. SnapWindowPosition takes a position and a work area and returns the new
 * position, so its cases need no window. The fade functions keep their state and level in the
 * global WindowServices between calls, and each fade test starts from a cleared one. A fade starts
 * with a direct step call, and FadeTick then carries it on.
 */
#include "platform/window_services.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const PixelRect kWork{0, 0, 1280, 984};  // a 1280 x 1024 screen with a 40-pixel panel at the bottom

// Two rules meet here: an edge within 8 pixels of the work area's edge snaps to it, and a window
// past an edge is brought back however far off it is. For the right edge, 475 + 800 = 1275 is 5
// short of 1280, so x becomes 480, but 471 + 800 = 1271 is 9 short and stays. At y 500 the bottom
// would be 1100, so y becomes 984 - 600 = 384.
TEST(SnapWindowPosition, Cases) {
    struct Case {
        const char* what;
        WindowPos in;
        WindowPos out;
    } cases[] = {
        {"left edge 8 pixels off snaps", {8, 100, 800, 600}, {0, 100, 800, 600}},
        {"left edge 9 pixels off stays", {9, 100, 800, 600}, {9, 100, 800, 600}},
        {"left edge 8 pixels beyond snaps back", {-8, 100, 800, 600}, {0, 100, 800, 600}},
        {"right edge within 8 pixels lands on it", {475, 100, 800, 600}, {480, 100, 800, 600}},
        {"right edge 9 pixels short stays", {471, 100, 800, 600}, {471, 100, 800, 600}},
        {"partly above the screen: top at 0", {100, -50, 800, 600}, {100, 0, 800, 600}},
        {"below the panel: bottom on the work area", {100, 500, 800, 600}, {100, 384, 800, 600}},
        {"top within 8 pixels snaps", {100, 5, 800, 600}, {100, 0, 800, 600}},
        {"bottom within 8 pixels snaps", {100, 380, 800, 600}, {100, 384, 800, 600}},
        {"wider than the work area: far edge on the right, x negative", {0, 0, 1300, 600}, {-20, 0, 1300, 600}},
        {"near both edges: left wins, then kept inside", {4, 0, 1276, 600}, {0, 0, 1276, 600}},
    };
    for (const Case& c : cases) EXPECT_EQ(SnapWindowPosition(c.in, kWork), c.out) << c.what;
}

TEST(SnapWindowPosition, KeepingUsesTheScreenEdgeNotTheWorkArea) {
    const PixelRect work{100, 50, 1280, 1024};  // a panel on the left and at the top
    // 60 and 30 pixels from the work area's edges is too far to snap, and the window may stay over
    // the panels because it is still on the screen.
    EXPECT_EQ(SnapWindowPosition({40, 20, 800, 600}, work), (WindowPos{40, 20, 800, 600}));
    EXPECT_EQ(SnapWindowPosition({95, 45, 800, 600}, work), (WindowPos{100, 50, 800, 600}));
    // Off the screen, the window comes back to 0, 0 and not to the work area's corner at 100, 50.
    EXPECT_EQ(SnapWindowPosition({-30, -30, 800, 600}, work), (WindowPos{0, 0, 800, 600}));
}

TEST(WindowServices, TrackSizeInPixels) {
    EXPECT_EQ(TwipsToPixelsTrack(12000, 15), 800);
    EXPECT_EQ(TwipsToPixelsTrack(9000, 15), 600);
    // 9014.6 / 15 is about 600.97, so this case tells rounding from truncation.
    EXPECT_EQ(TwipsToPixelsTrack(9014.6f, 15), 601);
}

class FadeTest : public ::testing::Test {
protected:
    void SetUp() override { WindowServices = {}; }
    // Opacity is a fraction from 0 to 1; rounding keeps a value such as 90 / 255 from coming back
    // as 89.
    int Alpha() const { return static_cast<int>(std::lround(window.windowOpacity() * 255)); }
    QWidget window;
};

TEST_F(FadeTest, FadeInThenOut) {
    ASSERT_TRUE(LayeredWindowsSupported());
    // The step applies the level it is given and returns the next one, 15 higher, so the level
    // runs one step ahead of the alpha on screen.
    EXPECT_EQ(FadeInStep(&window, 90), 105);
    EXPECT_EQ(Alpha(), 90);
    EXPECT_EQ(WindowServices.FadeState, 1);
    int expected = 105;
    for (int i = 0; i < 11; ++i) {
        FadeTick(&window);
        // Ten ticks show 105 to 240 with the fade still running; the eleventh reaches 255 and ends
        // it, so it is checked after the loop.
        if (i < 10) {
            EXPECT_EQ(Alpha(), expected) << "step " << i;
            EXPECT_EQ(WindowServices.FadeState, 1);
        }
        expected += 15;
    }
    EXPECT_EQ(WindowServices.FadeState, 0);
    EXPECT_EQ(WindowServices.FadeLevel, 270);
    EXPECT_EQ(Alpha(), 255);  // opaque

    FadeTick(&window);  // idle: nothing happens
    EXPECT_EQ(WindowServices.FadeLevel, 270);

    FadeOutStep(&window);
    EXPECT_EQ(Alpha(), 255);
    EXPECT_EQ(WindowServices.FadeState, 2);
    // The direct call showed 255, so these ticks show 240 down to 90, and the level is left one
    // step below, at 75.
    for (int i = 0; i < 11; ++i) FadeTick(&window);
    EXPECT_EQ(Alpha(), 90);
    EXPECT_EQ(WindowServices.FadeLevel, 75);
    EXPECT_EQ(WindowServices.FadeState, 2);
    FadeTick(&window);  // below 90: no step, state stays
    EXPECT_EQ(WindowServices.FadeLevel, 75);
    EXPECT_EQ(WindowServices.FadeState, 2);
    FadeOutStep(&window);  // a direct call ends the fade-out
    EXPECT_EQ(WindowServices.FadeState, 0);
    EXPECT_EQ(Alpha(), 90);
}

TEST_F(FadeTest, AlphaGoesToTheTopVisibleWindow) {
    window.show();
    // The parent owns the child and deletes it, so the test does not.
    QWidget* child = new QWidget(&window);
    child->show();
    EXPECT_EQ(TopVisibleAncestor(child), &window);
    EXPECT_EQ(TopVisibleAncestor(&window), &window);
    // A child has no opacity of its own on screen, so the alpha must show up on the window that
    // holds it.
    SetWindowAlpha(child, 120);
    EXPECT_EQ(Alpha(), 120);
    MakeOpaque(child);
    EXPECT_EQ(Alpha(), 255);
}

}  // namespace
