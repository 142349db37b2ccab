// Nothing the user does is lost on the way: letter colours through typing and
// display settings, keys that are commands, keys that land on controls taking
// no text, a question closed without an answer, the length the generator
// stitches, the last project after a start from the command line, the replace
// questions' safe default, F3 and F4 outside their menu's state, and the
// welcome text replaced by the first key.
#include <QFileDialog>
#include <QMenuBar>
#include <QClipboard>
#include <QScrollBar>
#include <QTextCursor>
#include <filesystem>

#include "engine/generator.h"
#include "ui/main/generation_driver.h"
#include "engine/project_file.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "ui/file_command_fixture.h"
#include "ui/main/file_commands.h"

namespace {

namespace fs = std::filesystem;

std::string Welcome() { return ReplaceAll("\n", "\r\n", Translate(0x0FFE)); }

void Generate(bool keep) {
    Surface* none = nullptr;
    GenerateDesign(none, Engine.DesignText, static_cast<NeedleShape*>(nullptr), static_cast<std::string*>(nullptr),
                   keep, 0x1006, none, none);
}

// Sends key (with its text) to widget as one press and release.
void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// Once the program's message box shows, closes it without a button: by
// Escape, or by its close box.
enum class Close { Escape, CloseBox, Return };
void CloseMessageBox(Close how, bool* shown = nullptr) {
    testsupport::Await("a message box to close without a button", [how, shown] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box->objectName() != "Warning" || !box->isVisible()) return false;
        if (shown) *shown = true;
        if (how == Close::CloseBox) {
            QMetaObject::invokeMethod(box, "close", Qt::QueuedConnection);
            return true;
        }
        auto* key = new QKeyEvent(QEvent::KeyPress, how == Close::Escape ? Qt::Key_Escape : Qt::Key_Return,
                                  Qt::NoModifier);
        QCoreApplication::postEvent(box, key);
        return true;
    }, 20);
}

// A file dialog shown where none should be is cancelled, so that a test of a
// command that ought to stop cannot hang on it.
QTimer* CancelEveryFileDialog(int* shown) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [shown] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        ++*shown;
        dialog->reject();
    });
    poll->start(20);
    return poll;
}

class KeptWork : public FileCommandTest {
protected:
    // A window after its first activation whose design is text, generated.
    MainWindow& Ready(const std::string& text) {
        MainWindow& w = Load();
        w.Form_Activate();
        Settings.SoundsOn = false;
        const int face = w.Fnt->findText("Liberation Sans");
        if (face >= 0) {
            App.SettingByCode = true;
            w.Fnt->setCurrentIndex(face);
            App.SettingByCode = false;
        }
        Box()->SetText(text);
        Drain();
        EXPECT_EQ(Engine.DesignText, text);
        App.Modified = false;
        return w;
    }
    TextBox* Box() const { return window_->Tx[Engine.TextAlignment]; }
    // The colour slot each letter of the design is stitched in (0 for a blank).
    static std::vector<int> StitchedSlots() {
        std::vector<int> found;
        for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) {
            const GlyphRec& g = Engine.Glyphs[i];
            if (g.LineNo < 1) continue;
            int slot = 0;
            if (g.PartCount[0] > 0 && Engine.ColourSequence.InBounds(g.PartColour[0]))
                slot = Engine.ColourSequence[g.PartColour[0]];
            found.push_back(slot);
        }
        return found;
    }
    // The colour slot the records hold for the letters (0 read as 7).
    static std::vector<int> RecordSlots() {
        std::vector<int> found;
        for (int i = 1; i <= Engine.Glyphs.Upper(); ++i)
            if (Engine.Glyphs[i].LineNo >= 1) found.push_back(ObjectColour(i));
        return found;
    }
};

}  // namespace

