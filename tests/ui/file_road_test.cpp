// The File commands on the main window: save, New, open again, export.
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "engine/generator.h"
#include "ui/main/generation_driver.h"
#include "engine/project_file.h"
#include "export/export_formats.h"
#include "export/machine_stitches.h"
#include "platform/ansi_text.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "ui/main/file_commands.h"
#include "ui/file_command_fixture.h"

namespace {

// Generates the design text as the main window's worker does, without drawing.
void Generate(bool keep) {
    Surface* none = nullptr;
    GenerateDesign(none, Engine.DesignText, static_cast<NeedleShape*>(nullptr), static_cast<std::string*>(nullptr),
                   keep, 0x1006, none, none);
}
std::vector<DesignStitch> Regenerate() {
    Generate(true);
    return Engine.Stitches.Items();
}

class FileRoad : public FileCommandTest {};

}  // namespace

TEST_F(FileRoad, SaveNewOpenGivesTheSameStitchesAndExportWritesItsFiles) {
    MainWindow& w = Load();
    Engine.DesignText = "Road";
    Generate(false);
    Engine.Glyphs[2].Style = 3;  // a per-letter setting that only a kept record carries
    const std::vector<DesignStitch> first = Regenerate();
    ASSERT_GT(Engine.StitchCount, 10);
    App.Modified = true;

    // Save as, through the dialog; the typed name has no extension.
    Settings.ProjectFolder = folder;
    AnswerFileDialog(folder + "/road");
    ASSERT_TRUE(SaveProjectCommand(w, true));
    EXPECT_EQ(Settings.ProjectFile, folder + "/road.ovn");
    EXPECT_TRUE(std::filesystem::exists(folder + "/road.ovn"));
    EXPECT_FALSE(App.Modified);

    // New: the records go.
    w.m_Fil_Click(0);
    EXPECT_EQ(Engine.Glyphs.Upper(), 0);
    Engine.DesignText = "Other";
    Settings.ExportFile = "x";

    // Open it again: the same records, the same stitches.
    AnswerFileDialog(folder + "/road.ovn");
    OpenProjectCommand(w);
    EXPECT_EQ(Engine.DesignText, "Road");
    EXPECT_EQ(Settings.ProjectFile, folder + "/road.ovn");
    EXPECT_EQ(Engine.Glyphs[2].Style, 3);
    EXPECT_FALSE(App.Modified);
    EXPECT_EQ(w.Tx[1]->Text(), "Road");
    // The regeneration that the command posted keeps the records.
    const Request& last = Engine.RequestQueue[(Engine.RequestWrite + RequestRingSize - 1) % RequestRingSize];
    EXPECT_EQ(last.Kind, 1);
    EXPECT_TRUE(last.KeepRecords);
    EXPECT_EQ(Regenerate(), first);

    // Export as DST with the 200-pixel picture.
    Settings.ExportFormat = 1;
    Settings.EmbedThumbnail = 2;
    Settings.ExportFile = folder + "/road.dst";
    ExportCommand(w, false);
    EXPECT_TRUE(std::filesystem::exists(folder + "/road.dst"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/road.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/road.bmp"));
    EXPECT_EQ(Export.MachineStitches.Upper(), 0);  // the list is emptied again
}

TEST_F(FileRoad, ExportThroughTheDialogTakesTheFormatFromTheFilter) {
    MainWindow& w = Load();
    Engine.DesignText = "Go";
    Generate(false);
    Settings.ExportFolder = folder + "/new.d";  // made when missing
    AnswerFileDialog(folder + "/new.d/motif.jef", 1);  // a JEF name typed with the DST filter
    ExportCommand(w, true);
    EXPECT_EQ(Settings.ExportFormat, 1);
    EXPECT_EQ(Settings.ExportFile, folder + "/new.d/motif.dst");
    EXPECT_TRUE(std::filesystem::exists(folder + "/new.d/motif.dst"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/new.d/motif.bmp"));  // no picture asked for
}

TEST_F(FileRoad, FailedOpenBringsThePreviousDesignBackWhole) {
    MainWindow& w = Load();
    Engine.DesignText = "Mine";
    Generate(false);
    Engine.Glyphs[1].Rotation = 20;
    const std::vector<DesignStitch> before = Regenerate();
    Settings.ProjectFile = Settings.ExportFile = "Orvantelle Dezozudud";
    testsupport::WriteAll(folder + "/broken.ovn", "Orvantelle Dezozudud and then nothing");
    App.Modified = true;
    AnswerFileDialog(folder + "/broken.ovn");
    AnswerMessageBox(0);  // the notice that the project could not be opened
    OpenProjectCommand(w);
    // The design, its names and its unsaved changes are as they were.
    EXPECT_EQ(Settings.ProjectFile, "Orvantelle Dezozudud");
    EXPECT_EQ(Settings.ExportFile, "Orvantelle Dezozudud");
    EXPECT_EQ(Engine.DesignText, "Mine");
    EXPECT_EQ(Engine.Glyphs[1].Rotation, 20);
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(Regenerate(), before);
    EXPECT_TRUE(std::filesystem::exists(App.TempFolder + "/Backup.ovn"));
}

TEST_F(FileRoad, FailedSaveKeepsTheOldFileAndTheDesignModified) {
    MainWindow& w = Load();
    Engine.DesignText = "Keep";
    Settings.ProjectFile = folder + "/keep.ovn";
    ASSERT_TRUE(SaveProjectCommand(w, false));
    const std::string old = testsupport::ReadAll(folder + "/keep.ovn");
    Engine.DesignText = "Changed";
    Engine.DesignComments = std::string(40000, 'c');  // cannot be stored
    App.Modified = true;
    AnswerMessageBox(0);  // the notice that the file could not be written
    EXPECT_FALSE(SaveProjectCommand(w, false));
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(testsupport::ReadAll(folder + "/keep.ovn"), old);
}

TEST_F(FileRoad, NoQuestionForTheWelcomeTextOrAnUnchangedDesign) {
    MainWindow& w = Load();
    // Counts the questions, answering each with No.
    int questions = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&questions] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box->objectName() != "Warning") return;
        auto* no = box->findChild<QPushButton*>("cBtn1");
        if (!no || !no->isVisible()) return;
        ++questions;
        no->click();
    });
    probe.start(10);

    Engine.DesignText = "";
    App.Modified = true;
    EXPECT_TRUE(SaveChangesPrompt(w, -1));
    EXPECT_FALSE(App.Modified);  // the prompt alone clears it
    // The welcome text, with its line breaks as the boxes hold them, and
    // with blanks around it.
    Engine.DesignText = " " + ReplaceAll("\n", "\r\n", Translate(0x0FFE)) + "\r\n";
    ASSERT_NE(CleanText(Engine.DesignText).find("\r\n"), std::string::npos);
    App.Modified = true;
    EXPECT_TRUE(SaveChangesPrompt(w, 0));
    Engine.DesignText = "Something";
    App.Modified = false;
    EXPECT_TRUE(SaveChangesPrompt(w, 0));
    EXPECT_EQ(questions, 0);
    // The probe sees a question when there is one.
    App.Modified = true;
    EXPECT_TRUE(SaveChangesPrompt(w, 0));
    EXPECT_EQ(questions, 1);
}

