// What the message box shows of a name: the name as it is, never a part of
// the language text's rules; the box within the screen however long the name;
// the box and the property dialogs as dialogs.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "common/language_fixture.h"
#include "common/shown_notices.h"
#include "engine/project_file.h"
#include "platform/ansi_text.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/warning_window.h"
#include "ui/file_command_fixture.h"
#include "ui/main/dialog_openers.h"
#include "ui/main/file_commands.h"
#include "ui/main/object_dialogs.h"
#include "ui/main/user_fonts.h"

namespace {

// Cuts at each line feed and keeps empty pieces, so n line feeds always give n + 1 entries:
// "a\n\nb" gives "a", "" and "b", and an empty text gives one empty line. ShownLines counts blank
// lines the same way, so the two results can be compared entry by entry.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
        lines.push_back(text.substr(from, lf - from));
    lines.push_back(text.substr(from));
    return lines;
}

// The language text's lines with "%k" replaced by values[k - 1].
std::vector<std::string> Filled(int16_t code, const std::vector<std::string>& values) {
    // Index 0 counts as not found. The expectation does not end the function, so the empty text
    // below stands in for the missing entry.
    const int16_t i = FindInTable(0, code, 1, Language.LangCount);
    EXPECT_NE(i, 0) << code;
    std::vector<std::string> lines = LinesOf(i ? Language.LangTable[i].text : "");
    // The text is split before it is filled, so a line feed inside a value adds no line. The
    // search goes on behind the inserted value: "%1 %2.ovn" put in at position 5 resumes at 14, so
    // its own "%1" is not filled again. A "%2" inside the first value would still be filled by the
    // second, so names with per cent signs must be passed last.
    for (std::string& line : lines)
        for (size_t k = 0; k < values.size(); ++k)
            for (size_t p = line.find("%" + std::to_string(k + 1)); p != std::string::npos;
                 p = line.find("%" + std::to_string(k + 1), p + values[k].size()))
                line.replace(p, 2, values[k]);
    return lines;
}

// The label's lines as UTF-8.
std::vector<std::string> ShownLines(const QString& label) {
    std::vector<std::string> lines;
    for (const QString& l : label.split('\n')) lines.push_back(l.toStdString());
    return lines;
}

struct HostileName {
    std::string name;   // UTF-8, as the file system holds it
    std::string shown;  // what the box shows of it
};
// Ampersands, "@n(...)" and "%n" must come through unchanged. The last three rows hold a direction
// override, a line separator and a next-line control; each is one character of two or three bytes
// and shows as a single "?".
const HostileName HostileNames[] = {
    {"Tom & Jerry.ovn", "Tom & Jerry.ovn"},
    {"a&&b.ovn", "a&&b.ovn"},
    {"x@1(one,many).ovn", "x@1(one,many).ovn"},
    {"@2(x,y).ovn", "@2(x,y).ovn"},
    {"%1 %2.ovn", "%1 %2.ovn"},
    {"rtl\xE2\x80\xAE" "nvo.evil.ovn", "rtl?nvo.evil.ovn"},
    {"line\xE2\x80\xA8" "two.ovn", "line?two.ovn"},
    {"nel\xC2\x85" "x.ovn", "nel?x.ovn"},
};

using MessageNames = FileCommandTest;

}  // namespace

TEST_F(MessageNames, AFailedOpenShowsTheFileNameAsItIsInTheLanguageTextsOwnLines) {
    MainWindow& w = Load();
    Engine.DesignText = "Mine";
    const std::string good = folder + "/good.ovn";
    ASSERT_TRUE(SaveProject(good));
    // Only the first 40 bytes are kept, so the file starts like a project but cannot be loaded.
    const std::string damaged = testsupport::ReadAll(good).substr(0, 40);
    for (const HostileName& n : HostileNames) {
        // The name in a folder whose own name holds a plural choice too.
        const std::string sub = folder + "/@1(a,b)";
        QDir().mkpath(QString::fromStdString(sub));
        const std::string path = sub + "/" + n.name;
        testsupport::WriteAll(path, damaged);
        // Made anew for each name and before the command runs, so the count of 1 below belongs to
        // this name alone.
        ShownNotices notices;
        AnswerFileDialog(path);
        OpenProjectCommand(w);
        ASSERT_EQ(notices.Texts.size(), 1u) << n.name;
        // The text is compared with the path as PathForMessage gives it, the label with the plain
        // path: whatever that form adds must be gone from what the user reads.
        EXPECT_EQ(LinesOf(notices.Texts[0]), Filled(0x7215, {PathForMessage(path)})) << n.name;
        EXPECT_EQ(ShownLines(notices.Shown[0]), Filled(0x7215, {sub + "/" + n.shown})) << n.name;
        // A failed open must leave the current design as it was.
        EXPECT_EQ(Engine.DesignText, "Mine");
    }
}