TEST_F(KeptWork, LetterColoursSurviveTypingAKeptRegenerationAndTheProjectFile) {
    MainWindow& w = Ready("abc");
    w.m_Sel[0]->trigger();  // every letter
    w.Col_MouseDown(2, 1, 0, 5, 5);  // slot 3
    Drain();
    ASSERT_EQ(StitchedSlots(), (std::vector<int>{3, 3, 3}));
    w.Tx[Engine.TextAlignment]->setPlainText("abcd");  // typed: the records are made anew
    Drain();
    const std::vector<int> typed = StitchedSlots();
    EXPECT_EQ(typed, (std::vector<int>{3, 3, 3, 7}));
    EXPECT_EQ(RecordSlots(), typed);  // what is shown is what the records say

    // display settings regenerate with the records kept: the design stays
    for (int view : {0, 0, 2, 2}) {
        SCOPED_TRACE(view);
        w.m_Shw_Click(view);
        Drain();
        EXPECT_EQ(StitchedSlots(), typed);
    }
    w.m_3D_Click(2);
    Drain();
    EXPECT_EQ(StitchedSlots(), typed);

    // the project saved in between holds the same colours
    const std::string path = folder + "/colours.ovn";
    ASSERT_TRUE(SaveProject(path));
    Engine.Glyphs.Redim(-1, 0);
    ASSERT_EQ(LoadProject(path), ProjectLoaded);
    Generate(true);
    EXPECT_EQ(StitchedSlots(), typed);
}

TEST_F(KeptWork, RecreatedRecordsKeepTheLettersColoursAndAddedObjectsTheirOwn) {
    MainWindow& w = Ready("ab");
    AddObject("J", "Dingbats", 0, 10, 20);
    Drain();
    w.RequestRegenerate(true, 0);
    Drain();
    const int object = Engine.Glyphs.Upper();
    ASSERT_EQ(Engine.Glyphs[object].LineNo, -1);
    Engine.Glyphs[1].ColourSlot = 2;
    Engine.Glyphs[object].ColourSlot = 5;
    // under a colour mode the letters show the mode's colours; their own come
    // back when the mode goes, typing or not
    Engine.EffectWord = 3 << 16;
    w.Tx[Engine.TextAlignment]->setPlainText("abc");
    Drain();
    const int movedObject = Engine.Glyphs.Upper();
    ASSERT_EQ(Engine.Glyphs[movedObject].LineNo, -1);
    EXPECT_EQ(ObjectColour(movedObject), 5);  // the glyph kept its colour though the text grew
    Engine.EffectWord = 0;
    w.RequestRegenerate(true, 0);
    Drain();
    // the letter that took the glyph's old place is no glyph
    EXPECT_EQ(StitchedSlots(), (std::vector<int>{2, 7, 7}));
    EXPECT_EQ(Engine.ColourSequence[Engine.Glyphs[movedObject].PartColour[0]], 5);
}

TEST_F(KeptWork, AKeyHeldWithAltOrCtrlNeverEntersTheText) {
    for (bool hotKeys : {false, true}) {
        SCOPED_TRACE(hotKeys);
        TearDown();
        SetUp();
        MainWindow& w = Ready("Caf\xE9");
        Settings.ShowHotKeys = hotKeys;
        w.ApplyLook(0);
        TextBox* box = Box();
        struct Case { int key; Qt::KeyboardModifiers modifiers; const char* text; };
        for (const Case& c : {Case{Qt::Key_F, Qt::AltModifier, "f"}, Case{Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier, "F"},
                              Case{Qt::Key_E, Qt::ControlModifier, "e"}, Case{Qt::Key_X, Qt::ControlModifier | Qt::AltModifier, "x"}}) {
            Key(box, c.key, c.modifiers, QString::fromLatin1(c.text));
            EXPECT_EQ(Engine.DesignText, "Caf\xE9") << c.text;
            // with hot keys on, the key stays free for the menu bar's shortcut
            QKeyEvent override(QEvent::ShortcutOverride, c.key, c.modifiers, QString::fromLatin1(c.text));
            override.ignore();
            QCoreApplication::sendEvent(box, &override);
            EXPECT_FALSE(override.isAccepted()) << c.text;
        }
        EXPECT_FALSE(App.Modified);
        box->moveCursor(QTextCursor::End);
        Key(box, Qt::Key_S, Qt::ShiftModifier, "S");  // Shift is typing
        EXPECT_EQ(Engine.DesignText, "Caf\xE9S");
    }
}