TEST_F(FileRoad, ThumbnailMenuSetsTheOption) {
    m_EmbCr_Click(3);
    EXPECT_EQ(Settings.EmbedThumbnail, 3);
    m_EmbCr_Click(9);
    EXPECT_EQ(Settings.EmbedThumbnail, 5);
}

TEST_F(FileRoad, AnEmptyDesignIsNotExportedInAnyFormat) {
    MainWindow& w = Load();
    Engine.DesignText = "";
    Engine.AddedObjects.Redim(0, 0);
    Generate(false);
    ASSERT_EQ(Engine.StitchCount, 0);
    for (int16_t format = 1; format <= 8; ++format) {
        const ExportFormatRow* row = ExportFormatOf(format);
        ASSERT_NE(row, nullptr) << format;
        Settings.ExportFormat = format;
        Settings.EmbedThumbnail = 2;
        Settings.ExportFile = folder + "/empty." + row->Extension;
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
    ExportCommand(w, false);
    EXPECT_TRUE(std::filesystem::exists(folder + "/a.dst"));
}

TEST_F(FileRoad, AFailedSettingsWriteAtExitIsReported) {
    MainWindow& w = Load();
    App.MainReady = true;
    App.SettingsFile = folder + "/missing/OrvantelleLet.cfg";
    Messages.MsgCustomText.clear();
    AnswerMessageBox(0);
    App.Modified = false;
    w.m_Fil_Click(99);
    EXPECT_EQ(Messages.MsgCustomText, Translate(0x7231, PathForMessage(App.SettingsFile)));
    EXPECT_TRUE(Main.Unloaded);
}

TEST_F(FileRoad, AGoodSettingsWriteAtExitSaysNothing) {
    MainWindow& w = Load();
    App.MainReady = true;
    App.SettingsFile = folder + "/OrvantelleLet.cfg";
    Messages.MsgCustomText = "untouched";
    App.Modified = false;
    w.m_Fil_Click(99);  // a box here would block the test
    EXPECT_EQ(Messages.MsgCustomText, "untouched");
    EXPECT_TRUE(std::filesystem::exists(App.SettingsFile));
}
