// The selection and editing handlers in the main window: menu entries,
// edit and adjust buttons, swatches, the font list, F3 and F4, preview
// clicks and the add-object results, driven through the widgets.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <utility>
#include <vector>

#include "render/object_frames.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/system_services.h"
#include "ui/dialogs/add_obj_dialog.h"
#include "ui/main/edit_commands.h"
#include "ui/main_fixture.h"

namespace {

class EditTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        EditCommands = EditCommandsState{};
        AddObjResults = AddObjResultState{};
    }
    // A loaded window whose design is `text`, generated; sounds counted.
    MainWindow& Ready(const std::string& text = "abc de\r\nfg hi") {
        MainWindow& w = Load();
        Settings.SoundsOn = true;
        SystemServices.SoundPlayer = [this](const std::string&, bool) { ++sounds_; };
        EditCommands.RefusalSignal = [this] { ++refusals_; };
        int faceIndex = w.Fnt->findText("Liberation Sans");
        if (faceIndex >= 0) {
            App.SettingByCode = true;
            w.Fnt->setCurrentIndex(faceIndex);
            App.SettingByCode = false;
        }
        w.Tx[Engine.TextAlignment]->SetText(text);
        Drain();
        EXPECT_EQ(Engine.DesignText, text);
        EXPECT_GT(Engine.StitchCount, 0);
        App.Modified = false;
        sounds_ = 0;
        return w;
    }
    void Drain() {
        for (int i = 0; i < 20 && Engine.RequestCount > 0; ++i) window_->Tim_Timer();
        EXPECT_EQ(Engine.RequestCount, 0);
    }
    static std::vector<DesignStitch> StitchesNow() { return Engine.Stitches.Items(); }
    static void Select(std::initializer_list<int> records) {
        for (int i = -1; i <= Engine.Glyphs.Upper(); ++i) Engine.Glyphs[i].Selected = 0;
        for (int i : records) Engine.Glyphs[i].Selected = -1;
    }
    static std::vector<int> SelectedRecords() {
        std::vector<int> s;
        for (int i = -1; i <= Engine.Glyphs.Upper(); ++i)
            if (Engine.Glyphs[i].Selected != 0) s.push_back(i);
        return s;
    }
    static void Press(QWidget* target, int key, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(target, &press);
    }
    static void MouseDown(QWidget* target, QPoint at, Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), target->mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    // The preview pixel at the middle of a record's box.
    QPoint PixelOf(int record) {
        const GlyphRec& g = Engine.Glyphs[record];
        const float unit = Engine.LetterHeight * Engine.ZoomFactor;
        const float x = (g.Box[0] + g.Box[2]) * 0.5f * unit + window_->Prv->PixelWidth() * 0.5f;
        const float y = (g.Box[1] + g.Box[3]) * 0.5f * unit + window_->Prv->PixelHeight() * 0.5f;
        return QPoint(static_cast<int>(x), static_cast<int>(y));
    }
    int sounds_ = 0;
    int refusals_ = 0;
};

}  // namespace

TEST_F(EditTest, EachSelectionEntryAppliesItsOwnRule) {
    // Words of odd and even lengths, three on the first line and two on the
    // second: the rules that count letters, words or lines differ here, and
    // so do those that alternate across lines and those that start each line afresh.
    MainWindow& w = Ready("abc de f\r\ngh ij");
    // Each entry, from the same selection, selects what its own rule selects,
    // with the click, as a change and without a regeneration.
    std::vector<std::pair<int, std::vector<int>>> results;
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(w.m_Sel[i]->isEnabled());
        Select({-1, 2, 7});
        Main.NextWordPos = Main.NextItemIndex = 0;
        ApplySelectionRule(i);
        const std::vector<int> rule = SelectedRecords();
        Select({-1, 2, 7});
        Main.NextWordPos = Main.NextItemIndex = 0;
        App.Modified = false;
        sounds_ = 0;
        w.m_Sel[i]->trigger();
        EXPECT_EQ(SelectedRecords(), rule);
        EXPECT_TRUE(App.Modified);
        EXPECT_EQ(sounds_, 1);
        EXPECT_EQ(Engine.RequestCount, 0);
        results.push_back({i, rule});
    }
    // the starting selection tells the rules apart, so a crossed entry shows
    for (size_t a = 0; a < results.size(); ++a)
        for (size_t b = a + 1; b < results.size(); ++b)
            EXPECT_NE(results[a].second, results[b].second)
                << "entries " << results[a].first << " and " << results[b].first << " select alike";
}