TEST_F(KeptWork, APrintableKeyOnAControlThatTakesNoTextIsTypedIntoTheTextBox) {
    MainWindow& w = Ready("Hi");
    QTextCursor end = Box()->textCursor();
    end.movePosition(QTextCursor::End);
    Box()->setTextCursor(end);
    ASSERT_TRUE(Settings.ControlFocus);
    struct Case { const char* name; QWidget* control; };
    const Case cases[] = {{"preview", w.Prv->View()}, {"swatch", w.Col[3]->View()}, {"move button", w.Mv[1]},
                          {"slow redraw", w.sr},      {"speed bar", w.Spd},         {"step list", w.Mvc},
                          {"italic", w.Btn[11]},      {"window", &w}};
    std::string expected = "Hi";
    char letter = 'a';
    for (const Case& c : cases) {
        Key(c.control, Qt::Key_A + (letter - 'a'), Qt::NoModifier, QString(QChar(letter)));
        expected += letter++;
        EXPECT_EQ(Engine.DesignText, expected) << c.name;
    }
    Key(w.sr, Qt::Key_Space, Qt::NoModifier, " ");  // a blank too: the button is not pressed
    EXPECT_EQ(Engine.DesignText, expected + " ");
    EXPECT_FALSE(App.NeedleSimRunning);
    EXPECT_TRUE(App.Modified);

    // Keys that are not characters keep their own use; without focus following
    // the mouse, the focused control keeps its keys.
    Key(w.Prv->View(), Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Engine.DesignText, expected + " ");
    Settings.ControlFocus = false;
    Key(w.Prv->View(), Qt::Key_Z, Qt::NoModifier, "z");
    EXPECT_EQ(Engine.DesignText, expected + " ");
}

TEST_F(KeptWork, TheFontListChoosesAFontByItsFirstLetters) {
    MainWindow& w = Ready("Hi");
    ASSERT_GT(w.Fnt->count(), 2);
    // a face whose first two letters differ from the current one's
    const QString current = w.Fnt->currentText();
    int target = -1;
    for (int i = 0; i < w.Fnt->count() && target < 0; ++i) {
        const QString face = w.Fnt->itemText(i);
        if (face.size() >= 2 && face.at(0).isLetter() && face.left(2).compare(current.left(2), Qt::CaseInsensitive) != 0)
            target = i;
    }
    ASSERT_GE(target, 0);
    const QString prefix = w.Fnt->itemText(target).left(2);
    const int first = w.Fnt->findText(prefix, Qt::MatchStartsWith);
    for (QChar c : prefix) Key(w.Fnt, 0, Qt::NoModifier, QString(c));
    EXPECT_EQ(w.Fnt->currentIndex(), first);
    EXPECT_EQ(Engine.FontName, w.Fnt->itemText(first).toStdString());
    EXPECT_EQ(Engine.DesignText, "Hi");  // the letters chose, they did not type
    EXPECT_TRUE(App.Modified);
    EXPECT_GE(Engine.RequestCount, 1);
}

TEST_F(KeptWork, ASaveQuestionClosedWithoutAnAnswerCallsTheCommandOff) {
    struct Case { int command; Close how; };
    for (const Case& c : {Case{99, Close::Escape}, Case{99, Close::CloseBox}, Case{0, Close::Escape},
                          Case{1, Close::CloseBox}, Case{-1, Close::Escape}}) {
        SCOPED_TRACE(c.command);
        TearDown();
        SetUp();
        MainWindow& w = Ready("Keep me");
        App.Modified = true;
        int dialogs = 0;
        QTimer* cancel = CancelEveryFileDialog(&dialogs);
        bool asked = false;
        CloseMessageBox(c.how, &asked);
        w.m_Fil_Click(c.command);
        delete cancel;
        EXPECT_TRUE(asked);
        EXPECT_EQ(dialogs, 0);  // neither a Save as nor an Open
        EXPECT_FALSE(App.Exiting);
        EXPECT_FALSE(Main.Unloaded);
        EXPECT_TRUE(w.Tim->isActive());
        EXPECT_TRUE(App.Modified);
        EXPECT_EQ(Engine.DesignText, "Keep me");
        EXPECT_EQ(Box()->Text(), "Keep me");
    }
    // The window's close box: the window stays.
    MainWindow& w = *window_;
    w.show();
    PumpUntil("the first activation and its design",
              [] { return App.MainReady && Engine.RequestCount == 0 && !Engine.Generating; });
    Drain();  // showing it sized it: no request waits that would refuse the close
    bool asked = false;
    CloseMessageBox(Close::Escape, &asked);
    w.close();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(App.Exiting);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(App.Modified);
    w.hide();
}

