// The frame the property dialogs share: load, first activation with its three
// requests, the change pattern, Quit however the dialog is left, and the
// opener that saves and restores the design state around a dialog.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "engine/project_file.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/settings_file.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/main/dialog_openers.h"
#include "ui/dialog_fixture.h"

namespace {

// The least dialog on the frame: a preview, Quit, and one change that posts a kept sample.
class SampleDialog : public PropertyDialog {
public:
    // The measures are in units of 15 to a pixel. The test body that follows relies on the caption
    // code 3001, the preview created here and Quit being button 0.
    explicit SampleDialog(QWidget* parent) : PropertyDialog(parent) {
        setObjectName("SampleDialog");
        SetDialogClientSize(this, 5220, 3615);
        CreatePreview(3120, 150, 1935, 1935);
        // The left position 0 is not where Quit ends up, because the load test expects it centred.
        // With a client width of 5220 and a button width of 1200 that is (5220 - 1200) * 0.5 =
        // 2010 units, or 134 pixels.
        CreateButton(0, "&Quit", "3001+", 0, 3150);
    }
    // Counts the calls of FillControls, so that a test can tell that one load fills the controls
    // exactly once.
    int filled = 0;
    // Holds App.SettingByCode as it stood during filling. After Form_Load the flag is already off
    // again, so it has to be sampled from inside.
    bool settingByCodeWhileFilling = false;
    // Follows the frame's change pattern: ask BeginChange first, and leave the design and the
    // queue untouched when it answers false. Neither the sound nor App.Modified is handled here,
    // so the tests that check them are checking the frame.
    void Change() {
        if (!BeginChange()) return;
        Engine.SatinWidth1 = 2.0f;
        PostKeptSample();
    }

protected:
    int16_t CaptionCode() const override { return 0x3000; }
    // This style travels in the Kind 0 request alone and reaches record 1 when that request is
    // served. The two text requests around it carry style 0.
    int16_t SampleStyle() const override { return 4; }
    void FillControls() override {
        ++filled;
        settingByCodeWhileFilling = App.SettingByCode;
        Change();  // a change raised by filling does nothing
    }
};

// Checks the request that is pos places behind the next one to be served. The ring wraps: with
// RequestRead on the last slot, pos 1 gives RequestRingSize % RequestRingSize, which is slot 0.
void ExpectSlot(int pos, int kind, const std::string& text, bool keep, int target, int16_t style) {
    const Request& r = Engine.RequestQueue[(Engine.RequestRead + pos) % RequestRingSize];
    EXPECT_EQ(r.Kind, kind) << pos;
    EXPECT_EQ(r.Text, text) << pos;
    EXPECT_EQ(r.KeepRecords, keep) << pos;
    EXPECT_EQ(r.TargetIndex, target) << pos;
    EXPECT_EQ(r.Props.Style, style) << pos;
    // The expected colour slot follows from the kind, so callers don't pass it: 2 for a Kind 0
    // request, 0 for the others.
    EXPECT_EQ(r.Props.ColourSlot, kind == 0 ? 2 : 0) << pos;
    EXPECT_EQ(r.ResizeFlag, 0) << pos;
}

using DialogFrameTest = DialogTest;

}  // namespace

TEST_F(DialogFrameTest, LoadRedirectsTheContextAndRegistersThePreview) {
    QWidget panel;
    // The focus context gets recognisable values before the load, so the test can see both that
    // the dialog saved them and that it replaced them with its own.
    FormLook.FocusFrameForm = window_.get();
    FormLook.FocusFramePicture = &panel;
    Engine.ShapeFileName = "_round.txt";
    // Cleared before the load, since SampleDialog calls Change while its controls are being
    // filled, and a mark left by that call must show.
    App.Modified = false;
    SampleDialog d(window_.get());
    d.Form_Load();
    EXPECT_EQ(OpenPropertyDialog, &d);
    EXPECT_EQ(d.filled, 1);
    EXPECT_TRUE(d.settingByCodeWhileFilling);
    EXPECT_FALSE(App.SettingByCode);
    EXPECT_FALSE(App.Modified);  // the change raised while filling did nothing
    EXPECT_NE(Engine.SatinWidth1, 2.0f);
    EXPECT_EQ(d.SavedFocusForm, window_.get());
    EXPECT_EQ(d.SavedFocusPicture, &panel);
    EXPECT_EQ(FormLook.FocusFrameForm, &d);
    EXPECT_EQ(FormLook.FocusFramePicture, nullptr);
    EXPECT_EQ(Engine.PreviewPicture, d.Prv);
    EXPECT_EQ(d.SavedShapeFileName, "_round.txt");
    EXPECT_TRUE(Engine.ShapeFileName.empty());  // the sample is stitched without a border
    EXPECT_TRUE(SystemServices.AppHelpFile.empty());
    EXPECT_EQ(d.windowTitle().toStdString(), Translate(0x3000));
    EXPECT_EQ(d.cBtn[0]->text().toStdString(), Translate(0x3001));
    // Quit centred in the client area.
    EXPECT_NEAR(d.cBtn[0]->x(), (ClientWidth(&d, true) - 1200) * 0.5 / 15, 1);
    // Unloading must clear the global pointer to the dialog, because d is a local object and the
    // pointer would otherwise outlast it.
    d.Form_Unload();
    EXPECT_EQ(OpenPropertyDialog, nullptr);
}

