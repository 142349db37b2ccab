// The timer tick, the request worker, typing, the wait animation, the slow
// redraw and the toolbar images.
#include <QElapsedTimer>
#include <QLabel>
#include <QBackingStore>
#include <QPushButton>

#include "common/paint_counter.h"
#include "ui/main_fixture.h"
#include "ui/main/busy_sign.h"
#include "ui/main/main_pictures.h"
#include "ui/main/pointer_feedback.h"

namespace {

void Post(int kind, bool keep = false, int target = 0, const GlyphRec& props = {}) {
    ASSERT_TRUE(PostRequest(kind, "Hello", props, keep, target, 0));
}

}  // namespace

// The busy sign over a button: taken down before any paint showed it, it
// leaves the window as it was without repainting the button; once painted,
// hiding it repaints what it covered.
TEST(BusySignTest, OnlyASignThatWasPaintedRepaintsWhatItCovered) {
    QWidget window;
    window.resize(120, 60);
    QPushButton below("Slow redraw", &window);
    below.setGeometry(0, 0, 100, 30);
    BusySign sign(&window);
    sign.setPixmap(QPixmap::fromImage(DrawBusySign()));
    sign.setGeometry(40, 5, 16, 16);
    sign.setVisible(false);
    window.show();
    auto settle = [] {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    };
    settle();
    auto* shown = dynamic_cast<QImage*>(window.backingStore()->paintDevice());
    ASSERT_NE(shown, nullptr);
    const QImage before = shown->copy();
    testsupport::PaintCounter counter;
    below.installEventFilter(&counter);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Shown and taken down within a tick: the repaint the showing asks
        // for runs in the tick's pumps, the window paints only after it.
        counter.count = 0;
        sign.setVisible(true);
        EXPECT_FALSE(sign.isHidden());
        QCoreApplication::sendPostedEvents(&sign, QEvent::UpdateLater);
        sign.setVisible(false);
        EXPECT_TRUE(sign.isHidden());
        settle();
        EXPECT_EQ(counter.count, 0);
        EXPECT_EQ(shown->copy(), before);
        // Shown long enough to be painted: hiding it restores the button.
        sign.setVisible(true);
        settle();
        EXPECT_NE(shown->copy(), before);  // the sign is on the screen
        counter.count = 0;
        sign.setVisible(false);
        settle();
        EXPECT_GT(counter.count, 0);
        EXPECT_EQ(shown->copy(), before);
    }
    below.removeEventFilter(&counter);
}

TEST_F(MainWindowTest, EmptyRingTickChangesOnlyTheCounters) {
    MainWindow& w = Load();
    const int16_t phase = Main.TickPhase;
    Main.HintCountdown = 5;
    w.Tim_Timer();
    EXPECT_EQ(Main.TickPhase, (phase + 1) % 10);
    EXPECT_EQ(Main.HintCountdown, 4);
    EXPECT_EQ(w.GenerationCount, 0);
    EXPECT_TRUE(w.Wrn->isHidden());
    EXPECT_EQ(Engine.RequestCount, 0);
}

TEST_F(MainWindowTest, KindOneGeneratesOnceOrTwiceByTheEffects) {
    MainWindow& w = Load();
    struct Case { int32_t effect; int generations; };
    // no effect; angle effect; size effect; both; colour mode alone
    const Case cases[] = {{0, 1}, {0x000001, 2}, {0x000300, 2}, {0x000205, 2}, {0x070000, 1}};
    for (const Case& c : cases) {
        Engine.EffectWord = c.effect;
        w.GenerationCount = 0;
        for (int i = 0; i < 7; ++i) w.SetColTag(i, "1");
        Post(1, false);
        w.Tim_Timer();
        EXPECT_EQ(w.GenerationCount, c.generations) << std::hex << c.effect;
        EXPECT_EQ(Engine.RequestCount, 0);
        EXPECT_TRUE(w.Wrn->isHidden());
        EXPECT_TRUE(w.Prv->Enabled());
        for (int i = 0; i < 7; ++i) EXPECT_EQ(w.ColTag(i), "2");
    }
}

TEST_F(MainWindowTest, OneRequestPerTickInPostingOrder) {
    MainWindow& w = Load();
    Surface sample(100, 100);
    Engine.PreviewPicture = &sample;  // a dialog owns the sample picture
    Post(1);
    Post(1, true);  // keeps the records the first builds, so it cannot replace it
    Post(2);
    w.Tim_Timer();
    EXPECT_EQ(Engine.RequestCount, 2);
    EXPECT_EQ(Engine.RequestRead, 1);
    w.Tim_Timer();
    w.Tim_Timer();
    EXPECT_EQ(Engine.RequestCount, 0);
    EXPECT_EQ(w.GenerationCount, 3);
}

