/*
 * Drives the program's message box through its buttons, layout, paging and icon animation, then
 * checks the text and progress helpers that go with it. ShowInfoMessage and ShowErrorMessage do
 * not return until the box is closed, so a test first registers an action with WhenShown, which
 * inspects the box and closes it from inside that call. The outcome is then read from
 * Messages.MsgResult. The fixture fills the global language table, settings and focus context
 * beforehand, and the box must hand that context back. Paging and animation are tested on a box
 * that is loaded but not shown.
 */
#include "services/app_globals.h"
#include "common/await.h"
#include "ui/dialogs/form_look_qt.h"
#include "common/language_fixture.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "services/update_check.h"
#include "platform/window_services.h"
#include "ui/dialogs/warning_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs action on the message box as soon as it is on show.
void WhenShown(std::function<void(Warning*)> action) {
    // Registered before the call that opens the box; the search is then repeated while that call
    // waits. Returning true ends the wait, so the action runs once. It is captured by copy because
    // WhenShown has returned by then.
    testsupport::Await("the message box to show", [action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<Warning*>(w);
            if (box && box->isVisible()) {
                action(box);
                return true;
            }
        }
        return false;
    }, 5);
}

class WarningBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Holds just the texts these tests meet. The captions keep their & so that the handling of
        // access keys can be checked.
        testsupport::SetLanguageTable({{0x0F00, "English texts by the team"}, {0x0FFF, "en"}, {0x7101, "&OK"}, {0x7102, "&Yes"},
                  {0x7103, "&No"}, {0x7104, "&Help"}, {0x7105, "&Check for updates"}, {0x7106, "&At startup"},
                  {0x7201, "Question"}, {0x7301, "Error"}, {0x7324, "About"}, {0x7337, "A note."},
                  {0x7343, "No newer version."}});
        Messages = {};
        FormLook = {};
        Settings = {};
        Settings.SoundsOn = false;
        App.SkipActivate = false;
        FormLook.FocusFrameForm = &owner;
        FormLook.FocusFramePicture = &picture;
        FormLook.FocusWindowCount = 3;
        FormLook.FocusWindows.Redim(0, 3);
    }
    // FormLook may still point to owner and picture, which are destroyed with the fixture, so it
    // is emptied here.
    void TearDown() override {
        Language = {};
        FormLook = {};
    }
    // While open, the box enters itself in FormLook as the form with the focus frame. Once it has
    // closed, the caller's form, picture and window count must be in place again.
    void ExpectContextBack() {
        EXPECT_EQ(FormLook.FocusFrameForm, &owner);
        EXPECT_EQ(FormLook.FocusFramePicture, &picture);
        EXPECT_EQ(FormLook.FocusWindowCount, 3);
        EXPECT_TRUE(App.SkipActivate);
    }
    QWidget owner, picture;
};

TEST_F(WarningBoxTest, QuestionButtonsAndClosing) {
    // Leaving a question without a button counts as the second button, No: 0, against -1 for Yes.
    struct Case {
        const char* what;
        std::function<void(Warning*)> act;
        int16_t result;
    } cases[] = {
        {"first button", [](Warning* b) { b->cBtn[0]->click(); }, -1},
        {"second button", [](Warning* b) { b->cBtn[1]->click(); }, 0},
        {"closed with Escape", [](Warning* b) { QMetaObject::invokeMethod(b, "reject"); }, 0},
        {"closed by the window", [](Warning* b) { b->close(); }, 0},
    };
    for (const Case& c : cases) {
        Messages.MsgCustomText = "Save the changes?";
        // ExpectContextBack wants this true, and the pass before left it so; without the reset the
        // later passes would prove nothing.
        App.SkipActivate = false;
        WhenShown(c.act);
        EXPECT_EQ(ShowInfoMessage(99, nullptr), c.result) << c.what;
        EXPECT_EQ(Messages.MsgResult, c.result) << c.what;
        ExpectContextBack();
    }
}