TEST_F(DialogFrameTest, FirstActivationPostsTheThreeRequestsAndForcesTheSampleValues) {
    // Each value set from here to the creation of the dialog differs from the one activation
    // forces, so an assignment left out of the frame would fail its own expectation.
    Engine.LetterHeight = 2.5f;
    Engine.TextAlignment = 2;
    Engine.EffectWord = 0x0203;
    Engine.AutoScale = 3;
    Settings.ShowJumps = true;
    Settings.ShowBoundingBox = true;
    Settings.RulersMode = 2;
    Settings.StitchDotMode = 5;
    Settings.AutoZoomOn = false;
    SampleDialog d(window_.get());
    d.Form_Load();
    d.show();
    // Whether or not show() has already delivered an activation, the count must be three: the
    // first activation posts, and the Activated flag marks that it has happened.
    d.Form_Activate();
    EXPECT_TRUE(d.Activated);
    ASSERT_EQ(Engine.RequestCount, 3);
    // The order matters. The first request builds the letter afresh, the second restyles record 1,
    // which must exist by then, and the third stitches again with the records kept. That is why
    // the record ends with style 4 although the last request carries style 0.
    ExpectSlot(0, 2, "A", false, 0, 0);
    ExpectSlot(1, 0, "", false, 1, 4);
    ExpectSlot(2, 2, "A", true, 0, 0);
    EXPECT_EQ(Engine.LetterHeight, 1.0f);
    EXPECT_EQ(Engine.TextAlignment, 1);
    EXPECT_EQ(Engine.ZoomFactor, 1.0f);
    EXPECT_EQ(Engine.EffectWord, 0);
    EXPECT_EQ(Engine.AutoScale, 0);
    EXPECT_TRUE(Settings.AutoZoomOn);
    EXPECT_FALSE(Settings.ShowJumps);
    EXPECT_FALSE(Settings.ShowBoundingBox);
    EXPECT_EQ(Settings.RulersMode, 0);
    EXPECT_EQ(Settings.StitchDotMode, 0);

    // The background colour has to be read before any request is served, as the scan below looks
    // for a pixel that differs from it.
    const uint32_t back = d.Prv->GetPixel(d.Prv->PixelWidth() / 2, d.Prv->PixelHeight() / 2);
    Ticks(3);
    EXPECT_EQ(Engine.RequestCount, 0);
    EXPECT_EQ(Engine.Glyphs[1].Character, 'A');
    EXPECT_EQ(Engine.Glyphs[1].Style, 4);
    EXPECT_EQ(Engine.Glyphs[1].ColourSlot, 2);
    EXPECT_GT(Engine.StitchCount, 0);
    bool drawn = false;  // the sample landed in the dialog's own picture
    for (int y = 0; y < d.Prv->PixelHeight() && !drawn; ++y)
        for (int x = 0; x < d.Prv->PixelWidth() && !drawn; ++x) drawn = d.Prv->GetPixel(x, y) != back;
    EXPECT_TRUE(drawn);

    // A later activation (after a message box, another program) only refocuses Quit.
    d.Form_Activate();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&d, &activate);
    EXPECT_EQ(Engine.RequestCount, 0);
    d.cBtn_Click(0);
}

TEST_F(DialogFrameTest, AChangePlaysSetsModifiedAndPostsOneKeptSample) {
    int sounds = 0;
    Settings.SoundsOn = true;
    // Counts only plays of the click sound that are not asynchronous, so another sound or an
    // asynchronous play would leave the count at 0.
    SystemServices.SoundPlayer = [&](const std::string& path, bool async) {
        if (path.find("OrvantelleLet1.wav") != std::string::npos && !async) ++sounds;
    };
    SampleDialog d(window_.get());
    d.Form_Load();
    // Reset after the load, so that only the Change call below can account for the mark.
    App.Modified = false;
    d.Change();
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(Engine.SatinWidth1, 2.0f);
    // The dialog was never activated, so the three opening requests are absent and the ring holds
    // just the one from the change.
    ASSERT_EQ(Engine.RequestCount, 1);
    ExpectSlot(0, 2, "A", true, 0, 0);
    d.cBtn_Click(0);
}

TEST_F(DialogFrameTest, QuitPutsEverythingBackAndLeavesNoSampleInTheRing) {
    FormLook.FocusFrameForm = window_.get();
    Engine.ShapeFileName = "_heart.txt";
    SampleDialog d(window_.get());
    d.Form_Load();
    d.show();
    d.Form_Activate();
    // It is queued behind the three unserved sample requests. Quit must pick by kind rather than
    // empty the ring: four requests go in and only this one is left.
    PostRequest(1, "Hello", Engine.RequestProps, true, 0, 0);  // the main window's own request stays
    App.SkipActivate = false;
    d.cBtn_Click(0);
    EXPECT_FALSE(d.Activated);
    EXPECT_TRUE(App.SkipActivate);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(FormLook.FocusFrameForm, window_.get());
    EXPECT_EQ(Engine.PreviewPicture, nullptr);
    EXPECT_EQ(Engine.ShapeFileName, "_heart.txt");
    EXPECT_EQ(SystemServices.AppHelpFile, HelpFilePath());
    ASSERT_EQ(Engine.RequestCount, 1);
    EXPECT_EQ(Engine.RequestQueue[Engine.RequestRead].Kind, 1);
}

