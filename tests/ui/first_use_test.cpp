// What a new user meets first: folders and names in any script, no file
// replaced without a question, typing that always shows, the focus on the
// text box, and a save question whose Save as is cancelled.
#include <filesystem>

#include "engine/generator.h"
#include "ui/main/generation_driver.h"
#include "engine/project_file.h"
#include "export/machine_stitches.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "ui/main/file_commands.h"
#include "ui/file_command_fixture.h"

namespace {

namespace fs = std::filesystem;

// File names are UTF-8 throughout these tests, while the design text holds one Windows-1252 byte
// per character. Written as escapes, the bytes do not depend on how the compiler reads the source.
const std::string Cyrillic = "\xD0\x94\xD0\xB8\xD0\xB7\xD0\xB0\xD0\xB9\xD0\xBD";  // "Дизайн"
const std::string Greek = "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1";                // "Ωμέγα"

// Runs the generation directly on the calling thread with no surface to draw on, so the stitches
// are ready on return. With keep set, the existing letter records are used again instead of being
// built anew from the text.
void Generate(bool keep) {
    Surface* none = nullptr;
    GenerateDesign(none, Engine.DesignText, static_cast<NeedleShape*>(nullptr), static_cast<std::string*>(nullptr),
                   keep, 0x1006, none, none);
}

// Gives the tests a window whose design would raise the save question: the text is not empty and
// App.Modified is set.
class FirstUse : public FileCommandTest {
protected:
    // A window with a typed, generated and modified design.
    MainWindow& WithDesign(const std::string& text) {
        MainWindow& w = Load();
        Settings.SoundsOn = false;
        Engine.DesignText = text;
        // Setting the boxes may queue requests. They are dropped before the direct generation, so
        // a test can count from an empty queue the requests its own typing causes.
        for (TextBox* t : w.Tx) t->SetText(text);
        while (Engine.RequestCount) DropRequest();
        Generate(false);
        App.Modified = true;
        return w;
    }
};

}  // namespace

TEST_F(FirstUse, ACyrillicFolderAndAGreekNameSaveOpenAndExportWithCompanionsAndPicture) {
    MainWindow& w = WithDesign("Road");
    const std::string dir = folder + "/" + Cyrillic;
    // The folder does not exist yet; the save has to create it before the file can be written
    // there.
    Settings.ProjectFolder = dir;  // made when missing, under its own name
    AnswerFileDialog(dir + "/" + Greek);
    ASSERT_TRUE(SaveProjectCommand(w, true));
    EXPECT_EQ(Settings.ProjectFile, dir + "/" + Greek + ".ovn");
    EXPECT_TRUE(fs::exists(fs::path(dir + "/" + Greek + ".ovn")));
    EXPECT_FALSE(App.Modified);
    // No sibling of question marks.
    for (const auto& e : fs::directory_iterator(fs::path(folder)))
        EXPECT_EQ(e.path().filename().string(), Cyrillic);

    // Replaced so that finding "Road" again proves it was read from the file and not merely left
    // in memory.
    Engine.DesignText = "Other";
    AnswerFileDialog(dir + "/" + Greek + ".ovn");
    OpenProjectCommand(w);
    EXPECT_EQ(Engine.DesignText, "Road");
    EXPECT_EQ(Settings.ProjectFile, dir + "/" + Greek + ".ovn");

    // An export needs stitches, so they are generated from the records just opened, which keep
    // preserves.
    Generate(true);
    Settings.ExportFormat = 1;
    Settings.EmbedThumbnail = 1;
    Settings.ExportFolder = dir;
    // The name carries no extension; filter 1 is DST, which supplies ".dst".
    AnswerFileDialog(dir + "/" + Greek, 1);
    ExportCommand(w, true);
    EXPECT_EQ(Settings.ExportFile, dir + "/" + Greek + ".dst");
    // With picture option 1 the list holds five names: the .dst, its .edr, .rgb and .txt
    // companions, and the .bmp.
    for (const std::string& f : ExportTargets(1, Settings.ExportFile, 1))
        EXPECT_TRUE(fs::exists(fs::path(f))) << f;
}

TEST_F(FirstUse, SaveAsANameWithoutExtensionOverAnExistingFileAsksFirst) {
    MainWindow& w = WithDesign("Keep");
    testsupport::WriteAll(folder + "/keep_me.ovn", "old");
    Settings.ProjectFolder = folder;
    int asked = 0;
    AnswerReplaceQuestion(QMessageBox::No, &asked);
    // The name as typed matches no file; only with ".ovn" added does it meet the existing one. The
    // question therefore has to concern the completed name.
    AnswerFileDialog(folder + "/keep_me");
    // The result tells failure from no failure, not saved from cancelled. The old content,
    // App.Modified and the empty ProjectFile show that nothing was written.
    EXPECT_TRUE(SaveProjectCommand(w, true));  // cancelled: nothing to report
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(testsupport::ReadAll(folder + "/keep_me.ovn"), "old");
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(Settings.ProjectFile, "");

    AnswerReplaceQuestion(QMessageBox::Yes, &asked);
    AnswerFileDialog(folder + "/keep_me");
    EXPECT_TRUE(SaveProjectCommand(w, true));
    // The counter runs on from the first attempt, so 2 means exactly one more question.
    EXPECT_EQ(asked, 2);
    EXPECT_NE(testsupport::ReadAll(folder + "/keep_me.ovn"), "old");
    EXPECT_EQ(Settings.ProjectFile, folder + "/keep_me.ovn");
}