TEST_F(WarningBoxTest, QuestionLayout) {
    Messages.MsgCustomText = "Replace the file?";
    WhenShown([](Warning* b) {
        EXPECT_EQ(b->windowTitle(), "Question");
        EXPECT_EQ(b->cBtn[0]->text(), "Yes");  // access keys show only with ShowHotKeys
        EXPECT_EQ(b->cBtn[1]->text(), "No");
        const int middle = b->width() / 2;
        EXPECT_GT(b->cBtn[0]->x(), middle);                      // affirmative right of the centre
        EXPECT_LT(b->cBtn[1]->x() + b->cBtn[1]->width(), middle);  // negative left of it
        EXPECT_TRUE(b->cBtn[1]->isVisible());
        EXPECT_FALSE(b->cBtn[2]->isVisible());
        EXPECT_FALSE(b->cLog->isVisible());
        EXPECT_EQ(FormLook.FocusFrameForm, b);
        b->cBtn[0]->click();
    });
    EXPECT_EQ(ShowInfoMessage(99, nullptr), -1);
}

TEST_F(WarningBoxTest, OneButtonNotice) {
    Messages.MsgCustomText = "Fish & chips";
    WhenShown([](Warning* b) {
        EXPECT_EQ(b->windowTitle(), "Error");
        EXPECT_FALSE(b->cBtn[1]->isVisible());
        EXPECT_EQ(b->cBtn[0]->text(), "OK");
        EXPECT_EQ(b->Msg[0]->text(), "Fish & chips");  // the ampersand shows as it is
        // A short text gets the minimum width of 2700 twips (+ 375 for the window).
        EXPECT_NEAR(b->width(), (3075 - 6 * App.TwipsPerPixelX) / App.TwipsPerPixelX, 1);
        b->cBtn[0]->click();
    });
    ShowErrorMessage(99, nullptr);
    EXPECT_EQ(Messages.MsgResult, -1);
    ExpectContextBack();

    // A notice with one button still has two results: -1 for the button, 0 for closing the window.
    // Message -96 brings its text from the language table, whereas 99 shows MsgCustomText.
    WhenShown([](Warning* b) {
        EXPECT_EQ(b->Msg[0]->text(), "No newer version.");
        b->close();
    });
    ShowErrorMessage(-96, nullptr);
    EXPECT_EQ(Messages.MsgResult, 0);
    ExpectContextBack();
}

TEST_F(WarningBoxTest, LongLineWidensTheBox) {
    Messages.MsgCustomText = std::string(200, 'W');
    int width = 0;
    WhenShown([&width](Warning* b) {
        width = b->width();
        b->cBtn[0]->click();
    });
    ShowErrorMessage(99, nullptr);
    // A short text stays below 3075 twips, which is 205 pixels at 15 twips each; 200 letters
    // without a break must go beyond.
    EXPECT_GT(width, 3075 / App.TwipsPerPixelX);
}

TEST_F(WarningBoxTest, AccessKeysWithShowHotKeys) {
    Settings.ShowHotKeys = true;
    Messages.MsgCustomText = "?";
    WhenShown([](Warning* b) {
        EXPECT_EQ(b->cBtn[0]->text(), "&Yes");
        EXPECT_EQ(b->cBtn[1]->text(), "&No");
        b->cBtn[1]->click();
    });
    EXPECT_EQ(ShowInfoMessage(99, nullptr), 0);
}

TEST_F(WarningBoxTest, LanguageMissingGivesProductTitleAndX) {
    // The table still holds a title and an OK caption, but with this flag set the box uses fixed
    // texts instead.
    Language.LanguageMissing = true;
    Messages.MsgCustomText = "x";
    WhenShown([](Warning* b) {
        EXPECT_EQ(b->windowTitle(), "Orvantelle Dezozudud");
        EXPECT_EQ(b->cBtn[0]->text(), "X");
        b->cBtn[0]->click();
    });
    ShowErrorMessage(99, nullptr);
}