TEST_F(KeptWork, OtherQuestionsClosedWithoutAnAnswerStillAnswerTheirSecondButton) {
    MainWindow& w = Ready("Exp");
    Settings.ExportFormat = 1;
    Settings.ExportFolder = folder;
    testsupport::WriteAll(folder + "/exp1.txt", "mine");
    CloseMessageBox(Close::Escape);
    AnswerFileDialog(folder + "/exp1", 1);
    ExportCommand(w, true);
    EXPECT_EQ(Messages.MsgResult, 0);
    EXPECT_FALSE(fs::exists(folder + "/exp1.dst"));
    EXPECT_EQ(testsupport::ReadAll(folder + "/exp1.txt"), "mine");
}

TEST_F(KeptWork, ReturnOnAReplaceQuestionKeepsTheFiles) {
    MainWindow& w = Ready("Exp");
    // the program's own question about the companions
    Settings.ExportFormat = 1;
    Settings.ExportFolder = folder;
    testsupport::WriteAll(folder + "/exp1.txt", "mine");
    bool asked = false;
    CloseMessageBox(Close::Return, &asked);
    AnswerFileDialog(folder + "/exp1", 1);
    ExportCommand(w, true);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(fs::exists(folder + "/exp1.dst"));
    EXPECT_EQ(testsupport::ReadAll(folder + "/exp1.txt"), "mine");

    // the file dialog's question before it replaces the file itself
    testsupport::WriteAll(folder + "/keep_me.ovn", "old");
    Settings.ProjectFolder = folder;
    bool noIsDefault = false;
    testsupport::Await("the question whether to replace the project", [&noIsDefault] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return false;
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        return true;
    });
    AnswerFileDialog(folder + "/keep_me");
    EXPECT_TRUE(SaveProjectCommand(w, true));
    EXPECT_TRUE(noIsDefault);
    EXPECT_EQ(testsupport::ReadAll(folder + "/keep_me.ovn"), "old");
}

TEST_F(KeptWork, TheTextBoxStopsAtWhatTheGeneratorStitches) {
    MainWindow& w = Ready("");
    TextBox* box = Box();
    // typed key by key: the 86th character does not come in
    const QString line(80, QChar('x'));
    auto type = [box](int key, const QString& text) {
        Key(box, key, Qt::NoModifier, text);
        while (Engine.RequestCount) DropRequest();  // the design need not be built
    };
    for (QChar c : line) type(0, QString(c));
    type(Qt::Key_Return, "\r");  // a line break counts two: 82
    for (int i = 0; i < 5; ++i) type(0, "y");
    EXPECT_EQ(CrLfLength(box->toPlainText()), MaxTextLength);
    EXPECT_EQ(Engine.DesignText, std::string(80, 'x') + "\r\nyyy");
    type(0, "z");
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(Engine.DesignText, std::string(80, 'x') + "\r\nyyy");
    // a selection typed over makes room
    QTextCursor c = box->textCursor();
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
    type(0, "A");
    EXPECT_EQ(Engine.DesignText, "A" + std::string(77, 'x') + "\r\nyyy");
    // a paste brings in what fits, a longer text set by the user not at all
    QApplication::clipboard()->setText("0123456789");
    box->paste();
    EXPECT_EQ(Engine.DesignText, "A01" + std::string(77, 'x') + "\r\nyyy");
    box->setPlainText(line + line);
    EXPECT_EQ(Engine.DesignText, "A01" + std::string(77, 'x') + "\r\nyyy");
    // everything in the box is stitched
    EXPECT_EQ(CleanText(Engine.DesignText), Engine.DesignText);
    // the program's own text (a project of a longer box) is shown whole
    const std::string longer(100, 'q');
    box->SetText(longer);
    EXPECT_EQ(box->Text(), longer);
    (void)w;
}

