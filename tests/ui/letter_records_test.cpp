// What the user set on a letter stays with that letter when the text changes:
// typing, deleting, typing over a selection, pasting, a line break, and the
// text box's undo and redo of each; through a kept-records regeneration, the
// design state, the project file and a reopened project's export.
#include <QClipboard>
#include <QKeySequence>
#include <QTextCursor>
#include <filesystem>

#include "engine/generator.h"
#include "engine/project_file.h"
#include "services/core_helpers.h"
#include "ui/file_command_fixture.h"
#include "ui/main/file_commands.h"
#include "ui/main/generation_driver.h"

namespace {

// The fields a user sets on a letter, read field by field.
struct Settings7 {
    int Selected, Style, OffsetX, OffsetY, Rotation, SizeStep, ColourSlot;
    bool operator==(const Settings7&) const = default;
};
Settings7 SettingsOf(const GlyphRec& g) {
    return {g.Selected, g.Style, g.OffsetX, g.OffsetY, g.Rotation, g.SizeStep, g.ColourSlot};
}
std::ostream& operator<<(std::ostream& os, const Settings7& s) {
    return os << "{sel " << s.Selected << " style " << s.Style << " dx " << s.OffsetX << " dy " << s.OffsetY
              << " turn " << s.Rotation << " size " << s.SizeStep << " slot " << s.ColourSlot << "}";
}
void Apply(GlyphRec& g, const Settings7& s) {
    g.Selected = static_cast<int16_t>(s.Selected);
    g.Style = static_cast<int16_t>(s.Style);
    g.OffsetX = static_cast<int16_t>(s.OffsetX);
    g.OffsetY = static_cast<int16_t>(s.OffsetY);
    g.Rotation = static_cast<int16_t>(s.Rotation);
    g.SizeStep = static_cast<int16_t>(s.SizeStep);
    g.ColourSlot = static_cast<uint8_t>(s.ColourSlot);
}

// Each letter of the text a setting of its own in every field.
Settings7 OwnSettings(int letter) {
    static const int styles[] = {3, 0, 4, 1, 5, 2, 3, 7, 0, 3, 6};
    return {letter % 3 == 0 ? -1 : 0, styles[letter % 11], letter - 5, 2 * letter - 7, 6 * letter - 30,
            letter - 4,               letter % 7 + 1};
}
// What the user gives a letter after the edit (so that a redo has something to bring back).
Settings7 LaterSettings(int letter) { return {0, 4, 9, -9, 45, 6, (letter + 3) % 7 + 1}; }

// The letters' settings, in record order.
std::vector<Settings7> LetterSettings() {
    std::vector<Settings7> found;
    for (int i = 1; i <= Engine.Glyphs.Upper() && Engine.Glyphs[i].LineNo >= 1; ++i)
        found.push_back(SettingsOf(Engine.Glyphs[i]));
    return found;
}

void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}
// The platform's own key for an edit command (its undo, its redo).
void CommandKey(QWidget* widget, QKeySequence::StandardKey command) {
    const QKeyCombination combination = QKeySequence::keyBindings(command).value(0)[0];
    // the text a keyboard gives a key held with Ctrl: a control character
    const int key = combination.key();
    const QString text = key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key - Qt::Key_A + 1)) : QString();
    Key(widget, key, combination.keyboardModifiers(), text);
}

void Select(TextBox* box, int from, int to) {
    QTextCursor c = box->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
}