TEST_F(EditTest, SelectionEntriesApplyTheirRuleWithoutRegenerating) {
    MainWindow& w = Ready();
    w.m_Sel[5]->trigger();
    // AbC.De / Fg_Hi: records 1 a, 2 b, 3 c, 4 blank, 5 d, 6 e, 7 f, 8 g, 9 blank, 10 h, 11 i
    EXPECT_EQ(SelectedRecords(), (std::vector<int>{1, 3, 5, 7, 9, 10}));
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(sounds_, 1);
    EXPECT_EQ(Engine.RequestCount, 0);
    // the rules read the selection they find: the frames go off without clearing it
    Select({-1, 1, 2});
    w.m_Sel[2]->trigger();
    EXPECT_EQ(SelectedRecords(), (std::vector<int>{-1, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // the selection guide follows the new selection
    Settings.AxesShown = true;
    w.m_Sel[0]->trigger();
    EXPECT_NE(std::abs(ObjectFrames.SelectionState[0].X), 100000);
    w.m_Sel[1]->trigger();
    EXPECT_TRUE(SelectedRecords().empty());
    EXPECT_EQ(std::abs(ObjectFrames.SelectionState[0].X), 100000);
}

TEST_F(EditTest, F3SelectsTheNextWordOncePerPressAndF4TheNextItem) {
    MainWindow& w = Ready();
    EXPECT_FALSE(w.m_Sel[14]->autoRepeat());
    EXPECT_FALSE(w.m_Sel[15]->autoRepeat());
    // the key reaches the window through the text box, which has no use for it
    QWidget* box = w.Tx[Engine.TextAlignment];
    Press(box, Qt::Key_F3);
    EXPECT_EQ(SelectedRecords(), (std::vector<int>{1, 2, 3}));
    Press(box, Qt::Key_F3, true);  // auto-repeat of the held key
    Press(box, Qt::Key_F3, true);
    EXPECT_EQ(SelectedRecords(), (std::vector<int>{1, 2, 3}));
    Press(box, Qt::Key_F3);
    EXPECT_EQ(SelectedRecords(), (std::vector<int>{5, 6}));
    Press(box, Qt::Key_F4);
    EXPECT_EQ(SelectedRecords(), (std::vector<int>{1}));
    Press(box, Qt::Key_F4, true);
    Press(box, Qt::Key_F4);
    EXPECT_EQ(SelectedRecords(), (std::vector<int>{2}));
    EXPECT_EQ(Engine.RequestCount, 0);
}

TEST_F(EditTest, EditButtonsAreRefusedAudiblyWhileARequestWaits) {
    MainWindow& w = Ready();
    Select({1});
    w.Mvc->setCurrentIndex(3);  // step 10
    EXPECT_EQ(sounds_, 1);      // the step list's own click
    w.RequestRegenerate(true, 0);
    w.Mv[4]->click();
    w.Btn[1]->click();
    EXPECT_EQ(refusals_, 2);
    EXPECT_EQ(Engine.Glyphs[1].OffsetX, 0);
    EXPECT_EQ(Engine.RequestCount, 1);
    EXPECT_FALSE(App.Modified);
    Drain();
    // once the queue is empty the press is carried out
    w.Mv[4]->click();
    EXPECT_EQ(Engine.Glyphs[1].OffsetX, 10);
    EXPECT_EQ(Engine.Glyphs[2].OffsetX, 0);
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(Engine.RequestCount, 1);
    EXPECT_TRUE(Engine.RequestQueue[Engine.RequestRead].KeepRecords);
    EXPECT_EQ(refusals_, 2);
    Drain();
    // the wait animation stopping refuses them too
    Main.WaitStop = true;
    w.Btn[1]->click();
    Main.WaitStop = false;
    EXPECT_EQ(refusals_, 3);
    // and so does a generation that runs outside the queue
    Select({1});
    Engine.Generating = true;
    w.Mv[20]->click();
    w.Mv[4]->click();
    Engine.Generating = false;
    EXPECT_EQ(refusals_, 5);
    EXPECT_EQ(Engine.Glyphs[1].OffsetX, 10);
    EXPECT_EQ(Engine.RequestCount, 0);
}

TEST_F(EditTest, EveryAdjustButtonChangesTheStitches) {
    MainWindow& w = Ready();
    // satin columns, whose stitch density follows the letter height (a plain
    // run only follows the outline, whatever its size)
    w.m_Sel[0]->trigger();
    w.Mv[15]->click();
    Drain();
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13}) {
        EXPECT_TRUE(w.Btn[i]->isEnabled());
        const std::vector<DesignStitch> before = StitchesNow();
        w.Btn[i]->click();
        EXPECT_EQ(Engine.RequestCount, 1) << "Btn " << i;
        Drain();
        EXPECT_TRUE(StitchesNow() != before) << "Btn " << i << " left the stitches as they were";
    }
    EXPECT_TRUE(App.Modified);
    // the border size has no stitches to change without a border: the value moves and a regeneration follows
    const float size = Engine.BorderSize;
    w.Btn[9]->click();
    EXPECT_GT(Engine.BorderSize, size);
    EXPECT_EQ(Engine.RequestCount, 1);
    Drain();
    w.Btn[8]->click();
    EXPECT_EQ(Engine.BorderSize, size);
    Drain();
}

TEST_F(EditTest, NextFontButtonMovesTheListAndTheListRegenerates) {
    MainWindow& w = Ready();
    const int count = w.Fnt->count();
    ASSERT_GT(count, 1);
    App.SettingByCode = true;
    w.Fnt->setCurrentIndex(count - 1);
    App.SettingByCode = false;
    w.Btn[10]->click();
    EXPECT_EQ(w.Fnt->currentIndex(), 0);
    EXPECT_EQ(Main.CommittedFontIndex, 0);
    EXPECT_EQ(Engine.FontName, w.Fnt->itemText(0).toStdString());
    EXPECT_EQ(sounds_, 1);  // one click, the list's
    EXPECT_EQ(Engine.RequestCount, 1);
}

TEST_F(EditTest, TypedCharactersInTheFontListAreItsTypeAheadNeverTheText) {
    MainWindow& w = Ready();
    const std::string text = Engine.DesignText;
    for (const char* t : {"Z", "a", "1"}) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(t));
        QApplication::sendEvent(w.Fnt, &e);
    }
    EXPECT_EQ(Engine.DesignText, text);
    for (TextBox* t : w.Tx) EXPECT_EQ(t->Text(), text);
    // the key is left to the list, which chooses a font by it
    int key = 'Q';
    w.Fnt_KeyPress(key);
    EXPECT_EQ(key, 'Q');
}