TEST_F(WarningBoxTest, AboutBoxButtonsAndStartupOption) {
    struct Case {
        int button;
        int16_t result;
    } cases[] = {{0, -1}, {2, -2}, {3, -3}, {-1, 0}};
    // Buttons 0, 2 and 3 give -1, -2 and -3. A button of -1 stands for closing the window, which
    // gives 0.
    for (const Case& c : cases) {
        WhenShown([&c](Warning* b) {
            EXPECT_EQ(b->windowTitle(), "About");
            EXPECT_TRUE(b->cLog->isVisible());
            EXPECT_TRUE(b->cBtn[2]->isVisible());
            EXPECT_TRUE(b->cBtn[3]->isVisible());
            EXPECT_TRUE(b->cOpt[0]->isVisible());
            EXPECT_TRUE(b->cLog2->isVisible());
            EXPECT_EQ(b->eOpt[0]->text(), "At startup");
            if (c.button < 0) b->close();
            else b->cBtn[c.button]->click();
        });
        ShowErrorMessage(1, nullptr);
        EXPECT_EQ(Messages.MsgResult, c.result) << c.button;
        ExpectContextBack();
    }
}

// The check box writes Settings.AutoCheck at once, not when the box closes, so any way of leaving
// keeps the choice. cBtn[3] is enabled just while the option is off.
TEST_F(WarningBoxTest, AboutCheckBoxEditsAutoCheck) {
    Settings.AutoCheck = false;
    WhenShown([](Warning* b) {
        EXPECT_FALSE(b->cOpt[0]->isChecked());
        EXPECT_TRUE(b->cBtn[3]->isEnabled());
        b->eOpt_Click(0);  // a click on its caption ticks it
        EXPECT_TRUE(b->cOpt[0]->isChecked());
        EXPECT_TRUE(Settings.AutoCheck);
        EXPECT_FALSE(b->cBtn[3]->isEnabled());
        b->cBtn[2]->click();  // left by Help: the choice stays
    });
    ShowErrorMessage(1, nullptr);
    EXPECT_TRUE(Settings.AutoCheck);
    WhenShown([](Warning* b) {
        EXPECT_TRUE(b->cOpt[0]->isChecked());
        EXPECT_FALSE(b->cBtn[3]->isEnabled());
        b->cOpt[0]->click();
        EXPECT_FALSE(Settings.AutoCheck);
        EXPECT_TRUE(b->cBtn[3]->isEnabled());
        b->close();
    });
    ShowErrorMessage(1, nullptr);
}

TEST_F(WarningBoxTest, LongTextIsPaged) {
    std::string text;
    for (int i = 1; i <= 300; ++i) text += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
    Messages.MsgText = text;
    Messages.MsgResult = 0;
    // The box is not shown, so the scroll bar is tested with isHidden; isVisible would be false
    // whatever Form_Load did.
    Warning box;
    box.Form_Load();
    EXPECT_FALSE(box.cScr->isHidden());
    EXPECT_LE(box.TextHeightTwips(box.PageText), Warning::PageHeight);
    EXPECT_TRUE(box.PageText.rfind("line 1\n", 0) == 0);
    // The last position shows the end of the text.
    box.cScr->setValue(box.cScr->maximum());
    EXPECT_NE(box.PageText.find("line 300"), std::string::npos);
    EXPECT_EQ(box.PageText.substr(box.PageText.size() - 8), "line 300");
    // Scrolling to line v shows the lines from v on, as far as they fit.
    box.cScr->setValue(10);
    EXPECT_TRUE(box.PageText.rfind("line 10\n", 0) == 0);
    // One line more than the page holds must be too high, which shows that the page is full.
    const std::string next = box.LinesText(box.FirstShownLine, box.LastShownLine + 1);
    EXPECT_GT(box.TextHeightTwips(next), Warning::PageHeight);

    Messages.MsgText = "short";
    Warning small;
    small.Form_Load();
    EXPECT_TRUE(small.cScr->isHidden());
    EXPECT_EQ(small.PageText, "short");
}