class LetterRecords : public FileCommandTest {
protected:
    MainWindow& Ready() {
        MainWindow& w = Load();
        w.Form_Activate();
        const int face = w.Fnt->findText("Liberation Sans");
        if (face >= 0) {
            App.SettingByCode = true;
            w.Fnt->setCurrentIndex(face);
            App.SettingByCode = false;
        }
        return w;
    }
    TextBox* Box() const { return window_->Tx[Engine.TextAlignment]; }
    // A text freshly in the box (no undo history), every letter restyled.
    void Start(const std::string& text) {
        Box()->SetText("");
        Box()->SetText(text);
        Drain();
        ASSERT_EQ(Engine.DesignText, text);
        for (int i = 1; i <= static_cast<int>(TextLetters(text).size()); ++i)
            Apply(Engine.Glyphs[i], OwnSettings(i - 1));
        window_->RequestRegenerate(true, 0);
        Drain();
    }
    // The letters hold expected now, after a regeneration that keeps the
    // records (View > Show jumps), and in the project saved and read again.
    void Expect(const std::vector<Settings7>& expected, const std::string& stage) {
        SCOPED_TRACE(stage);
        Drain();
        EXPECT_EQ(LetterSettings(), expected) << "as edited";
        window_->m_Shw_Click(0);
        Drain();
        EXPECT_EQ(LetterSettings(), expected) << "after a kept-records regeneration";
        ASSERT_TRUE(SaveDesignState());  // as a property dialog opens
        Engine.Glyphs.Redim(-1, 0);
        ASSERT_TRUE(LoadDesignState());  // and closes
        EXPECT_EQ(LetterSettings(), expected) << "in the design state";
        const std::string path = folder + "/letters.ovn";
        ASSERT_TRUE(SaveProject(path));
        const std::string text = Engine.DesignText;
        Engine.Glyphs.Redim(-1, 0);
        ASSERT_EQ(LoadProject(path), ProjectLoaded);
        ASSERT_EQ(Engine.DesignText, text);
        EXPECT_EQ(LetterSettings(), expected) << "in the project file";
        window_->RequestRegenerate(true, 0);
        Drain();
        EXPECT_EQ(LetterSettings(), expected) << "in the reopened project, generated";
    }
};

}  // namespace