TEST_F(EditTest, ASwatchClickRecoloursTheSelectedLetters) {
    MainWindow& w = Ready();
    w.m_Sel[14]->trigger();  // abc
    Engine.EffectWord = 0x040000;  // a colour mode, switched off by the swatch
    ASSERT_TRUE(w.Col[2]->View()->isEnabled());
    MouseDown(w.Col[2]->View(), QPoint(5, 5), Qt::RightButton);  // any button
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(Engine.EffectWord, 0);
    Drain();
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) {
        const GlyphRec& g = Engine.Glyphs[i];
        if (g.Character == ' ') continue;
        const int entry = g.PartColour[0];
        ASSERT_TRUE(Engine.ColourSequence.InBounds(entry)) << i;
        const bool recoloured = i <= 3;
        EXPECT_EQ(Engine.ColourSequence[entry] == 3, recoloured) << "record " << i;
        // the stitches of the letter carry that colour entry
        const int first = g.PartStart[0];
        if (g.PartCount[0] > 0) EXPECT_EQ(Engine.Stitches[first + 1].ColourSlot, entry) << i;
    }
}

TEST_F(EditTest, SwatchFocusDrawsAndErasesTheFocusFrame) {
    MainWindow& w = Ready();
    QWidget* view = w.Col[4]->View();
    EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(view, &in);
    EXPECT_EQ(FormLook.FocusFramePicture, w.imEdit);
    EXPECT_EQ(FormLook.FocusFrameControl, view);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(view, &out);
    EXPECT_EQ(FormLook.FocusFrameControl, nullptr);
}