TEST_F(MainWindowTest, RequestsWaitWhileBusyGeneratingServingOrExiting) {
    MainWindow& w = Load();
    Post(1);
    Engine.Generating = true;
    w.Tim_Timer();
    EXPECT_EQ(Engine.RequestCount, 1);
    Engine.Generating = false;
    Engine.RequestBusy = true;
    w.Tim_Timer();
    EXPECT_EQ(Engine.RequestCount, 1);
    Engine.RequestBusy = false;
    Main.Serving = true;  // a pump inside a slot being served
    w.Tim_Timer();
    EXPECT_EQ(Engine.RequestCount, 1);
    EXPECT_EQ(w.GenerationCount, 0);
    Main.Serving = false;
    App.Exiting = true;
    const int16_t phase = Main.TickPhase;
    w.Tim_Timer();
    EXPECT_EQ(Engine.RequestCount, 1);
    EXPECT_EQ(Main.TickPhase, (phase + 1) % 10);  // the counters (and the fade) still advance
    App.Exiting = false;
    w.Tim_Timer();
    EXPECT_EQ(Engine.RequestCount, 0);
}

TEST_F(MainWindowTest, KindZeroCopiesThePropertyBlock) {
    MainWindow& w = Load();
    Engine.Glyphs.Redim(-1, 3);
    GlyphRec props;
    props.Style = 5;
    props.ColourSlot = 3;
    props.Rotation = 12;
    Post(0, false, 2, props);
    Post(0, false, 40, props);  // outside the records: nothing to restyle
    w.Tim_Timer();
    w.Tim_Timer();
    EXPECT_EQ(Engine.Glyphs[2], props);
    EXPECT_EQ(Engine.Glyphs[3], GlyphRec{});
    EXPECT_EQ(Engine.RequestCount, 0);
    EXPECT_EQ(w.GenerationCount, 0);
}

TEST_F(MainWindowTest, MagnifierDrawnWhenShownAtTwiceOrFourTimes) {
    MainWindow& w = Load();
    App.MainReady = true;
    w.Prv->SetPixelSize(200, 100);
    struct Case { int16_t flags; bool pending; int factor; };
    // mode 0 never draws; modes 1-3 wait while hidden; power glass draws at four times
    for (const Case& c : {Case{4, false, 0}, Case{3, true, 2}, Case{3 | 8, true, 4}}) {
        Settings.MagGlassFlags = c.flags;
        w.LeavePreview();
        w.MagnifierPending = false;
        w.MagnifierRenders = 0;
        Post(1);
        w.Tim_Timer();
        EXPECT_EQ(w.MagnifierRenders, 0) << c.flags;
        EXPECT_EQ(w.MagnifierPending, c.pending) << c.flags;
        w.Prv_MouseMove(0, 0, 30, 30);  // mode 3 shows the glass anywhere
        w.Prv_MouseMove(0, 0, 45, 30);  // drawn once, not at every move
        EXPECT_EQ(w.MagnifierRenders, c.pending ? 1 : 0) << c.flags;
        EXPECT_FALSE(w.MagnifierPending);
        if (c.factor) {
            EXPECT_EQ(QSize(w.Glass->PixelWidth(), w.Glass->PixelHeight()), QSize(200 * c.factor, 100 * c.factor));
        }
        if (!c.pending) continue;
        // a shown magnifier follows each regeneration at once
        Post(1);
        w.Tim_Timer();
        EXPECT_EQ(w.MagnifierRenders, 2) << c.flags;
        EXPECT_FALSE(w.MagnifierPending);
    }
}