TEST_F(MessageNames, ARefusedExportShowsItsFileNameAndFormatAsTheyAre) {
    Load();
    for (const HostileName& n : HostileNames) {
        // The path is only text here; neither the folder nor the file is created.
        const std::string path = folder + "/@2(x,y)/" + n.name;
        for (const std::string& format : {std::string("Pfaff PCS"), std::string("lone\x01Z")}) {
            // In a format name the control character is dropped, while in a face name, tested
            // below, it becomes "?".
            const std::string shownFormat = format == "Pfaff PCS" ? format : "loneZ";
            Messages.MsgCustomText = Translate(0x7212, format, PathForMessage(path));
            ShownNotices notices;
            ShowErrorMessage(99, nullptr);
            ASSERT_EQ(notices.Shown.size(), 1u);
            EXPECT_EQ(LinesOf(notices.Texts[0]), Filled(0x7212, {shownFormat, PathForMessage(path)})) << n.name;
            EXPECT_EQ(ShownLines(notices.Shown[0]), Filled(0x7212, {shownFormat, folder + "/@2(x,y)/" + n.shown}))
                << n.name;
        }
    }
}

TEST_F(MessageNames, AFaceNameFromAFileIsShownNotObeyed) {
    // The face of an added object, as a project or a font list gives it.
    MainWindow& w = Load();
    struct Case {
        std::string face, shown;
    };
    // The two bytes of the third face are single characters, not UTF-8, so each gives its own "?".
    const Case cases[] = {
        {"lone\x01Z", "lone?Z"},
        {"two\nlines", "two?lines"},
        {"C1 \x81\x9D", "C1 ??"},
        {"Tom && Jerry %1 %2", "Tom && Jerry %1 %2"},  // a face name holds no comma
    };
    for (const Case& c : cases) {
        // The list is set up again each round, so the object added next is the one whose face the
        // notice names.
        Engine.AddedObjects.Redim(0, 0);
        AddObject("A", c.face, 0, 0, 0);
        Settings.AddObjFont = c.face;
        ShownNotices notices;
        RemoveUserFont(w);
        ASSERT_EQ(notices.Texts.size(), 1u) << c.shown;
        // Text and label are both expected to hold the replaced characters already, unlike a path,
        // whose text and label differ.
        EXPECT_EQ(LinesOf(notices.Texts[0]), Filled(0x73F1, {c.shown})) << c.shown;
        EXPECT_EQ(ShownLines(notices.Shown[0]), Filled(0x73F1, {c.shown})) << c.shown;
    }
}