TEST_F(EditTest, PreviewClicksToggleAndRightClickDeselects) {
    MainWindow& w = Ready();
    w.resize(1200, 900);
    QWidget* view = w.Prv->View();
    // a right click with nothing selected does nothing
    MouseDown(view, QPoint(1, 1), Qt::RightButton);
    EXPECT_FALSE(App.Modified);
    EXPECT_EQ(sounds_, 0);
    // a left click on a letter selects it, a second one deselects it
    const QPoint at = PixelOf(5);
    MouseDown(view, at, Qt::LeftButton);
    EXPECT_EQ(SelectedRecords(), (std::vector<int>{5}));
    EXPECT_EQ(Engine.HoverObject, 5);
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(sounds_, 1);
    MouseDown(view, at, Qt::LeftButton);
    EXPECT_TRUE(SelectedRecords().empty());
    // with only the border selected a right click deselects everything
    Select({-1});
    Main.NextItemIndex = 3;
    MouseDown(view, QPoint(1, 1), Qt::RightButton);
    EXPECT_TRUE(SelectedRecords().empty());
    EXPECT_EQ(Main.NextItemIndex, 0);
    // refused while the slow redraw runs
    App.NeedleSimRunning = true;
    MouseDown(view, at, Qt::LeftButton);
    App.NeedleSimRunning = false;
    EXPECT_TRUE(SelectedRecords().empty());
    EXPECT_EQ(Engine.RequestCount, 0);
}

TEST_F(EditTest, MoveDeleteAndStyleButtons) {
    MainWindow& w = Ready();
    // Mv(15) on the selected border sets its outline style 1 and keeps the deformation bit
    Engine.BorderOptions = 0x10 | 2;
    Select({-1, 2});
    w.Mv[15]->click();
    EXPECT_EQ(Engine.BorderOptions, 0x11);
    EXPECT_EQ(Engine.Glyphs[2].Style, 3);
    Drain();
    // Mv(9) stops at 90 degrees
    Engine.Glyphs[2].Rotation = 90;
    w.Mv[9]->click();
    EXPECT_EQ(Engine.Glyphs[2].Rotation, 90);
    EXPECT_EQ(Engine.RequestCount, 1);  // a press at the bound still regenerates
    Drain();
    // Mv(19) shows the other styles; the popup's entries restyle the selection
    w.Mv[19]->click();
    EXPECT_TRUE(w.m_OtherStyles->isVisible());
    EXPECT_EQ(Engine.RequestCount, 0);
    w.m_OtherStyles->hide();
    w.m_StStyle[3]->trigger();
    EXPECT_EQ(Engine.StitchStyle, 3);
    EXPECT_EQ(Engine.Glyphs[2].Style, 9);
    EXPECT_EQ(Engine.BorderOptions, 0x15);
    Drain();
    w.m_StStyle[99]->trigger();
    EXPECT_EQ(Engine.RequestCount, 0);
    // reset outline
    w.m_Prp[3]->trigger();
    EXPECT_EQ(Engine.Glyphs[2].Style, 0);
    Drain();
}