TEST_F(MainWindowTest, LateMagnifierShowsTheDesignAsTheRegenerationLeftIt) {
    MainWindow& w = Load();
    App.MainReady = true;
    Settings.MagGlassFlags = 3;
    Settings.Effect3D = 2;
    Post(1);
    w.Tim_Timer();
    ASSERT_TRUE(w.MagnifierPending);
    // what drawing it right after the regeneration gave, with the frame over the design's middle
    const float x = w.Prv->Width() / 2, y = w.Prv->Height() / 2;
    const MagnifierPlace place = MagnifierPlaceFor(Settings.MagGlassFlags, x, y, static_cast<float>(w.imGlass->width() * 15),
                                                 static_cast<float>(w.imGlass->height() * 15));
    w.Glass->Move(place.GlassLeft, place.GlassTop);
    w.RenderMagnifier();
    const QRect drawn = w.GlassDrawn;
    ASSERT_FALSE(drawn.isEmpty());
    const QImage atOnce = w.Glass->Image().copy(drawn);
    w.Glass->ClearAll(0x123456);
    w.MagnifierPending = true;
    w.Prv_MouseMove(0, 0, x, y);
    EXPECT_TRUE(w.GlassDrawn.contains(drawn));  // and a margin, for the pointer moves
    EXPECT_EQ(w.Glass->Image().copy(drawn), atOnce);
    int stitched = 0;
    for (int py = 0; py < atOnce.height(); ++py)
        for (int px = 0; px < atOnce.width(); ++px) stitched += atOnce.pixel(px, py) != atOnce.pixel(0, 0);
    EXPECT_GT(stitched, 1000);
    // nothing is drawn beyond what the frame can show without another drawing
    EXPECT_EQ(w.Glass->GetPixel(0, 0), 0x123456u);

    // a dialog's sample replaces the design's stitches: the waiting picture is drawn before
    w.LeavePreview();
    ASSERT_TRUE(PostRequest(1, "Hi", GlyphRec{}, false, 0, 0));
    w.Tim_Timer();
    ASSERT_TRUE(w.MagnifierPending);
    Surface sample(100, 100);
    Engine.PreviewPicture = &sample;
    const int renders = w.MagnifierRenders;
    ASSERT_TRUE(PostRequest(2, "Zz", GlyphRec{}, false, 0, 0));
    w.Tim_Timer();
    Engine.PreviewPicture = nullptr;
    EXPECT_EQ(w.MagnifierRenders, renders + 1);
    EXPECT_FALSE(w.MagnifierPending);
    EXPECT_NE(w.Glass->Image().copy(drawn), atOnce);  // "Hi", not the "Hello" before
    // the sample's stitches are no design to draw the magnifier from when the
    // pointer takes the frame elsewhere
    Engine.PreviewPicture = &sample;
    w.Prv_MouseMove(0, 0, 15, 15);
    Engine.PreviewPicture = nullptr;
    EXPECT_FALSE(MagnifierCovers(w.GlassDrawn, w.MagnifierShownNow()));
    EXPECT_EQ(w.MagnifierRenders, renders + 1);
    // the design's next regeneration draws it again where the frame is
    w.LeavePreview();
    ASSERT_TRUE(PostRequest(1, "Hi", GlyphRec{}, false, 0, 0));
    w.Tim_Timer();
    w.Prv_MouseMove(0, 0, 15, 15);
    EXPECT_EQ(w.MagnifierRenders, renders + 2);
}

TEST_F(MainWindowTest, LateMagnifierRunsNoTickInsideTheMouseMove) {
    MainWindow& w = Load();
    App.MainReady = true;
    Settings.MagGlassFlags = 3;
    Post(1);
    w.Tim_Timer();
    ASSERT_TRUE(w.MagnifierPending);
    Post(1);  // waiting for the next tick
    ASSERT_TRUE(w.Tim->isActive());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30) {}  // the timer is due: any event pump would serve the request
    const int generations = w.GenerationCount;
    w.Prv_MouseMove(0, 0, 30, 30);
    EXPECT_FALSE(w.MagnifierPending);
    EXPECT_EQ(Engine.RequestCount, 1);
    EXPECT_EQ(w.GenerationCount, generations);
    while (Engine.RequestCount) DropRequest();
}

TEST_F(MainWindowTest, TenthTickWorkWaitsForMainReady) {
    MainWindow& w = Load();
    Engine.TextAlignment = 2;
    Main.TickPhase = 0;
    Ticks(10);
    EXPECT_TRUE(w.Tx[2]->isHidden());
    App.MainReady = true;
    Ticks(10);
    EXPECT_FALSE(w.Tx[2]->isHidden());
    EXPECT_TRUE(w.Tx[1]->isHidden());
    EXPECT_TRUE(w.Tx[2]->isEnabled());
}

TEST_F(MainWindowTest, SlowRedrawStopsTheRefreshUntilItEnds) {
    MainWindow& w = Load();
    App.MainReady = true;
    Engine.TextAlignment = 1;
    App.NeedleSimRunning = true;
    Main.TickPhase = 9;
    w.Tim_Timer();  // the tenth tick: text boxes disabled, refresh marked done
    EXPECT_TRUE(Main.BusyRefreshDone);
    EXPECT_FALSE(w.Tx[1]->isEnabled());
    Post(1);
    Ticks(20);  // every later tick returns at once
    EXPECT_EQ(Main.TickPhase, 0);
    EXPECT_EQ(Engine.RequestCount, 1);
    App.NeedleSimRunning = false;
    Ticks(10);
    EXPECT_FALSE(Main.BusyRefreshDone);
    EXPECT_EQ(Engine.RequestCount, 0);
    EXPECT_TRUE(w.Tx[1]->isEnabled());
}