// Every letter outside the changed part keeps its own record; a letter typed
// over exactly one other takes that one's; a letter added starts fresh. Undo
// gives the letters it brings back their records, redo those it brings back.
TEST_F(LetterRecords, EachEditAndItsUndoAndRedoKeepEveryLettersOwnSettings) {
    Ready();
    const std::string text = "Quick Brown";  // no letter next to one like it
    enum Edit { Insert, Delete, Backspace, OvertypeSame, OvertypeShorter, PasteSame, PasteLonger, BreakInWord,
                BreakAtBlank };
    struct Case {
        const char* name;
        Edit edit;
        int from, to;        // caret, or the selection typed or pasted over
        const char* typed;   // key text or pasted text
        const char* result;
        std::vector<int> source;  // per letter after the edit: the letter whose settings it has, -1 fresh
    };
    const Case cases[] = {
        {"insert", Insert, 2, 2, "X", "QuXick Brown", {0, 1, -1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"delete", Delete, 2, 2, "", "Quck Brown", {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"backspace", Backspace, 8, 8, "", "Quick Bown", {0, 1, 2, 3, 4, 5, 6, 8, 9, 10}},
        {"overtype one by one", OvertypeSame, 2, 3, "Z", "QuZck Brown", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"overtype three by one", OvertypeShorter, 2, 5, "Z", "QuZ Brown", {0, 1, -1, 5, 6, 7, 8, 9, 10}},
        {"paste two over two", PasteSame, 6, 8, "Gl", "Quick Glown", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"paste two over one", PasteLonger, 6, 7, "Dz", "Quick Dzrown", {0, 1, 2, 3, 4, 5, -1, -1, 7, 8, 9, 10}},
        {"line break in a word", BreakInWord, 3, 3, "", "Qui\r\nck Brown", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // the blank now ends its line: trimmed, it has no record, and the undo brings it back
        {"line break after a blank", BreakAtBlank, 6, 6, "", "Quick \r\nBrown", {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(text);
        std::vector<Settings7> original;
        for (int i = 0; i < 11; ++i) original.push_back(OwnSettings(i));
        ASSERT_EQ(LetterSettings(), original);

        TextBox* box = Box();
        Select(box, c.from, c.to);
        switch (c.edit) {
            case Insert:
            case OvertypeSame:
            case OvertypeShorter: TypeKeys(box, c.typed); break;
            case Delete: Key(box, Qt::Key_Delete, Qt::NoModifier, QString()); break;
            case Backspace: Key(box, Qt::Key_Backspace, Qt::NoModifier, "\b"); break;
            case PasteSame:
            case PasteLonger:
                QApplication::clipboard()->setText(c.typed);
                box->paste();
                break;
            case BreakInWord:
            case BreakAtBlank: Key(box, Qt::Key_Return, Qt::NoModifier, "\r"); break;
        }
        ASSERT_EQ(Engine.DesignText, c.result);
        std::vector<Settings7> edited;
        for (int from : c.source) edited.push_back(from < 0 ? Settings7{} : original[static_cast<size_t>(from)]);
        Expect(edited, "after the edit");

        // the user restyles what the edit changed; the redo is to bring that back
        const std::vector<LetterPlace> before = TextLetters(text);
        const std::vector<LetterPlace> after = TextLetters(c.result);
        for (size_t n = 0; n < after.size(); ++n) {
            const int from = c.source[n];
            if (from >= 0 && before[static_cast<size_t>(from)].Character == after[n].Character) continue;
            Apply(Engine.Glyphs[static_cast<int>(n) + 1], LaterSettings(static_cast<int>(n)));
            edited[n] = LaterSettings(static_cast<int>(n));
        }
        window_->RequestRegenerate(true, 0);
        Drain();

        CommandKey(box, QKeySequence::Undo);
        ASSERT_EQ(Engine.DesignText, text);
        Expect(original, "after the undo");
        CommandKey(box, QKeySequence::Redo);
        ASSERT_EQ(Engine.DesignText, c.result);
        Expect(edited, "after the redo");
    }
}

// A letter typed in where one was deleted is a new letter, even when it is
// the same one at the same place; only the undo gives the old one back.
TEST_F(LetterRecords, ALetterTypedAgainIsNewButAnUndoneDeletionIsNot) {
    Ready();
    Start("Quick Brown");
    TextBox* box = Box();
    Select(box, 3, 3);
    Key(box, Qt::Key_Backspace, Qt::NoModifier, "\b");
    TypeKeys(box, "i");
    Drain();
    ASSERT_EQ(Engine.DesignText, "Quick Brown");
    EXPECT_EQ(LetterSettings()[2], Settings7{});
    EXPECT_EQ(LetterSettings()[3], OwnSettings(3));

    Start("Quick Brown");
    box = Box();
    Select(box, 3, 3);
    Key(box, Qt::Key_Backspace, Qt::NoModifier, "\b");
    CommandKey(box, QKeySequence::Undo);
    Drain();
    ASSERT_EQ(Engine.DesignText, "Quick Brown");
    EXPECT_EQ(LetterSettings()[2], OwnSettings(2));
}

// The border moved and selected by the user stays so while the text is typed,
// and its stitches follow it there.
TEST_F(LetterRecords, TheBorderKeepsWhereItWasMovedAndItsSelectionWhenTheTextChanges) {
    Ready();
    Engine.ShapeFileName = "_circle.TXT";
    Start("Rose");
    ASSERT_GT(Engine.Glyphs[-1].PartCount[0], 0);
    // the border's first stitch
    auto borderStart = [] { return Engine.Stitches[Engine.Glyphs[-1].PartStart[0] + 1]; };
    const DesignStitch unmoved = borderStart();
    Engine.Glyphs[-1].Selected = -1;
    Engine.Glyphs[-1].OffsetX = 40;
    Engine.Glyphs[-1].OffsetY = -25;
    window_->RequestRegenerate(true, 0);
    Drain();
    ASSERT_NEAR(borderStart().X, unmoved.X + 40, 0.01);
    ASSERT_NEAR(borderStart().Y, unmoved.Y - 25, 0.01);

    Select(Box(), 2, 2);
    TypeKeys(Box(), "a");
    Drain();
    ASSERT_EQ(Engine.DesignText, "Roase");
    for (const char* stage : {"typed", "after a kept-records regeneration"}) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(Engine.Glyphs[-1].Selected, -1);
        EXPECT_EQ(Engine.Glyphs[-1].OffsetX, 40);
        EXPECT_EQ(Engine.Glyphs[-1].OffsetY, -25);
        EXPECT_GT(Engine.Glyphs[-1].PartCount[0], 0);
        window_->m_Shw_Click(0);
        Drain();
    }
    // the typed design's border sits where the move put it: taken back, it comes back by the move
    const DesignStitch moved = borderStart();
    Engine.Glyphs[-1].OffsetX = 0;
    Engine.Glyphs[-1].OffsetY = 0;
    window_->RequestRegenerate(true, 0);
    Drain();
    EXPECT_NEAR(borderStart().X, moved.X - 40, 0.01);
    EXPECT_NEAR(borderStart().Y, moved.Y + 25, 0.01);
}

// A regeneration still waiting when the text changes (a display setting, a
// resize) builds the changed text: the letters keep their own records.
TEST_F(LetterRecords, ARegenerationWaitingWhenTheTextChangesBuildsTheNewText) {
    Ready();
    Start("Quick Brown");
    window_->RequestRegenerate(true, 1);
    Select(Box(), 3, 3);
    Key(Box(), Qt::Key_Backspace, Qt::NoModifier, "\b");
    ASSERT_EQ(Engine.RequestCount, 2);
    Drain();
    std::vector<Settings7> expected;
    for (int i : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}) expected.push_back(OwnSettings(i));
    EXPECT_EQ(LetterSettings(), expected);
}

// The reopened project of a name patch: satin capitals in red, the rest in
// blue. One letter fixed at the end leaves the capitals satin, and the export
// stitches what the same patch with that letter would.
TEST_F(LetterRecords, AReopenedPatchFixedAtTheEndExportsTheSatinDesign) {
    Settings.ExportFormat = 1;  // DST
    const auto patch = [](const std::string& text) {
        for (int i = 1; i <= static_cast<int>(TextLetters(text).size()); ++i) {
            GlyphRec& g = Engine.Glyphs[i];
            const bool capital = g.Character >= 'A' && g.Character <= 'Z';
            g.Style = capital ? 3 : 0;
            g.ColourSlot = capital ? 1 : 4;
        }
    };
    // the stitch record count in a DST header
    const auto exported = [this](MainWindow& w, const std::string& name) {
        Settings.ExportFolder = folder;
        AnswerFileDialog(folder + "/" + name, 1);
        ExportCommand(w, true);
        const std::string head = testsupport::ReadAll(folder + "/" + name + ".dst").substr(0, 512);
        const size_t at = head.find("ST:");
        return at == std::string::npos ? -1 : std::stoi(head.substr(at + 3, 7));
    };

    // the patch as made and saved; then the same patch with the letter fixed,
    // made afresh: what the export must be
    const std::string project = folder + "/patch.ovn";
    int satinCount = 0, plainCount = 0;
    {
        MainWindow& w = Ready();
        Box()->SetText("Emma Rose");
        Drain();
        patch("Emma Rose");
        w.RequestRegenerate(true, 0);
        Drain();
        ASSERT_TRUE(SaveProject(project));

        Box()->SetText("");
        Box()->SetText("Emma Rosa");
        Drain();
        plainCount = exported(w, "plain");
        patch("Emma Rosa");
        w.RequestRegenerate(true, 0);
        Drain();
        satinCount = exported(w, "made");
        App.Modified = false;
        w.m_Fil_Click(99);
        ASSERT_TRUE(App.Exiting);
    }
    ASSERT_GT(satinCount, 0);
    ASSERT_NE(satinCount, plainCount);  // satin capitals show in the count

    // reopened from the command line, the last letter typed over in the window
    window_.reset();
    ResetProgramState();
    options_.CommandLine = project;
    MainWindow& w = Load();
    w.Form_Activate();
    Settings.SoundsOn = false;
    Settings.ExportFormat = 1;
    Drain();
    ASSERT_EQ(Engine.DesignText, "Emma Rose");
    TextBox* box = Box();
    QTextCursor end = box->textCursor();
    end.movePosition(QTextCursor::End);
    box->setTextCursor(end);
    Key(box, Qt::Key_Backspace, Qt::NoModifier, "\b");
    TypeKeys(box, "a");
    Drain();
    ASSERT_EQ(Engine.DesignText, "Emma Rosa");
    EXPECT_EQ(Engine.Glyphs[1].Style, 3);  // E
    EXPECT_EQ(Engine.Glyphs[6].Style, 3);  // R
    EXPECT_EQ(Engine.Glyphs[1].ColourSlot, 1);
    EXPECT_EQ(Engine.Glyphs[9].ColourSlot, 0);  // the new a: a typed letter's default thread
    EXPECT_EQ(Engine.Glyphs[9].Style, 0);
    // the typed a in the blue of the rest gives the patch as made
    Engine.Glyphs[9].ColourSlot = 4;
    w.RequestRegenerate(true, 0);
    Drain();
    EXPECT_EQ(exported(w, "fixed"), satinCount);
}