TEST_F(DialogFrameTest, ClosingThroughTheWindowManagerRunsTheQuitSteps) {
    // Each round builds a new dialog and sets the shape and focus form again, so the second way
    // out does not lean on what the first one restored.
    for (int how = 0; how < 2; ++how) {
        Engine.ShapeFileName = "_star.txt";
        FormLook.FocusFrameForm = window_.get();
        SampleDialog d(window_.get());
        d.Form_Load();
        d.show();
        d.Form_Activate();
        if (how == 0) d.close();  // the title bar's close box, Alt+F4
        else d.reject();          // Escape
        EXPECT_FALSE(d.isVisible()) << how;
        EXPECT_FALSE(d.Activated) << how;
        EXPECT_EQ(Engine.PreviewPicture, nullptr) << how;
        EXPECT_EQ(Engine.ShapeFileName, "_star.txt") << how;
        EXPECT_EQ(FormLook.FocusFrameForm, window_.get()) << how;
        // No tick ran after activation, so its three requests were still waiting when the dialog
        // was left and must have been taken out by the quit steps.
        EXPECT_EQ(Engine.RequestCount, 0) << how;
    }
}

TEST_F(DialogFrameTest, ASampleWithoutItsDialogIsDropped) {
    const GlyphRec before = Engine.Glyphs[1];
    const int generations = window_->GenerationCount;
    // A null preview picture is what marks the samples as orphaned. They are still taken from the
    // queue, but neither starts a generation nor touches the records, where a served sample would
    // have turned 'H' into 'A'.
    Engine.PreviewPicture = nullptr;
    PostKeptSample();
    PostFreshSample();
    Ticks(2);
    EXPECT_EQ(Engine.RequestCount, 0);
    EXPECT_EQ(window_->GenerationCount, generations);
    EXPECT_EQ(Engine.Glyphs[1], before);
}

TEST_F(DialogFrameTest, OpenerRestoresTheDesignAndLeavesModifiedAlone) {
    // Both starting values are needed: false shows that the opener doesn't set the mark, true that
    // it doesn't clear it.
    for (bool modified : {false, true}) {
        App.Modified = modified;
        Engine.ShapeFileName = "_round.txt";
        Engine.LetterHeight = 2.0f;
        Engine.Glyphs[2].Style = 3;
        // The sample replaces the records of "Hello" with a single letter, so the upper bound has
        // to come back along with their contents.
        const int upper = Engine.Glyphs.Upper();
        const int focusCount = FormLook.FocusWindowCount;
        // This must be arranged before the opener is called, because the opener returns only after
        // the dialog has been left.
        QuitWhenServed(0, [] {
            EXPECT_EQ(Engine.Glyphs[1].Character, 'A');  // the sample owns the records meanwhile
            EXPECT_TRUE(Engine.ShapeFileName.empty());
        });
        const bool shown = ShowAroundDesignState(
            *window_, [](QWidget* parent) { return std::make_unique<SampleDialog>(parent); });
        EXPECT_TRUE(shown);
        EXPECT_EQ(App.Modified, modified);
        EXPECT_EQ(Engine.ShapeFileName, "_round.txt");
        EXPECT_EQ(Engine.PreviewPicture, nullptr);
        EXPECT_EQ(OpenPropertyDialog, nullptr);
        EXPECT_EQ(Engine.LetterHeight, 2.0f);
        EXPECT_EQ(Engine.Glyphs.Upper(), upper);
        EXPECT_EQ(Engine.Glyphs[1].Character, 'H');
        EXPECT_EQ(Engine.Glyphs[2].Style, 3);
        EXPECT_EQ(FormLook.FocusWindowCount, focusCount);  // the dialog's focus windows dropped out
        // The sample requests are gone and the opener has queued no regeneration of the restored
        // design.
        EXPECT_EQ(Engine.RequestCount, 0);
    }
}

TEST_F(DialogFrameTest, OpenerRefusesWhenTheStateCannotBeSaved) {
    // A folder that does not exist makes saving the design state fail, and without a saved state
    // the sample would overwrite the design for good.
    App.TempFolder = home_ + "/no/such/folder";
    // The answer is prepared in advance because the refusal shows a message box during the call
    // below.
    AnswerMessageBox(0);
    bool made = false;
    const bool shown = ShowAroundDesignState(*window_, [&](QWidget* parent) {
        made = true;
        return std::make_unique<SampleDialog>(parent);
    });
    EXPECT_FALSE(shown);
    // The factory was never called, which shows that the state is saved before the dialog is
    // built.
    EXPECT_FALSE(made);
    EXPECT_NE(Messages.MsgText.find("OrvantelleLet"), std::string::npos);
}