TEST_F(MainWindowTest, WaitAnimationShowsEachOfItsEightFramesOnce) {
    MainWindow& w = Load();
    w.ShowWait(true);
    EXPECT_TRUE(Main.WaitOn);
    QLabel* strip = w.picWt[0];
    std::vector<int> lefts{strip->x() * 15};
    while (!w.imWait->isHidden() && lefts.size() < 20) {
        Ticks(10);
        lefts.push_back(strip->x() * 15);
    }
    const std::vector<int> expected{0, -765, -1530, -2295, -3060, -3825, -4590, -5355, 0};
    EXPECT_EQ(lefts, expected);
    EXPECT_TRUE(w.imWait->isHidden());
    EXPECT_EQ(Main.WaitSteps, 0);
}

TEST_F(MainWindowTest, WaitAnimationUsesTheDarkStripWithTexture) {
    MainWindow& w = Load();
    Settings.BackTexture = true;
    w.ShowWait(true);
    EXPECT_FALSE(w.picWt[1]->isHidden());
    EXPECT_TRUE(w.picWt[0]->isHidden());
    Ticks(10);
    EXPECT_EQ(w.picWt[1]->x() * 15, -765);
}

TEST_F(MainWindowTest, ShowWaitFalseReturnsOnceTheAnimationHasRun) {
    MainWindow& w = Load();
    QElapsedTimer clock;
    clock.start();
    w.ShowWait(true);
    w.ShowWait(false);
    EXPECT_GE(clock.elapsed(), 700);  // eight frames of 100 ms
    EXPECT_TRUE(w.imWait->isHidden());
    EXPECT_FALSE(Main.WaitOn);
    EXPECT_FALSE(Main.WaitStop);
}

TEST_F(MainWindowTest, ToolbarImagesFollowTheirButtons) {
    MainWindow& w = Load();
    w.ApplyLook(0);
    const QImage enabled = w.imSizePicture;
    w.Btn[2]->setEnabled(false);
    w.RefreshToolButtons();
    EXPECT_TRUE(Main.ToolButtonStates[1]);
    EXPECT_FALSE(Main.ToolButtonStates[0]);
    // image 1 changed, the others are untouched
    EXPECT_NE(w.imSizePicture.copy(48, 0, 48, 25), enabled.copy(48, 0, 48, 25));
    EXPECT_EQ(w.imSizePicture.copy(0, 0, 48, 25), enabled.copy(0, 0, 48, 25));
    EXPECT_EQ(w.imSizePicture.copy(96, 0, 144, 25), enabled.copy(96, 0, 144, 25));
    w.Btn[2]->setEnabled(true);
    w.RefreshToolButtons();
    EXPECT_FALSE(Main.ToolButtonStates[1]);
    EXPECT_EQ(w.imSizePicture, enabled);
}

TEST_F(MainWindowTest, SlowRedrawStartIgnoredWhileGeneratingStopAlwaysWorks) {
    MainWindow& w = Load();
    Engine.Generating = true;
    w.sr_Click();
    EXPECT_FALSE(App.NeedleSimRunning);
    EXPECT_EQ(Engine.RequestCount, 0);
    Engine.Generating = false;
    // a stop click arriving during the simulation, even while a wait ends
    App.NeedleSimRunning = true;
    Main.WaitStop = true;
    Settings.Effect3D = 2;
    w.sr_Click();
    EXPECT_FALSE(App.NeedleSimRunning);
    EXPECT_EQ(Engine.RequestCount, 1);  // drawn again in the shaded look
    EXPECT_TRUE(Engine.RequestQueue[0].KeepRecords);
    Main.WaitStop = false;
    Engine = EngineState{};
    Settings.Effect3D = 2;
    w.sr_Click();  // a full start: generates outside the queue and ends
    EXPECT_FALSE(App.NeedleSimRunning);
    EXPECT_EQ(Engine.RequestCount, 1);
}

TEST_F(MainWindowTest, GeneratorNotesAreNeverShownInsideATick) {
    MainWindow& w = Load();
    App.MainReady = true;
    Engine.GeneratorNotes = "A character is missing.";
    {
        TickScope tick;
        w.Prv_MouseMove(0, 0, 100, 100);
    }
    EXPECT_EQ(Engine.GeneratorNotes, "A character is missing.");
}
