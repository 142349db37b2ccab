// The user's object fonts: adding a TrueType file, refusing what cannot be
// added, removing it again so that its face is gone.
#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QPushButton>
#include <filesystem>

#include "engine/generator.h"
#include "engine/private_fonts.h"
#include "engine/project_file.h"
#include "platform/font_resources.h"
#include "platform/qt_text.h"
#include "services/settings_file.h"
#include "ui/main/user_fonts.h"
#include "ui/dialogs/add_obj_dialog.h"
#include "ui/file_command_fixture.h"
#include "ui/main/edit_commands.h"

namespace {

// A copy of a shipped face under a family name no system has installed.
std::string RenamedFace(const std::string& folder, const std::string& fileName, const std::string& newName) {
    return testsupport::RenamedFontCopy(testsupport::ProgramDir() + "/Fonts/DejaVuSans.ttf", "DejaVu Sans", folder,
                                        fileName, newName);
}

bool Listed(const std::string& face) {
    for (const std::string& name : ScreenFontNames())
        if (name == face) return true;
    return false;
}

class UserFonts : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Load();
        Settings.SoundsOn = false;
        source = testsupport::MakeTempDir();
        projects = testsupport::MakeTempDir();
        Settings.ProjectFolder = projects;
        list = App.UserFontsFolder + "/content.txt";
    }
    std::string source, projects, list;
};

constexpr const char* Face = "Orvtest Fnt";  // as long as "DejaVu Sans"

}  // namespace

TEST_F(UserFonts, AddingListsTheFaceOnceAndRemovingMakesItGone) {
    ASSERT_FALSE(Listed(Face));
    const std::string chosen = RenamedFace(source, "orvtest.ttf", Face);

    ASSERT_EQ(AddUserFontFile(chosen), AddFontOutcome::Added);
    EXPECT_EQ(Settings.AddObjFont, Face);
    const std::string first = testsupport::ReadAll(list);
    EXPECT_EQ(first.rfind(std::string("O,") + Face + ",orvtest.ttf,21-", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 2), "\r\n");
    EXPECT_EQ(first.find("\r\n"), first.size() - 2);  // one line
    EXPECT_EQ(testsupport::ReadAll(App.UserFontsFolder + "/orvtest.ttf"), testsupport::ReadAll(chosen));
    // Registered only while it was looked at.
    EXPECT_FALSE(Listed(Face));

    // The same file again builds the same line: nothing changes.
    EXPECT_EQ(AddUserFontFile(chosen), AddFontOutcome::AlreadyListed);
    EXPECT_EQ(testsupport::ReadAll(list), first);

    // Listed and registered as the program does for the add-object dialog.
    ReadContentList(true, "O", true, false);
    ReadContentList(true, "O", true, true);
    ASSERT_EQ(Engine.ContentFonts[Engine.ContentFonts.Upper()].Name, Face);
    ReadContentList(true, "O", false, true);
    ASSERT_TRUE(Listed(Face));
    ASSERT_FALSE(PrivateFontFilesOf(Face).empty());

    ASSERT_EQ(RemoveUserFontNamed(Face), RemoveFontOutcome::Removed);
    EXPECT_TRUE(Settings.AddObjFont.empty());
    EXPECT_TRUE(std::filesystem::exists(list));
    EXPECT_EQ(testsupport::ReadAll(list), "");
    EXPECT_FALSE(std::filesystem::exists(App.UserFontsFolder + "/orvtest.ttf"));
    // Neither listed nor found by its name any more.
    EXPECT_FALSE(Listed(Face));
    EXPECT_TRUE(PrivateFontFilesOf(Face).empty());
    EXPECT_FALSE(QFontDatabase::families().contains(QString(Face)));
    ReadContentList(true, "O", true, false);
    ReadContentList(true, "O", true, true);
    EXPECT_EQ(FindContentFont(Face), 0);
}

TEST_F(UserFonts, AFaceInstalledAlreadyIsRefusedAndNothingIsWritten) {
    const std::string chosen = source + "/DejaVuSans.ttf";
    std::filesystem::copy_file(testsupport::ProgramDir() + "/Fonts/DejaVuSans.ttf", chosen);
    EXPECT_EQ(AddUserFontFile(chosen), AddFontOutcome::NoNewFace);
    EXPECT_FALSE(std::filesystem::exists(list));
    EXPECT_FALSE(std::filesystem::exists(App.UserFontsFolder + "/DejaVuSans.ttf"));
}