TEST_F(KeptWork, TheLastProjectIsOpenedAgainHoweverItWasOpened) {
    for (bool relative : {false, true}) {
        SCOPED_TRACE(relative);
        TearDown();
        SetUp();
        const std::string projects = folder + "/projects";
        fs::create_directories(projects);
        Engine.DesignText = "From the command line";
        Engine.FontName = "Liberation Sans";
        ASSERT_TRUE(SaveProject(projects + "/Cmd.ovn"));
        Engine = EngineState{};
        const QString before = QDir::currentPath();
        if (relative) QDir::setCurrent(QString::fromStdString(projects));
        options_.CommandLine = relative ? "Cmd.ovn" : projects + "/Cmd.ovn";
        MainWindow& w = Load();
        QDir::setCurrent(before);
        w.Form_Activate();
        ASSERT_EQ(Engine.DesignText, "From the command line");
        Settings.StartupMode = 2;  // "Load last project"
        w.m_Fil_Click(99);
        ASSERT_TRUE(App.Exiting);

        // the next start, without a command line, from another folder
        window_.reset();
        ResetProgramState();
        options_.CommandLine.clear();
        MainWindow& next = Load();
        next.Form_Activate();
        EXPECT_EQ(Settings.ProjectFile, projects + "/Cmd.ovn");
        EXPECT_EQ(Engine.DesignText, "From the command line");
        EXPECT_EQ(Box()->Text(), "From the command line");
    }
}

TEST_F(KeptWork, F3AndF4ActOnlyWhenTheirMenuEntriesCould) {
    MainWindow& w = Ready("abc de");
    auto selected = [] {
        std::vector<int> s;
        for (int i = -1; i <= Engine.Glyphs.Upper(); ++i)
            if (Engine.Glyphs[i].Selected != 0) s.push_back(i);
        return s;
    };
    // during a slow redraw: neither the key nor the entry's shortcut
    int pumps = 0;
    bool runWasOn = false;
    NeedleSimulation.Pump = [&] {
        if (++pumps != 5) return;
        runWasOn = App.NeedleSimRunning;
        for (int key : {Qt::Key_F3, Qt::Key_F4}) Key(&w, key, Qt::NoModifier, QString());
        w.m_Sel[14]->trigger();
        w.m_Sel[15]->trigger();
        w.m_Sel[0]->trigger();
    };
    w.sr_Click();
    NeedleSimulation.Pump = nullptr;
    EXPECT_TRUE(runWasOn);
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(App.Modified);
    // after it, they act
    w.TenthTickWork();
    Key(&w, Qt::Key_F3, Qt::NoModifier, QString());
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(App.Modified);

    // with an empty text there is nothing to select and nothing is changed
    Box()->SetText("");
    Drain();
    App.Modified = false;
    for (int key : {Qt::Key_F3, Qt::Key_F4}) Key(&w, key, Qt::NoModifier, QString());
    w.m_Sel[14]->trigger();
    EXPECT_FALSE(App.Modified);
    EXPECT_TRUE(selected().empty());
}

TEST_F(KeptWork, TheWelcomeTextIsSelectedSoThatTheFirstKeyReplacesIt) {
    MainWindow& w = Load();
    w.Form_Activate();
    TextBox* box = Box();
    ASSERT_EQ(box->Text(), Welcome());
    const QTextCursor c = box->textCursor();
    EXPECT_EQ(c.selectionStart(), 0);
    EXPECT_EQ(c.selectionEnd(), box->toPlainText().size());
    Key(box, Qt::Key_H, Qt::ShiftModifier, "H");
    EXPECT_EQ(Engine.DesignText, "H");

    // New: the box is empty and the first key is the whole text
    App.Modified = false;
    w.m_Fil_Click(0);
    EXPECT_EQ(Box()->Text(), "");
    Key(Box(), Qt::Key_N, Qt::ShiftModifier, "N");
    EXPECT_EQ(Engine.DesignText, "N");

    // a project's text is not selected, even one that reads like the welcome
    TearDown();
    SetUp();
    const std::string path = folder + "/welcome.ovn";
    Engine.DesignText = Welcome();
    Engine.FontName = "Liberation Sans";
    ASSERT_TRUE(SaveProject(path));
    Engine = EngineState{};
    options_.CommandLine = path;
    MainWindow& opened = Load();
    opened.Form_Activate();
    ASSERT_EQ(Box()->Text(), Welcome());
    EXPECT_FALSE(Box()->textCursor().hasSelection());
}
