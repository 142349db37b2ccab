// The File commands refuse what would be an untrustworthy file, and say so.
#include <filesystem>

#include "engine/generator.h"
#include "export/machine_stitches.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "ui/main/file_commands.h"
#include "ui/main_fixture.h"

namespace {

// Generates the current DesignText at once, without the request queue and with no surface to draw
// on, so that StitchCount is up to date before the export.
void Generate(bool keep) {
    Surface* none = nullptr;
    GenerateDesign(none, Engine.DesignText, static_cast<NeedleShape*>(nullptr), static_cast<std::string*>(nullptr),
                   keep, 0x1006, none, none);
}

// Settings and Export are globals, so they are reset on both sides of a test. In SetUp the reset
// follows the base class, whose changes it drops, and precedes SoundsOn, which it would otherwise
// overwrite.
class TrustedFiles : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Settings = {};
        Export = {};
        Settings.SoundsOn = false;
        folder = testsupport::MakeTempDir();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        Settings = {};
        Export = {};
    }
    std::string folder;
};

}  // namespace

TEST_F(TrustedFiles, AnEmptyDesignIsNotExportedInAnyFormat) {
    MainWindow& w = Load();
    Engine.DesignText = "";
    Engine.AddedObjects.Redim(0, 0);
    Generate(false);
    ASSERT_EQ(Engine.StitchCount, 0);
    for (int16_t format = 1; format <= 8; ++format) {
        if (!ExportFormats[format].Written) continue;
        Settings.ExportFormat = format;
        Settings.EmbedThumbnail = 2;
        Settings.ExportFile = folder + "/empty." + LowerText(ExportFormats[format].Code);
        // Cleared for each format, or the text left by the previous one could pass the check
        // below. The answer has to be prepared before the command, because an unanswered box would
        // block the test.
        Messages.MsgCustomText.clear();
        AnswerMessageBox(0);
        ExportCommand(w, false);
        EXPECT_EQ(Messages.MsgCustomText, Translate(0x7230)) << format;
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << format;  // no machine, companion or picture file
    }
    // A design with stitches exports as before.
    Engine.DesignText = "A";
    Generate(false);
    ASSERT_GT(Engine.StitchCount, 0);
    Settings.ExportFormat = 1;
    Settings.EmbedThumbnail = 0;
    Settings.ExportFile = folder + "/a.dst";
    // No answer is prepared here, so a refusal would block the test.
    ExportCommand(w, false);
    EXPECT_TRUE(std::filesystem::exists(folder + "/a.dst"));
}

TEST_F(TrustedFiles, AFailedSettingsWriteAtExitIsReported) {
    MainWindow& w = Load();
    App.MainReady = true;
    // The folder "missing" is not created, so the write must fail; the window still unloads after
    // the message.
    App.SettingsFile = folder + "/missing/OrvantelleLet.cfg";
    Messages.MsgCustomText.clear();
    AnswerMessageBox(0);
    App.Modified = false;
    w.m_Fil_Click(99);
    EXPECT_EQ(Messages.MsgCustomText, Translate(0x7231, App.SettingsFile));
    EXPECT_TRUE(Main.Unloaded);
}

TEST_F(TrustedFiles, AGoodSettingsWriteAtExitSaysNothing) {
    MainWindow& w = Load();
    App.MainReady = true;
    App.SettingsFile = folder + "/OrvantelleLet.cfg";
    // A marker rather than an empty text, so that a cleared message is noticed as well.
    Messages.MsgCustomText = "untouched";
    App.Modified = false;
    w.m_Fil_Click(99);  // a box here would block the test
    EXPECT_EQ(Messages.MsgCustomText, "untouched");
    EXPECT_TRUE(std::filesystem::exists(App.SettingsFile));
}