TEST_F(EditTest, APickedGlyphIsPlacedAtLetterHeightTimesOriginAndSelectedAlone) {
    MainWindow& w = Ready();
    Select({1, 2});
    App.SettingByCode = true;
    w.Mvc->setCurrentIndex(1);  // " 2"
    App.SettingByCode = false;
    Engine.LetterHeight = 0.5f;
    AddObjResults.AddObjResult = 0;
    AddObjResults.AddObjPick = std::string("J") + "D050000L";
    AddObjResults.AddObjOrigin[0] = 5;
    AddObjResults.AddObjOrigin[1] = 7;
    const int records = Engine.Glyphs.Upper();
    EXPECT_EQ(w.TakeAddObjResult(), 0);
    ASSERT_EQ(Engine.AddedObjects.Upper(), 1);
    const AddedObject& o = Engine.AddedObjects[1];
    EXPECT_EQ(o.X, 2);  // 2.5 to the even neighbour
    EXPECT_EQ(o.Y, 4);  // 3.5 likewise
    EXPECT_EQ(o.Character, 'J');
    EXPECT_EQ(o.FontName, "D050000L" + std::string(120, ' '));
    EXPECT_EQ(Engine.Glyphs.Upper(), records + 1);
    EXPECT_EQ(SelectedRecords(), (std::vector<int>{records + 1}));
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(w.Mvc->currentIndex(), 5);  // move step 20
    EXPECT_EQ(sounds_, 0);                // without a click of the list
    EXPECT_FALSE(SystemServices.SkipNextSound);
    EXPECT_EQ(Engine.RequestCount, 2);
    for (int k = 0; k < 2; ++k) {
        const Request& r = Engine.RequestQueue[(Engine.RequestRead + k) % RequestRingSize];
        EXPECT_EQ(r.Kind, 1);
        EXPECT_TRUE(r.KeepRecords);
    }
    Drain();
    EXPECT_EQ(Engine.Glyphs[records + 1].LineNo, -1);

    // a step of 20 or more stays as it is
    App.SettingByCode = true;
    w.Mvc->setCurrentIndex(6);
    App.SettingByCode = false;
    EXPECT_EQ(w.TakeAddObjResult(), 0);
    EXPECT_EQ(w.Mvc->currentIndex(), 6);
    Drain();
}

TEST_F(EditTest, AddObjectResultsWithoutAGlyphOnlyRegenerate) {
    MainWindow& w = Ready();
    struct Case { int16_t result; const char* pick; };
    for (const Case& c : {Case{0, ""}, Case{-1, "JD050000L"}, Case{-2, ""}}) {
        AddObjResults.AddObjResult = c.result;
        AddObjResults.AddObjPick = c.pick;
        EXPECT_EQ(w.TakeAddObjResult(), c.result);
        EXPECT_EQ(Engine.AddedObjects.Upper(), 0);
        EXPECT_EQ(Engine.RequestCount, 1);
        Drain();
    }
    EXPECT_FALSE(App.Modified);
}

TEST_F(EditTest, AFontChosenWhileTheWaitStopsIsRefusedAndTheListShowsTheFontInUse) {
    MainWindow& w = Ready();
    ASSERT_GT(w.Fnt->count(), 1);
    const int inUse = w.Fnt->currentIndex();
    const std::string font = Engine.FontName;
    Main.WaitStop = true;
    w.Fnt->setCurrentIndex(inUse == 0 ? 1 : 0);
    Main.WaitStop = false;
    EXPECT_EQ(w.Fnt->currentIndex(), inUse);
    EXPECT_EQ(Engine.FontName, font);
    EXPECT_EQ(refusals_, 1);
    EXPECT_EQ(Engine.RequestCount, 0);
    // a preview click while the wait animation runs is refused the same way
    Main.WaitOn = true;
    MouseDown(w.Prv->View(), PixelOf(1), Qt::LeftButton);
    Main.WaitOn = false;
    EXPECT_EQ(refusals_, 2);
    EXPECT_TRUE(SelectedRecords().empty());
}

TEST_F(EditTest, TheEditMenuKeysReachTheMenuWhileATextBoxHasTheFocus) {
    MainWindow& w = Ready();
    QWidget* box = w.Tx[Engine.TextAlignment];
    auto overridden = [box](Qt::Key key) {
        QKeyEvent e(QEvent::ShortcutOverride, key, Qt::ControlModifier);
        e.ignore();
        QApplication::sendEvent(box, &e);
        return e.isAccepted();
    };
    // select all, deselect all and revert selection go to the menu
    EXPECT_FALSE(overridden(Qt::Key_A));
    EXPECT_FALSE(overridden(Qt::Key_D));
    EXPECT_FALSE(overridden(Qt::Key_R));
    // the box keeps its own text keys
    EXPECT_TRUE(overridden(Qt::Key_C));
}
