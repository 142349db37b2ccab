#include "render/needle_simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/needle_shape.h"
#include "render_test_support.h"
#include "services/app_globals.h"
#include "services/settings_file.h"

using rendertest::CountColour;
using rendertest::SetStitches;

namespace {

// What the screen shows at each pump of the slow redraw.
struct Seen {
    int64_t Time;
    float X, Y;                 // the current drawing position
    float NeedleLeft, NeedleTop;
    bool NeedleVisible;
    uint32_t NeedleFill;
    float SurfaceLeft, SurfaceTop;
    int Marks;                  // lit mark pixels around the point (5500, 2250) twips
};

class NeedleSimulationTest : public ::testing::Test {
protected:
    void SetUp() override {
        rendertest::ResetAll();
        // 20 twips per design unit: a move of 50 units is 1000 twips.
        Engine.LetterHeight = 4.0f / 3.0f;
        Engine.ColourSequence.Redim(0, 2);
        Engine.ColourSequence[0] = 2;
        Engine.ColourSequence[1] = 1;
        Engine.ColourSequence[2] = 2;
        Settings.SimDelay = 75;
        App.NeedleSimRunning = true;
        clock_ = 1000;
        NeedleSimulation.Clock = [this] { return clock_++; };
        NeedleSimulation.Pump = [this] {
            seen_.push_back({clock_, surface_.CurrentX, surface_.CurrentY, needle_.Left(), needle_.Top(),
                             needle_.Visible(), needle_.FillColor(), surface_.Left(), surface_.Top(),
                             MarksNearEnd()});
            if (onPump_) onPump_(static_cast<int>(seen_.size()));
        };
        surface_.Move(300, 450);
    }
    void TearDown() override {
        NeedleSimulation = NeedleSimulationState{};
        App.NeedleSimRunning = false;
    }
    int MarksNearEnd() const {
        int n = 0;
        for (int y = 146; y <= 154; ++y)
            for (int x = 362; x <= 370; ++x) n += surface_.GetPixel(x, y) == PreviewRenderer.PreviewGreys[2];
        return n;
    }
    void Run() { DrawStitches(surface_, &needle_, nullptr, nullptr, 1.0f); }
    // The waits between pumps, in milliseconds (the first from the clock's start).
    std::vector<int64_t> Waits() const {
        std::vector<int64_t> w;
        int64_t last = 1000 + 1;  // the clock is taken once before the first wait
        for (const Seen& s : seen_) {
            w.push_back(s.Time - last);
            last = s.Time;
        }
        return w;
    }

    int64_t clock_ = 0;
    Surface surface_{600, 300};  // 9000 x 4500 twips, centre (4500, 2250)
    NeedleShape needle_;
    std::vector<Seen> seen_;
    std::function<void(int)> onPump_;
};

double Length(NeedlePoint a, NeedlePoint b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

}  // namespace

TEST(NeedleSplit, LongMovesGoInPiecesOf300Twips) {
    struct Case {
        float dx, dy;
        std::vector<double> pieces;
    };
    const Case cases[] = {
        {1000, 0, {100, 300, 300, 300}},
        {0, -1000, {100, 300, 300, 300}},
        {600, 800, {100, 300, 300, 300}},    // diagonal: 1000 twips along the move
        {-600, 0, {0, 300, 300}},            // the first piece can be empty
        {300, 0, {300}},                     // exactly 300: one piece
        {120, -160, {200}},
        {0, 0, {0}},
    };
    for (const Case& c : cases) {
        const NeedlePoint from{500, 700};
        const std::vector<NeedlePoint> ends = SplitNeedleMove(from.X, from.Y, from.X + c.dx, from.Y + c.dy);
        ASSERT_EQ(ends.size(), c.pieces.size()) << c.dx << "," << c.dy;
        NeedlePoint at = from;
        for (size_t i = 0; i < ends.size(); ++i) {
            EXPECT_NEAR(Length(at, ends[i]), c.pieces[i], 0.01) << c.dx << "," << c.dy << " piece " << i;
            at = ends[i];
        }
        EXPECT_EQ(ends.back().X, from.X + c.dx);
        EXPECT_EQ(ends.back().Y, from.Y + c.dy);
    }
}

TEST_F(NeedleSimulationTest, AStitchOf1000TwipsIsFourStepsWithItsMarkAfterTheLast) {
    SetStitches({{50, 0, 0, 1}});
    Settings.StitchDotMode = 2;  // small boxes
    Settings.ShowNeedle = true;
    Run();
    // start step, record 0 (at the centre), then the four pieces of record 1
    ASSERT_EQ(seen_.size(), 6u);
    const float xs[4] = {4600, 4900, 5200, 5500};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(seen_[2 + i].X, xs[i], 0.01) << i;
        EXPECT_NEAR(seen_[2 + i].NeedleLeft, xs[i] - 90, 0.01) << i;
        EXPECT_NEAR(seen_[2 + i].NeedleTop, 2250 - 90, 0.01) << i;
    }
    EXPECT_EQ(seen_[2].Marks, 0);
    EXPECT_EQ(seen_[4].Marks, 0);
    EXPECT_GT(seen_[5].Marks, 0);  // the mark only after the fourth piece
    for (int64_t w : Waits()) EXPECT_EQ(w, 75);
    // The run ends with the needle hidden and the picture in place.
    EXPECT_FALSE(needle_.Visible());
    EXPECT_EQ(surface_.Left(), 300);
    EXPECT_EQ(surface_.Top(), 450);
}