TEST_F(UserFonts, AnotherFacesFileIsNeverReplacedAndAFileInTheFolderIsNotCopiedOntoItself) {
    // A file of that name holding another face already lies in the folder.
    const std::string other = RenamedFace(App.UserFontsFolder, "orvtest.ttf", "Orvother Fn");
    const std::string before = testsupport::ReadAll(other);
    EXPECT_EQ(AddUserFontFile(RenamedFace(source, "orvtest.ttf", Face)), AddFontOutcome::NameTaken);
    EXPECT_EQ(testsupport::ReadAll(other), before);
    EXPECT_FALSE(std::filesystem::exists(list));

    // The font file chosen from the fonts folder itself is listed, not copied.
    EXPECT_EQ(AddUserFontFile(other), AddFontOutcome::Added);
    EXPECT_EQ(testsupport::ReadAll(other), before);
    EXPECT_EQ(testsupport::ReadAll(list).rfind("O,Orvother Fn,orvtest.ttf,", 0), 0u);
}

TEST_F(UserFonts, RemovalComparesTheFaceExactlyAndKeepsWhatIsInUse) {
    ASSERT_EQ(AddUserFontFile(RenamedFace(source, "orvtest.ttf", Face)), AddFontOutcome::Added);
    // A line of another kind goes with any removal; the other user font stays.
    std::string lines = testsupport::ReadAll(list);
    testsupport::WriteAll(list, "F,Lettering,lettering.ttf,\r\n" + lines + "O,Orvkept,kept.ttf,41\r\n");
    lines = testsupport::ReadAll(list);

    struct Case {
        const char* face;
        RemoveFontOutcome expected;
    };
    for (const Case& c : {Case{"Orvtest*", RemoveFontOutcome::Refused}, Case{"Orvtest Fn?", RemoveFontOutcome::Refused},
                          Case{"orvtest fnt", RemoveFontOutcome::Refused},
                          Case{"Orvtest Fnt,orvtest.ttf", RemoveFontOutcome::Refused}, Case{"", RemoveFontOutcome::Refused}}) {
        EXPECT_EQ(RemoveUserFontNamed(c.face), c.expected) << c.face;
        EXPECT_EQ(testsupport::ReadAll(list), lines) << c.face;
    }

    // In use by an added object of the design.
    AddObject("A", std::string(Face) + std::string(3, '\0'), 0, 0, 0);
    EXPECT_EQ(RemoveUserFontNamed(Face), RemoveFontOutcome::UsedInDesign);
    EXPECT_EQ(testsupport::ReadAll(list), lines);

    // In use by a project of the project folder only.
    ASSERT_TRUE(SaveProject(projects + "/uses.ovn"));
    Engine.AddedObjects.Redim(0, 0);
    EXPECT_EQ(RemoveUserFontNamed(Face), RemoveFontOutcome::UsedInProject);
    EXPECT_EQ(testsupport::ReadAll(list), lines);

    // A project outside the project folder does not keep it.
    std::filesystem::rename(projects + "/uses.ovn", source + "/uses.ovn");
    EXPECT_EQ(RemoveUserFontNamed(Face), RemoveFontOutcome::Removed);
    EXPECT_EQ(testsupport::ReadAll(list), "O,Orvkept,kept.ttf,41\r\n");
}

TEST_F(UserFonts, TheDialogsButtonsAddAFontAndRemoveItReopeningTheDialogEachTime) {
    const std::string chosen = RenamedFace(source, "orvtest.ttf", Face);
    window_->Tx[0]->SetText("Hi");
    window_->RequestRegenerate(false, 0);
    Ticks(1);
    int stage = 0;
    std::string shownAfterAdd;
    bool removableAfterAdd = false, removableAtFirst = true, listedAfterRemove = true;
    testsupport::Await("the add-object dialog at each of its three openings", [&] {
        auto* d = dynamic_cast<AddObjDialog*>(OpenPropertyDialog);
        if (!d || !d->Activated) return false;
        if (stage == 0) {
            removableAtFirst = d->Buttons[3]->isEnabled();
            AnswerFileDialog(chosen);
            d->Buttons[2]->click();
        } else if (stage == 1) {
            shownAfterAdd = FromQString(d->cFnt->currentText());
            removableAfterAdd = d->Buttons[3]->isEnabled();
            d->Buttons[3]->click();
        } else {
            listedAfterRemove = d->cFnt->findText(QString(" ") + Face) >= 0;
            ++stage;
            d->cBtn[0]->click();
            return true;
        }
        ++stage;
        return false;
    });
    window_->m_Sel[61]->trigger();
    EXPECT_EQ(stage, 3);
    EXPECT_FALSE(removableAtFirst);
    EXPECT_EQ(shownAfterAdd, std::string(" ") + Face);
    EXPECT_TRUE(removableAfterAdd);
    EXPECT_FALSE(listedAfterRemove);
    EXPECT_EQ(Settings.FontFolder, source);
    EXPECT_EQ(testsupport::ReadAll(list), "");
    EXPECT_FALSE(Listed(Face));
    EXPECT_EQ(AddObjResults.AddObjResult, 0);
    // The design the dialog opened on is back.
    EXPECT_EQ(Engine.Glyphs[1].Character, 'H');
    EXPECT_EQ(Engine.AddedObjects.Upper(), 0);
}