TEST_F(WarningBoxTest, AnimationTimes) {
    Messages.MsgText = "x";
    Messages.MsgIconKind = 3;
    Warning box;
    box.Form_Load();
    int expected[18] = {0, 1000, 50, 50, 700};
    for (int n = 5; n <= 17; ++n) expected[n] = 100;
    for (int n = 1; n <= 17; ++n) EXPECT_EQ(Warning::FrameMilliseconds(n), expected[n]) << n;
    box.AnimFrame = 1;
    // Step 18 is past the last frame and wraps to frame 1. The strip moves left by a frame width
    // at a time, so frame 3 stands at minus two widths, and the timer takes the interval of the
    // frame now shown.
    for (int step = 2; step <= 18; ++step) {
        box.cTim_Timer();
        const int frame = step <= 17 ? step : 1;
        EXPECT_EQ(box.AnimFrame, frame);
        EXPECT_EQ(box.AnimStrip->x(), -(frame - 1) * (Warning::FrameWidth / App.TwipsPerPixelX));
        EXPECT_EQ(box.cTim->interval(), expected[frame]);
    }
}

TEST(Messages, QuoteAndVersion) {
    // The last two pairs of digits are split off and keep their zeros: 10501 is 1, 05 and 01.
    EXPECT_EQ(FormatVersion(10500), "1.05.00");
    EXPECT_EQ(FormatVersion(10501), "1.05.01");
    // With true the text gets angle quotes, as the single bytes AB and BB rather than UTF-8.
    EXPECT_EQ(QuoteText("", true), "\xAB\xBB");
    EXPECT_EQ(QuoteText("a b", false), "\"a b\"");
    EXPECT_EQ(QuoteText("", false), "\"\"");
}

// English takes the first notes, French the second, and German, which is neither, takes both.
// Blank space around the notes is trimmed, and notes that are wholly blank drop out together with
// their separator.
TEST(Messages, UpdateNotesByLanguage) {
    Update = {};
    Update.UpdateNotes1 = "  \r\nFixes.\r\n";
    Update.UpdateNotes2 = "Corrections.";
    const std::string web = MakerWebAddress;
    EXPECT_EQ(UpdateNotesBlock("en"), web + "\r\n\r\nFixes.");
    EXPECT_EQ(UpdateNotesBlock("fr"), web + "\r\n\r\nCorrections.");
    EXPECT_EQ(UpdateNotesBlock("de"), web + "\r\n\r\nFixes.\r\n\r\nCorrections.");
    Update.UpdateNotes1 = " \r\n\r\n ";
    EXPECT_EQ(UpdateNotesBlock("de"), web + "\r\n\r\nCorrections.");
    Update = {};
}

TEST(Messages, ProgressTickPumpsAtMostTwiceASecond) {
    Messages.ProgressTimer = 0;
    int pumped = 0;
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [&pumped] { ++pumped; });
    // A timer of 0 ms fires when events are processed, so pumped tells whether ProgressTick ran
    // the event loop.
    t.start(0);
    ProgressTick(90, "");  // the first tick of a run always passes
    const int afterFirst = pumped;
    EXPECT_GT(afterFirst, 0);
    const double stamp = Messages.ProgressTimer;
    EXPECT_GT(stamp, 0);
    // These follow within half a second of the first tick, so they process no events and leave the
    // time stamp alone.
    for (int i = 0; i < 100; ++i) ProgressTick(90, "");
    EXPECT_EQ(pumped, afterFirst);
    EXPECT_EQ(Messages.ProgressTimer, stamp);
    // Moving the stamp back by 0.6 seconds saves a real wait.
    Messages.ProgressTimer -= 0.6;  // half a second later
    ProgressTick(90, "");
    EXPECT_GT(pumped, afterFirst);
}

}  // namespace