TEST_F(NeedleSimulationTest, PausesAtTheStartAtEachColourChangeAndAtTheEnd) {
    Settings.ShowNeedle = true;
    Settings.PauseAtColour = true;
    SetStitches({{5, 0, 0, 1}, {5, 5, 0, 2}, {0, 5, 0, 2}});
    Run();
    // start 500 extra, the first colour none, the same colour none, a change 250, the end 500
    EXPECT_EQ(Waits(), (std::vector<int64_t>{575, 75, 75, 325, 575}));
    // The needle takes the colour of the thread it sews.
    EXPECT_EQ(seen_[0].NeedleFill, static_cast<uint32_t>(Engine.ThreadPalette[7].RGB[1]));  // record 0's entry 0
    EXPECT_EQ(seen_[2].NeedleFill, static_cast<uint32_t>(Engine.ThreadPalette[1].RGB[1]));
    EXPECT_EQ(seen_[3].NeedleFill, static_cast<uint32_t>(Engine.ThreadPalette[2].RGB[1]));
    EXPECT_TRUE(seen_[0].NeedleVisible);
}

TEST_F(NeedleSimulationTest, WithoutTheOptionNoPausesAndDelayZeroRunsAt50) {
    Settings.ShowNeedle = true;
    Settings.SimDelay = 0;
    SetStitches({{5, 0, 0, 1}, {5, 5, 0, 2}});
    Run();
    EXPECT_EQ(Waits(), (std::vector<int64_t>{50, 50, 50, 50}));
    EXPECT_EQ(Settings.SimDelay, 50);
}

TEST_F(NeedleSimulationTest, TheStaticNeedleKeepsItsPlaceWhileThePreviewSlides) {
    Settings.ShowNeedle = true;
    Settings.NeedleStatus = true;
    SetStitches({{10, 0, 0, 1}, {10, 10, 0, 1}});
    Run();
    for (const Seen& s : seen_) {
        EXPECT_FLOAT_EQ(s.SurfaceLeft, 300 + 4500 - s.X);
        EXPECT_FLOAT_EQ(s.SurfaceTop, 450 + 2250 - s.Y);
        // needle position in the preview + preview position = the same place on the screen
        EXPECT_FLOAT_EQ(s.SurfaceLeft + s.NeedleLeft, 300 + 4500 - 90);
    }
    EXPECT_EQ(surface_.Left(), 300);
}

TEST_F(NeedleSimulationTest, ShowNeedleSwitchedDuringTheRunHidesAndShowsIt) {
    Settings.ShowNeedle = true;
    Settings.NeedleStatus = true;
    SetStitches({{10, 0, 0, 1}, {10, 10, 0, 1}, {0, 10, 0, 1}, {0, 0, 0, 1}});
    onPump_ = [](int n) {
        if (n == 2) Settings.ShowNeedle = false;
        if (n == 4) Settings.ShowNeedle = true;
    };
    Run();
    ASSERT_EQ(seen_.size(), 6u);
    EXPECT_TRUE(seen_[1].NeedleVisible);
    EXPECT_FALSE(seen_[2].NeedleVisible);  // hidden at the next step...
    EXPECT_EQ(seen_[2].SurfaceLeft, 300);   // ...and the preview back in its place
    EXPECT_EQ(seen_[2].SurfaceTop, 450);
    EXPECT_TRUE(seen_[4].NeedleVisible);   // shown again
    EXPECT_FLOAT_EQ(seen_[4].SurfaceLeft, 300 + 4500 - seen_[4].X);
    EXPECT_FALSE(needle_.Visible());
}

TEST_F(NeedleSimulationTest, AHiddenLongJumpWalksTheNeedleWithoutDrawing) {
    Settings.ShowNeedle = true;
    Settings.ShowJumps = false;
    SetStitches({{-50, 0, 1, 1}});
    Run();
    ASSERT_EQ(seen_.size(), 6u);
    const float xs[4] = {4400, 4100, 3800, 3500};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(seen_[2 + i].NeedleLeft, xs[i] - 90, 0.01) << i;
    // Only record 0, a stitch of length 0, was drawn: nothing is lit.
    EXPECT_EQ(CountColour(surface_, 0), 600 * 300);
}

TEST_F(NeedleSimulationTest, StoppedHalfWayTheRestIsDrawnAtOnce) {
    Settings.ShowNeedle = true;
    SetStitches({{50, 0, 0, 1}, {50, 50, 0, 2}, {0, 50, 0, 1}});
    onPump_ = [](int n) {
        if (n == 3) App.NeedleSimRunning = false;  // the button clicked during a wait
    };
    Run();
    EXPECT_EQ(seen_.size(), 3u);  // no waits after the stop
    EXPECT_FALSE(needle_.Visible());
    // The whole design is on the picture, as a drawing without the simulation makes it.
    Surface plain(600, 300);
    DrawStitches(plain, nullptr, nullptr, nullptr, 1.0f);
    EXPECT_EQ(surface_.Image(), plain.Image());
}

TEST_F(NeedleSimulationTest, TheShadedLookIsSuspendedAndPutBack) {
    Settings.Effect3D = 2;
    SetStitches({{20, 0, 0, 1}});
    Run();
    EXPECT_EQ(Settings.Effect3D, 2);
    // a plain line: exactly the thread colour along the stitch
    const uint32_t thread = static_cast<uint32_t>(Engine.ThreadPalette[1].RGB[1]);
    for (int x = 301; x < 326; ++x) EXPECT_EQ(surface_.GetPixel(x, 150), thread) << x;
    EXPECT_EQ(surface_.GetPixel(300, 151), 0u);  // no shaded band around it
}

TEST_F(NeedleSimulationTest, WithoutTheSimulationNothingWaits) {
    App.NeedleSimRunning = false;
    Settings.ShowNeedle = true;
    SetStitches({{50, 0, 0, 1}});
    Run();
    EXPECT_TRUE(seen_.empty());
    EXPECT_FALSE(needle_.Visible());
}