TEST_F(MessageNames, ALongPathWrapsAndTheBoxStaysWithinTheScreen) {
    Load();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"folders", folder + "/" + std::string(40, 'W') + "/" + std::string(40, 'M') + "/" + std::string(50, 'Q') +
                        " export.dst"},
        {"one long name", folder + "/" + std::string(150, 'W') + ".dst"},
        {"long Cyrillic name", folder + "/" + [] {
             std::string s;
             for (int i = 0; i < 120; ++i) s += "\xD0\x96";  // "Ж"
             return s;
         }() + ".dst"},
    };
    for (const Case& c : cases) {
        // Counts characters, not bytes: the Cyrillic name has 120 letters in 240 bytes, and with
        // "/" and ".dst" makes 125, so the folder must add at least 6 to pass 130.
        ASSERT_GT(QString::fromStdString(c.path).size(), 130) << c.what;
        Messages.MsgCustomText = Translate(0x7219, PathForMessage(c.path));
        QRect frame, label;
        int boxWidth = 0;
        QString shown;
        // Armed before the message is shown, because ShowErrorMessage returns only once the box is
        // closed. Returning false means looking again later. Geometry and text are copied out
        // before the click, as the box may not be used afterwards.
        testsupport::Await("the message box of a long path", [&] {
            auto* box = qobject_cast<Warning*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return false;
            frame = box->frameGeometry();
            boxWidth = box->width();
            label = box->Msg[0]->geometry();
            shown = box->Msg[0]->text();
            box->cBtn[0]->click();
            return true;
        });
        ShowErrorMessage(99, nullptr);
        EXPECT_LE(frame.width(), screen.width()) << c.what;
        EXPECT_GE(frame.left(), screen.left()) << c.what;
        EXPECT_LE(frame.right(), screen.right()) << c.what;
        EXPECT_GE(label.left(), 0) << c.what;
        EXPECT_LE(label.right(), boxWidth) << c.what;
        // The path is broken over lines, and nothing of it is lost.
        const QStringList lines = shown.split('\n');
        const std::vector<std::string> language = Filled(0x7219, {c.path});
        // More lines than the language text has on its own means that the path was broken at least
        // once.
        EXPECT_GT(lines.size(), static_cast<qsizetype>(language.size())) << c.what;
        std::string joined;
        for (const std::string& l : language) joined += l;
        // Joining without a separator shows that wrapping put in line feeds only: no hyphen, no
        // space, no lost character.
        EXPECT_EQ(shown.split('\n').join("").toStdString(), joined) << c.what;
        EXPECT_EQ(lines.first().toStdString(), language.front()) << c.what;
    }
}

namespace {
// The window flags of a window that shows as a desktop dialog.
void ExpectDialogFlags(const QWidget* w, const std::string& what) {
    const Qt::WindowFlags f = w->windowFlags();
    // Qt::Dialog shares a bit with Qt::Window, so the whole type field is compared; testing the
    // bits alone would also accept other window types.
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog) << what;
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint) << what;
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint) << what;
    EXPECT_FALSE(f & Qt::WindowFullscreenButtonHint) << what;
    EXPECT_TRUE(f & Qt::WindowTitleHint) << what;
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint) << what;
    EXPECT_TRUE(w->isModal() || w->windowModality() != Qt::NonModal) << what;
}
}  // namespace

TEST_F(MessageNames, QuestionsNoticesAndPropertyDialogsAreDialogsWithoutMinimiseOrMaximise) {
    MainWindow& w = Load();
    for (bool question : {false, true}) {
        Messages.MsgCustomText = "Replace?";
        bool seen = false;
        testsupport::Await("a message box to look at", [&] {
            auto* box = qobject_cast<Warning*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return false;
            // The expectations inside do not stop the test, so the click below still closes the
            // box when one fails, and the modal call can return.
            ExpectDialogFlags(box, question ? "question" : "notice");
            seen = true;
            box->cBtn[0]->click();
            return true;
        });
        if (question) ShowInfoMessage(99, &w);
        else ShowErrorMessage(99, &w);
        EXPECT_TRUE(seen);
    }
    // The openers are wrapped as functions so that each runs only after its wait is armed.
    const struct {
        const char* what;
        std::function<void()> open;
    } dialogs[] = {
        {"border", [&w] { OpenStitchDialog(w, 52); }},
        {"satin", [&w] { OpenStitchDialog(w, 53); }},
        {"blanket", [&w] { OpenStitchDialog(w, 54); }},
        {"candlewick", [&w] { OpenStitchDialog(w, 55); }},
        {"pattern properties", [&w] { OpenPatternProperties(w); }},
        {"add object", [&w] { OpenAddObjectDialog(w); }},
    };
    for (const auto& d : dialogs) {
        bool seen = false;
        testsupport::Await(std::string("the ") + d.what + " dialog", [&] {
            PropertyDialog* dialog = OpenPropertyDialog;
            // Null until a dialog is open, hence read again at each look. The queue must be empty
            // too, so that no dialog is closed while a request still waits.
            if (!dialog || !dialog->isVisible() || Engine.RequestCount != 0) return false;
            ExpectDialogFlags(dialog, d.what);
            seen = true;
            dialog->cBtn[0]->click();
            return true;
        });
        d.open();
        EXPECT_TRUE(seen) << d.what;
    }
}
