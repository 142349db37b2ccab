// What the preview answers to the mouse: tooltips, the idle hint, the
// magnifier, the ruler marks and crosshair, and the toolbar zones.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include "common/language_fixture.h"
#include "platform/pointer_platform.h"
#include "services/messages.h"
#include "render/preview_renderer.h"
#include "ui/main/pointer_feedback.h"
#include "ui/main_fixture.h"

namespace {

void UseFeedbackTexts() {
    testsupport::SetLanguageTable({{0x2001, "Hint"},
                                   {0x200F, "Letter %1"},
                                   {0x2010, "(%1+%2+%3)"},
                                   {0x2011, "Zone0"},
                                   {0x2012, "Zone1"},
                                   {0x2013, "Zone2"},
                                   {0x2014, "Zone3"},
                                   {0x2015, "Zone4"},
                                   {0x2016, "Border %1"},
                                   {0x2017, "Object %1"}});
}

TEST(PreviewToolTip, CountsOfTheHoveredObjectByItsKind) {
    UseFeedbackTexts();
    auto design = std::make_unique<EngineState>();
    design->Glyphs.Redim(-1, 2);
    design->Glyphs[1].LineNo = 1;
    design->Glyphs[1].PartCount[0] = 120;
    design->Glyphs[2].LineNo = -1;
    design->Glyphs[2].PartCount[0] = 7;
    design->Glyphs[-1].PartCount[0] = 300;
    design->HoverObject = 1;
    EXPECT_EQ(PreviewToolTip(*design, true, 0), " Letter 120 ");
    design->Glyphs[1].PartCount[1] = 30;
    EXPECT_EQ(PreviewToolTip(*design, true, 0), " Letter 150 (120+30+0) ");
    design->HoverObject = 2;
    EXPECT_EQ(PreviewToolTip(*design, true, 0), " Object 7 ");
    design->HoverObject = -1;
    EXPECT_EQ(PreviewToolTip(*design, true, 900), " Border 300 ");
    // an object without stitches in its first block, or nothing hovered: no tooltip, and no hint inside
    design->Glyphs[1].PartCount[0] = 0;
    design->HoverObject = 1;
    EXPECT_EQ(PreviewToolTip(*design, true, 900), "");
    design->HoverObject = 0;
    EXPECT_EQ(PreviewToolTip(*design, true, 900), "");
}

TEST(PreviewToolTip, IdleHintDuringTheFirstThreeSecondsOfTheCycle) {
    UseFeedbackTexts();
    auto design = std::make_unique<EngineState>();
    for (int countdown : {1000, 701}) EXPECT_EQ(PreviewToolTip(*design, false, countdown), " Hint ") << countdown;
    for (int countdown : {700, 1, 0}) EXPECT_EQ(PreviewToolTip(*design, false, countdown), "") << countdown;
}

TEST(Magnifier, ShownByModeAndPlacedOnTheMagnifiedPoint) {
    struct Case {
        int flags, hover;
        bool inside, shown;
    };
    const Case cases[] = {{0, 1, true, false}, {1, 1, true, true},  {1, -1, true, false}, {1, 0, true, false},
                          {2, 0, true, true},  {2, 0, false, false}, {3, 0, false, true},  {7, 0, false, true}};
    for (const Case& c : cases) EXPECT_EQ(MagnifierShown(c.flags, c.hover, c.inside), c.shown) << c.flags << c.hover;

    // 2295 x 1035 frame: halves 1147 and 517 (rounded down)
    const MagnifierPlace two = MagnifierPlaceFor(3, 300, 150, 2295, 1035);
    EXPECT_EQ(two.Power, 2);
    EXPECT_FLOAT_EQ(two.GlassLeft, -600 + 1147);
    EXPECT_FLOAT_EQ(two.GlassTop, -300 + 517);
    const MagnifierPlace four = MagnifierPlaceFor(8 | 4 | 3, 300, 150, 2295, 1035);
    EXPECT_EQ(four.Power, 4);
    EXPECT_FLOAT_EQ(four.GlassLeft, -1200 + 1147);
    EXPECT_FLOAT_EQ(four.CursorLeft, 4 * 300 - 75);
    EXPECT_FLOAT_EQ(four.CursorTop, 4 * 150 - 75);
}

TEST(ToolbarZone, FiveZonesLeftToRightClampedToThePicture) {
    struct Case {
        float x;
        int zone;
    };
    for (const Case& c : {Case{0, 0}, Case{719, 0}, Case{720, 1}, Case{2880, 4}, Case{3599, 4}, Case{3600, 4},
                          Case{5000, 4}, Case{-15, 0}})
        EXPECT_EQ(ToolbarZone(c.x, 3600), c.zone) << c.x;
}

TEST(MouseCursor, HiddenOrShownWhateverTheCounterWas) {
    Main = MainState{};
    ShowCursor(true);  // a counter above 0 still ends hidden
    ShowMouseCursor(false);
    EXPECT_TRUE(Main.CursorHidden);
    EXPECT_LT(CursorDisplayCount(), 0);
    ShowCursor(false);
    ShowMouseCursor(true);
    EXPECT_FALSE(Main.CursorHidden);
    EXPECT_GE(CursorDisplayCount(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Main = MainState{};
}

class PointerTest : public MainWindowTest {
protected:
    MainWindow& Ready(const std::string& text) {
        MainWindow& w = Load();
        Engine.DesignText = text;
        for (TextBox* t : w.Tx) t->SetText(text);
        while (Engine.RequestCount) DropRequest();
        w.RequestRegenerate(false, 0);
        w.Tim_Timer();
        App.MainReady = true;
        UseFeedbackTexts();
        return w;
    }
    // The centre of letter record i in twips of the preview.
    static void LetterCentre(MainWindow& w, int i, float& x, float& y) {
        const GlyphRec& g = Engine.Glyphs[i];
        const double k = App.TwipsPerPixelX * static_cast<double>(Engine.LetterHeight) * Engine.ZoomFactor;
        x = static_cast<float>(w.Prv->Width() * 0.5 + (g.Box[0] + g.Box[2]) * 0.5 * k);
        y = static_cast<float>(w.Prv->Height() * 0.5 + (g.Box[1] + g.Box[3]) * 0.5 * k);
    }
};

TEST_F(PointerTest, MovesOverALetterShowItsCountsAndOutsideTheHintComesOncePerCycle) {
    MainWindow& w = Ready("H");
    ASSERT_GE(Engine.Glyphs.Upper(), 1);
    float x, y;
    LetterCentre(w, 1, x, y);
    Engine.Glyphs[1].PartCount[0] = 120;
    Engine.Glyphs[1].PartCount[1] = 30;
    Engine.Glyphs[1].PartCount[2] = 0;
    w.Prv_MouseMove(0, 0, x, y);
    EXPECT_EQ(Engine.HoverObject, 1);
    EXPECT_EQ(w.Prv->ToolTipText(), " Letter 150 (120+30+0) ");
    EXPECT_EQ(Main.HintCountdown, 1000);  // the move started the cycle

    // outside the design box while the cycle is young: the hint
    w.Prv_MouseMove(0, 0, 30, 30);
    EXPECT_EQ(Engine.HoverObject, 0);
    EXPECT_EQ(w.Prv->ToolTipText(), " Hint ");
    // the timer lowers the clock; after 300 ticks the hint is gone and does not come back
    Ticks(300);
    EXPECT_EQ(Main.HintCountdown, 700);
    w.Prv_MouseMove(0, 0, 45, 30);
    EXPECT_EQ(w.Prv->ToolTipText(), "");
    Ticks(699);
    w.Prv_MouseMove(0, 0, 30, 45);
    EXPECT_EQ(Main.HintCountdown, 1);
    EXPECT_EQ(w.Prv->ToolTipText(), "");
    Ticks(1);
    w.Prv_MouseMove(0, 0, 30, 30);  // the clock ran down: a new cycle
    EXPECT_EQ(Main.HintCountdown, 1000);
    EXPECT_EQ(w.Prv->ToolTipText(), " Hint ");
}

TEST_F(PointerTest, NoFeedbackBeforeTheWindowIsReadyOrDuringASlowRedraw) {
    MainWindow& w = Ready("H");
    w.Prv->SetToolTipText(" old ");
    App.NeedleSimRunning = true;
    w.Prv_MouseMove(0, 0, 30, 30);
    EXPECT_EQ(w.Prv->ToolTipText(), "");
    EXPECT_EQ(Main.HintCountdown, 0);
    App.NeedleSimRunning = false;
    App.MainReady = false;
    w.Prv->SetToolTipText(" old ");
    w.Prv_MouseMove(0, 0, 30, 30);
    EXPECT_EQ(w.Prv->ToolTipText(), "");
}

TEST_F(PointerTest, MagnifierFollowsThePointerAtFourTimesWithItsMarker) {
    MainWindow& w = Ready("H");
    Settings.MagGlassFlags = 8 | 4 | 1;  // on letters, show position, power glass
    w.Prv_MouseMove(0, 0, 30, 30);       // empty space: no glass in mode 1
    EXPECT_TRUE(w.imGlass->isHidden());
    float x, y;
    LetterCentre(w, 1, x, y);
    w.Prv_MouseMove(0, 0, x, y);
    ASSERT_FALSE(w.imGlass->isHidden());
    const float halfW = static_cast<float>(w.imGlass->width() * 15 / 2);
    EXPECT_FLOAT_EQ(w.Glass->Left(), -4 * x + halfW);
    EXPECT_FALSE(w.GlassCsr->isHidden());
    EXPECT_EQ(w.GlassCsr->x(), TwipsToPx(4 * x - 75));
    EXPECT_EQ(w.GlassCsr->y(), TwipsToPx(4 * y - 75));
    // without show position the marker goes; mode 3 shows the glass anywhere
    Settings.MagGlassFlags = 3;
    w.Prv_MouseMove(0, 0, 30, 30);
    EXPECT_FALSE(w.imGlass->isHidden());
    EXPECT_TRUE(w.GlassCsr->isHidden());
    w.LeavePreview();
    EXPECT_TRUE(w.imGlass->isHidden());
}

// The magnifier's picture is drawn only where its frame shows it (and a
// margin): wherever the pointer takes the frame, corners and edges of the
// preview included, the pixels it shows are those of the whole design drawn
// at the power, and a drawing is made only when the frame goes beyond the
// last one. The areas themselves: the frame's view, widened by half the frame.
TEST_F(PointerTest, TheMagnifierShowsWhatTheWholeDrawingShowsWhereverThePointerGoes) {
    EXPECT_EQ(MagnifierShownArea(-100, -40, 150, 70, 400, 200), QRect(100, 40, 150, 70));
    EXPECT_EQ(MagnifierShownArea(20, 10, 150, 70, 400, 200), QRect(0, 0, 130, 60));
    EXPECT_EQ(MagnifierShownArea(-390, -40, 150, 70, 400, 200), QRect(390, 40, 10, 70));
    EXPECT_TRUE(MagnifierShownArea(-400, 0, 150, 70, 400, 200).isEmpty());
    EXPECT_EQ(MagnifierDrawArea(-100, -40, 150, 70, 400, 200), QRect(25, 5, 300, 140));
    EXPECT_EQ(MagnifierDrawArea(-300, -150, 150, 70, 400, 200), QRect(225, 115, 175, 85));
    EXPECT_TRUE(MagnifierDrawArea(0, 0, 0, 70, 400, 200).isEmpty());
    EXPECT_TRUE(MagnifierCovers(QRect(25, 5, 300, 140), QRect(100, 40, 150, 70)));
    EXPECT_FALSE(MagnifierCovers(QRect(25, 5, 300, 140), QRect(100, 40, 150, 110)));
    EXPECT_TRUE(MagnifierCovers(QRect(), QRect()));
    EXPECT_FALSE(MagnifierCovers(QRect(), QRect(0, 0, 1, 1)));

    MainWindow& w = Ready("Hello");
    struct Case { int16_t flags, effect; };
    for (const Case& c : {Case{3, 2}, Case{3 | 8, 0}, Case{3, 1}}) {
        Settings.MagGlassFlags = c.flags;
        Settings.Effect3D = c.effect;
        w.LeavePreview();
        w.RequestRegenerate(true, 0);
        w.Tim_Timer();
        ASSERT_TRUE(w.MagnifierPending);
        const int f = (c.flags & 8) ? 4 : 2;
        const float pw = w.Prv->Width(), ph = w.Prv->Height();
        // the whole design at the power, drawn at once
        Surface whole(f * w.Prv->PixelWidth(), f * w.Prv->PixelHeight());
        DrawStitches(whole, nullptr, nullptr, nullptr, static_cast<float>(f));
        const QImage all = whole.Image();
        int stitchedShown = 0;
        auto check = [&](float x, float y, int renders) {
            const int before = w.MagnifierRenders;
            w.Prv_MouseMove(0, 0, x, y);
            ASSERT_FALSE(w.imGlass->isHidden());
            EXPECT_EQ(w.MagnifierRenders - before, renders) << x << "," << y << " flags " << c.flags;
            const QRect shown = w.MagnifierShownNow();
            ASSERT_FALSE(shown.isEmpty()) << x << "," << y;
            EXPECT_TRUE(MagnifierCovers(w.GlassDrawn, shown));
            const QImage& got = w.Glass->Image();
            ASSERT_EQ(got.size(), all.size());
            int wrong = 0;
            for (int py = shown.top(); py <= shown.bottom(); ++py)
                for (int px = shown.left(); px <= shown.right(); ++px) {
                    wrong += got.pixel(px, py) != all.pixel(px, py);
                    stitchedShown += all.pixel(px, py) != all.pixel(0, 0);
                }
            EXPECT_EQ(wrong, 0) << "at " << x << "," << y << " flags " << c.flags << " look " << c.effect;
        };
        check(pw / 2, ph / 2, 1);        // waiting since the regeneration
        check(pw / 2 + 15, ph / 2, 0);   // a pixel on: still within the drawing
        check(pw / 2, ph / 2 + 15, 0);
        check(7, 7, 1);                  // the corners and edges
        check(pw - 1, 0, 1);
        check(0, ph - 1, 1);
        check(pw - 1, ph - 1, 1);
        check(pw / 2, 0, 1);
        check(0, ph / 2, 1);
        float lastX = 0, lastY = 0;
        for (int i = 0; i < 9; ++i) {    // a sweep along the text, drawn when it leaves the last drawing
            const float x = pw * (0.2f + 0.07f * i), y = ph * (0.4f + 0.03f * (i % 3));
            lastX = x;
            lastY = y;
            const int before = w.MagnifierRenders;
            w.Prv_MouseMove(0, 0, x, y);
            EXPECT_LE(w.MagnifierRenders - before, 1);
            check(x, y, 0);
        }
        // drawn for a regeneration while it shows, the glass covers just what
        // the frame shows; the pointer's next move draws the margin too
        w.RenderMagnifier(false);
        EXPECT_EQ(w.GlassDrawn, w.MagnifierShownNow());
        check(lastX, lastY, 0);
        check(lastX + 15, lastY, 1);
        check(lastX, lastY, 0);
        EXPECT_GT(stitchedShown, 500) << c.flags;
    }
}

TEST_F(PointerTest, RulerMarksAreDrawnTwiceSoLeavingRestoresThePreview) {
    MainWindow& w = Ready("H");
    Settings.RulersMode = 1;
    Engine.RulerMarkX = Engine.RulerMarkY = 100000;
    const QImage before = w.Prv->Image().copy();
    w.Prv_MouseMove(0, 0, 1500, 1200);
    EXPECT_EQ(Engine.RulerMarkX, 1500);
    EXPECT_EQ(Engine.RulerMarkY, 1200);
    // a 450-twip stroke over the top ruler band at x = 100 px, not further down
    EXPECT_NE(w.Prv->GetPixel(100, 5), PixelToColour(before.pixel(100, 5)) & 0xFFFFFF);
    EXPECT_EQ(w.Prv->GetPixel(100, 40), PixelToColour(before.pixel(100, 40)) & 0xFFFFFF);
    w.Prv_MouseMove(0, 0, 3000, 2010);
    EXPECT_EQ(w.Prv->GetPixel(100, 5), PixelToColour(before.pixel(100, 5)) & 0xFFFFFF);  // the old mark is gone
    // moving onto the edit panel takes the marks back
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.imEdit, &move);
    EXPECT_EQ(Engine.RulerMarkX, 100000);
    EXPECT_EQ(Engine.RulerMarkY, 100000);
    EXPECT_EQ(w.Prv->Image(), before);
}

TEST_F(PointerTest, CrosshairHidesTheCursorUntilThePointerLeaves) {
    MainWindow& w = Ready("H");
    Settings.RulersMode = 2;
    Main.ClientWidthTw = w.Prv->Width();
    Main.ClientHeightTw = w.Prv->Height();
    const QImage before = w.Prv->Image().copy();
    w.Prv_MouseMove(0, 0, 1500, 1200);
    EXPECT_TRUE(Main.CursorHidden);
    EXPECT_LT(CursorDisplayCount(), 0);
    // full-length lines: the bottom of the vertical line is inverted too
    const int bottom = w.Prv->PixelHeight() - 2;
    EXPECT_NE(w.Prv->GetPixel(100, bottom), PixelToColour(before.pixel(100, bottom)) & 0xFFFFFF);
    w.LeavePreview();
    EXPECT_FALSE(Main.CursorHidden);
    EXPECT_GE(CursorDisplayCount(), 0);
    EXPECT_EQ(w.Prv->Image(), before);

    // the crosshair switched off by the keyboard while the pointer stays over the preview
    w.Prv_MouseMove(0, 0, 1500, 1200);
    ASSERT_TRUE(Main.CursorHidden);
    Settings.RulersMode = 0;
    Engine.RulerMarkX = Engine.RulerMarkY = 100000;  // the regeneration wiped the marks
    w.Prv_MouseMove(0, 0, 1530, 1200);
    EXPECT_FALSE(Main.CursorHidden);
    EXPECT_GE(CursorDisplayCount(), 0);
}

TEST_F(PointerTest, ToolbarTooltipNamesTheZoneUnderThePointer) {
    MainWindow& w = Ready("H");
    ASSERT_EQ(w.imSize->width() * 15, 3600);
    w.imSize_MouseMove(0, 0, 719, 100);
    EXPECT_EQ(w.imSize->toolTip(), " Zone0 ");
    QMouseEvent move(QEvent::MouseMove, QPointF(48, 5), QPointF(48, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.imSize, &move);  // 720 twips
    EXPECT_EQ(w.imSize->toolTip(), " Zone1 ");
    w.imSize_MouseMove(0, 0, 3600, 100);
    EXPECT_EQ(w.imSize->toolTip(), " Zone4 ");
}

TEST_F(PointerTest, GeneratorNotesWaitForARealMoveAfterTheSlot) {
    MainWindow& w = Ready("H");
    Engine.GeneratorNotes = "a note";
    Main.Serving = true;  // a move pumped while the slot is served
    w.Prv_MouseMove(0, 0, 30, 30);
    EXPECT_EQ(Engine.GeneratorNotes, "a note");
    Main.Serving = false;
    Engine.Generating = true;  // a move pumped by a drawing
    w.Prv_MouseMove(0, 0, 30, 30);
    EXPECT_EQ(Engine.GeneratorNotes, "a note");
    Engine.Generating = false;
    AnswerMessageBox(0);
    w.Prv_MouseMove(0, 0, 30, 30);
    EXPECT_EQ(Engine.GeneratorNotes, "");
    EXPECT_EQ(Messages.MsgCustomText, "a note");
}

}  // namespace