TEST_F(FirstUse, AnExportAsksBeforeItsCompanionsOrPictureAreReplaced) {
    MainWindow& w = WithDesign("Exp");
    Settings.ExportFormat = 1;
    Settings.EmbedThumbnail = 1;
    Settings.ExportFolder = folder;
    // The target itself is new, so the dialog asks nothing; its summary and
    // picture exist.
    testsupport::WriteAll(folder + "/exp1.txt", "mine");
    testsupport::WriteAll(folder + "/exp1.bmp", "mine too");
    // Answers are arranged before the command starts, because it does not return while a modal box
    // is open. The number is the button: 0 for Yes, 1 for No.
    AnswerMessageBox(1);  // No
    AnswerFileDialog(folder + "/exp1", 1);
    ExportCommand(w, true);
    // One question names both files, rather than one question for each.
    EXPECT_EQ(Messages.MsgCustomText.find("exp1.txt") != std::string::npos, true);
    EXPECT_NE(Messages.MsgCustomText.find("exp1.bmp"), std::string::npos);
    // A No stops the whole export: even the .dst, which would have replaced nothing, is not
    // written.
    EXPECT_FALSE(fs::exists(folder + "/exp1.dst"));
    EXPECT_EQ(testsupport::ReadAll(folder + "/exp1.txt"), "mine");
    EXPECT_EQ(testsupport::ReadAll(folder + "/exp1.bmp"), "mine too");

    AnswerMessageBox(0);  // Yes
    AnswerFileDialog(folder + "/exp1", 1);
    ExportCommand(w, true);
    EXPECT_TRUE(fs::exists(folder + "/exp1.dst"));
    EXPECT_NE(testsupport::ReadAll(folder + "/exp1.txt"), "mine");
    EXPECT_EQ(Settings.ExportFile, folder + "/exp1.dst");
}

TEST_F(FirstUse, ExportTargetsNameEveryFileTheFormatWrites) {
    // The arguments are format, target path and picture option. The machine file comes first, then
    // its companions, and the picture last if the option is not 0; the comparison depends on this
    // order.
    EXPECT_EQ(ExportTargets(1, "/d/a.dst", 0), (std::vector<std::string>{"/d/a.dst", "/d/a.edr", "/d/a.rgb", "/d/a.txt"}));
    EXPECT_EQ(ExportTargets(5, "/d/a.10o", 2),
              (std::vector<std::string>{"/d/a.10o", "/d/a.edr", "/d/a.rgb", "/d/a.txt", "/d/a.00o", "/d/a.bmp"}));
    // The dot in the folder must survive the exchange of extensions. This format has no
    // companions.
    EXPECT_EQ(ExportTargets(7, "/d.x/a.dxf", 0), (std::vector<std::string>{"/d.x/a.dxf"}));
    EXPECT_EQ(ExportTargets(8, "/d/a.vav", 3), (std::vector<std::string>{"/d/a.vav", "/d/a.bmp"}));
}

TEST_F(FirstUse, TypingACharacterWindows1252CannotHoldChangesNothing) {
    MainWindow& w = WithDesign("Caf");
    App.Modified = false;
    // TextAlignment is also the index of the box in use: 0 is the left-aligned one, 1 the centred
    // one.
    TextBox* box = w.Tx[Engine.TextAlignment];
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    TypeKeys(box, QString::fromUtf8("\xCE\xA9"));  // "Ω"
    EXPECT_EQ(box->toPlainText(), "Caf");
    EXPECT_EQ(Engine.DesignText, "Caf");
    EXPECT_FALSE(App.Modified);
    // A refused key must not queue a generation either, or the unchanged design would be worked
    // out again.
    EXPECT_EQ(Engine.RequestCount, 0);
    // Pasted or composed, it is refused as well; the rest of the paste stays.
    box->insertPlainText(QString::fromUtf8("\xCE\xA9"));
    EXPECT_EQ(Engine.DesignText, "Caf");
    EXPECT_EQ(Engine.RequestCount, 0);

    // Two UTF-8 bytes enter the box, and the design text gains the single byte E9.
    TypeKeys(box, QString::fromUtf8("\xC3\xA9"));  // "é" is in the code page
    EXPECT_EQ(Engine.DesignText, "Caf\xE9");
    // The boxes share one text, so a key typed in one has to reach the others.
    for (TextBox* t : w.Tx) EXPECT_EQ(t->Text(), "Caf\xE9");
    EXPECT_TRUE(App.Modified);
    ASSERT_EQ(Engine.RequestCount, 1);
    EXPECT_EQ(Main.CurrentCleanText, "Caf\xE9");
}

TEST_F(FirstUse, TabMovesTheFocusInsteadOfTypingATab) {
    MainWindow& w = Load();
    w.show();
    PumpUntil("the first activation", [] { return App.MainReady; });
    TextBox* box = w.Tx[Engine.TextAlignment];
    const std::string before = Engine.DesignText;
    box->setFocus();
    // The event carries "\t" as its text, as a real key press does; a box that took tabs would
    // insert it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QCoreApplication::sendEvent(box, &tab);
    EXPECT_EQ(Engine.DesignText, before);
    EXPECT_EQ(box->Text().find('\t'), std::string::npos);
}

TEST_F(FirstUse, AfterStartUpTheFirstKeyTypedLandsInTheTextBox) {
    MainWindow& w = Load();
    w.show();
    // Waiting for the empty queue as well lets the start-up design finish, so nothing still
    // pending can move the focus later.
    PumpUntil("the first activation and its design", [] { return App.MainReady && Engine.RequestCount == 0; });
    ASSERT_TRUE(App.MainReady);
    // Remembered because a font list that had the focus would take the key and could select
    // another font.
    const QString font = w.Fnt->currentText();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, w.Tx[Engine.TextAlignment]);
    TypeKeys(focus, "X");
    EXPECT_EQ(w.Fnt->currentText(), font);
    EXPECT_NE(Engine.DesignText.find('X'), std::string::npos);
}

TEST_F(FirstUse, NewShowsTheCentredBoxAndGivesItTheFocus) {
    MainWindow& w = Load();
    w.show();
    PumpUntil("the first activation and its design", [] { return App.MainReady && Engine.RequestCount == 0; });
    // The design was left aligned: its box showed.
    Engine.TextAlignment = 0;
    // Brings the boxes into line with the alignment set above, so New has to switch both the
    // visible box and the focus.
    for (int i = 0; i < 3; ++i) w.Tx[i]->setVisible(i == 0);
    // Keeps New from asking the save question, which would wait for an answer here.
    App.Modified = false;
    w.m_Fil_Click(0);
    EXPECT_TRUE(w.Tx[1]->isVisible());
    EXPECT_FALSE(w.Tx[0]->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w.Tx[1]);
}

TEST_F(FirstUse, CancellingTheSaveAsOfTheSaveQuestionKeepsTheDesign) {
    MainWindow& w = WithDesign("Precious");
    Settings.ProjectFolder = folder;
    // New: "Yes, save first", then the Save as dialog is cancelled.
    AnswerMessageBox(0);
    CancelFileDialog();
    // Menu entry 0 is New, 1 is Open and 99 is Exit; each of them asks about the modified design
    // first.
    w.m_Fil_Click(0);
    EXPECT_EQ(Engine.DesignText, "Precious");
    EXPECT_TRUE(App.Modified);

    // Exit likewise keeps the program running.
    AnswerMessageBox(0);
    CancelFileDialog();
    // The cancelled New left the design modified, so the question comes up again here.
    w.m_Fil_Click(99);
    EXPECT_FALSE(App.Exiting);
    EXPECT_EQ(Engine.DesignText, "Precious");

    // Open does not replace it.
    testsupport::WriteAll(folder + "/other.ovn", "x");
    AnswerMessageBox(0);
    CancelFileDialog();
    w.m_Fil_Click(1);
    EXPECT_EQ(Engine.DesignText, "Precious");
    EXPECT_TRUE(App.Modified);

    // Answered No, the command goes on.
    AnswerMessageBox(1);
    // No discards the changes without a file dialog, so none is arranged; the empty text shows
    // that New was carried out.
    w.m_Fil_Click(0);
    EXPECT_EQ(Engine.DesignText, "");
}

TEST_F(FirstUse, AFreshHomeWithoutDocumentsGetsItsFoldersWhenTheyAreNeeded) {
    MainWindow& w = WithDesign("Fresh");
    const std::string documents = home_ + "/Documents/Orvantelle Dezozudud";
    // The tests below prove something only if not even the parent folder exists beforehand.
    ASSERT_FALSE(fs::exists(home_ + "/Documents"));
    EXPECT_EQ(App.DocumentsFolder, documents);
    EXPECT_EQ(Settings.ProjectFolder, documents);
    EXPECT_EQ(Settings.ExportFolder, documents);
    EXPECT_EQ(Settings.FontFolder, documents);
    // The open dialog starts there, made with its parent.
    std::string shownIn;
    // The check is repeated while the command waits in its modal dialog. It returns false until
    // the dialog is up, then notes the folder and rejects the dialog, which lets
    // OpenProjectCommand return.
    testsupport::Await("the open dialog", [&shownIn] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return false;
        shownIn = dialog->directory().absolutePath().toStdString();
        dialog->reject();
        return true;
    }, 20);
    OpenProjectCommand(w);
    EXPECT_EQ(shownIn, documents);
    AnswerFileDialog(documents + "/fresh");
    EXPECT_TRUE(SaveProjectCommand(w, true));
    EXPECT_TRUE(fs::exists(documents + "/fresh.ovn"));
}
