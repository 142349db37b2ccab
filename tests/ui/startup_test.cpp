// Start-up and shutdown: folders, defaults, the start codes, the command-line
// project, the close guard, Exit and New.
#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QMenuBar>
#include <QAction>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>

#include "engine/project_file.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "ui/main_fixture.h"

namespace {

bool DirExists(const std::string& path) { return QDir(QString::fromStdString(path)).exists(); }

std::string Welcome() { return ReplaceAll("\n", "\r\n", Translate(0x0FFE)); }

// Pumps until everything posted so far has been delivered: a marker posted
// now comes after it.
bool SettlePosted(const std::string& what) {
    bool delivered = false;
    QTimer::singleShot(0, [&delivered] { delivered = true; });
    return PumpUntil(what, [&delivered] { return delivered; });
}

}  // namespace

TEST_F(MainWindowTest, LoadSettlesTheFoldersAndTheDefaults) {
    MainWindow& w = Load();
    EXPECT_EQ(App.AppFolder, testsupport::ProgramDir());
    EXPECT_EQ(App.DataFolder, home_ + "/data/OrvantelleLet");
    EXPECT_EQ(App.SettingsFile, App.DataFolder + "/OrvantelleLet.cfg");
    EXPECT_EQ(App.UserFontsFolder, App.DataFolder + "/UserFonts");
    EXPECT_EQ(App.LanguagesFolder, App.AppFolder + "/Languages");
    EXPECT_EQ(FileNamePart(1, App.DocumentsFolder), "Orvantelle Dezozudud");
    EXPECT_EQ(FileNamePart(1, App.TempFolder), "OrvantelleLet");
    for (const std::string& f : {App.DataFolder, App.UserFontsFolder, App.TempFolder}) EXPECT_TRUE(DirExists(f)) << f;
    EXPECT_FALSE(DirExists(App.DocumentsFolder));  // made when a project or export is first saved
    // first run: rulers on, the unit of the language
    EXPECT_EQ(Settings.RulersMode, 1);
    EXPECT_EQ(Settings.DisplayUnits, 0);
    EXPECT_FLOAT_EQ(Engine.ZoomFactor, 1.0f);
    EXPECT_EQ(Engine.TextAlignment, 1);
    EXPECT_EQ(Engine.Glyphs.Lower(), -1);
    EXPECT_EQ(Engine.Glyphs.Upper(), 0);
    EXPECT_FALSE(App.SettingByCode);
    EXPECT_TRUE(w.Tim->isActive());
    EXPECT_EQ(w.Tim->interval(), 10);
    EXPECT_EQ(w.Tim->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(Main.CommittedFontIndex, -1);
    // the welcome text is in every box before the first activation
    for (TextBox* t : w.Tx) EXPECT_EQ(t->Text(), Welcome());
}

TEST_F(MainWindowTest, TheMarkerFileMakesTheProgramFolderTheDataFolder) {
    options_.AppFolder = testsupport::MakeTempDir();
    testsupport::WriteAll(options_.AppFolder + "/OrvantelleLet.$$$", "");
    Load();
    EXPECT_EQ(App.DataFolder, options_.AppFolder);
    EXPECT_EQ(App.SettingsFile, options_.AppFolder + "/OrvantelleLet.cfg");
    EXPECT_TRUE(DirExists(options_.AppFolder + "/UserFonts"));
    EXPECT_TRUE(DirExists(options_.AppFolder + "/Floss"));
}

TEST_F(MainWindowTest, TheDefaultPlacementIsCentredOnTheWorkArea) {
    MainWindow& w = Load();
    int32_t work[4];
    GetWorkAreaTwips(work);
    EXPECT_EQ(Settings.WindowWidth, Settings.DesignWidth);
    EXPECT_EQ(Settings.WindowHeight, Settings.DesignHeight);
    int32_t left = 0, top = 0;
    CentredPlacement(work, Settings.DesignWidth, Settings.DesignHeight, left, top);
    EXPECT_EQ(Settings.WindowLeft, left);
    EXPECT_EQ(Settings.WindowTop, top);
    // The window stands there: its middle is the work area's middle.
    EXPECT_NEAR((w.x() * 2 + w.width()) * App.TwipsPerPixelX, work[0] + work[2], 2 * App.TwipsPerPixelX);
    EXPECT_NEAR((w.y() * 2 + w.height()) * App.TwipsPerPixelY, work[1] + work[3], 2 * App.TwipsPerPixelY);
}

TEST(CentredPlacement, TheWorkAreasOwnEdgesCount) {
    struct Case { int32_t work[4]; int32_t width, height, left, top; };
    for (const Case& c : {Case{{0, 0, 12000, 9000}, 11880, 8190, 60, 405},
                          Case{{1500, 750, 21000, 15750}, 11880, 8190, 5310, 4155},   // a panel left and top
                          Case{{-19200, 0, 0, 10800}, 12000, 9000, -15600, 900},      // a screen left of the main one
                          Case{{0, 0, 12001, 9001}, 12000, 9000, 0, 0},               // a half rounds to even
                          Case{{0, 0, 12003, 9003}, 12000, 9000, 2, 2},
                          Case{{0, 0, 8000, 6000}, 12000, 9000, -2000, -1500}}) {     // larger than the area
        int32_t left = 7, top = 7;
        CentredPlacement(c.work, c.width, c.height, left, top);
        EXPECT_EQ(left, c.left) << c.work[0];
        EXPECT_EQ(top, c.top) << c.work[1];
    }
}

TEST_F(MainWindowTest, ASecondCopyEndsAtOnce) {
    Load();
    MainWindow second;
    EXPECT_FALSE(second.Form_Load(options_));
    EXPECT_FALSE(second.Tim->isActive());
}

TEST_F(MainWindowTest, TheFontListAlwaysHasALetteringFont) {
    MainWindow& w = Load();
    ASSERT_GE(w.Fnt->currentIndex(), 0);
    EXPECT_EQ(Engine.FontName, w.Fnt->currentText().toStdString());
    // "Adorable", else "Arial", else the face the system puts in Arial's place
    if (w.Fnt->findText("Adorable") < 0 && w.Fnt->findText("Arial") < 0)
        EXPECT_EQ(w.Fnt->currentText(), QFontInfo(QFont("Arial")).family());
}

TEST_F(MainWindowTest, StartCodesChooseTheStartUpAction) {
    struct Case { int16_t mode; const char* name; bool welcome; };
    for (const Case& c : {Case{0, UntitledMarker, true}, Case{1, "", false}, Case{2, UntitledMarker, true}}) {
        SCOPED_TRACE(c.mode);
        TearDown();
        SetUp();
        Settings.StartupMode = c.mode;
        MainWindow& w = Load();
        w.Form_Activate();
        EXPECT_TRUE(App.MainReady);
        EXPECT_EQ(Engine.RequestCount, 0);  // the first design has been generated
        EXPECT_EQ(Settings.ProjectFile, c.name);
        EXPECT_EQ(Settings.ExportFile, c.name);
        EXPECT_EQ(w.Tx[1]->Text(), c.welcome ? Welcome() : "");
        EXPECT_GE(w.GenerationCount, 1);
    }
}

TEST_F(MainWindowTest, ACommandLineProjectIsOpenedWhateverTheStartUpMode) {
    options_.CommandLine = "\"/work/designs/My Design.OvN\"";
    Settings.StartupMode = 1;
    Load();
    EXPECT_EQ(Main.StartCode, 16);
    EXPECT_EQ(Settings.ProjectFile, "/work/designs/My Design.OvN");
    EXPECT_EQ(Settings.ExportFile, "My Design");
    window_->Form_Activate();
    // the file cannot be read: the backup comes back and the design is untitled
    EXPECT_EQ(Settings.ProjectFile, UntitledMarker);
    EXPECT_EQ(Settings.ExportFile, UntitledMarker);
    EXPECT_TRUE(App.MainReady);
    EXPECT_FALSE(App.SettingByCode);
}

TEST_F(MainWindowTest, ACommandLineProjectInAnotherAlignmentStitchesItsOwnText) {
    const std::string path = home_ + "/Left.ovn";
    Engine.DesignText = "Left side";
    Engine.TextAlignment = 0;
    Engine.FontName = "Liberation Sans";
    Engine.LetterHeight = 1.0f;
    ASSERT_TRUE(SaveProject(path));
    Engine = EngineState{};
    options_.CommandLine = path;
    MainWindow& w = Load();  // the welcome text in the boxes, centred
    w.Form_Activate();
    EXPECT_EQ(Settings.ProjectFile, path);
    EXPECT_EQ(Engine.TextAlignment, 0);
    for (TextBox* t : w.Tx) EXPECT_EQ(t->Text(), "Left side");
    EXPECT_EQ(Main.CurrentCleanText, "Left side");  // what was stitched
    EXPECT_TRUE(w.Tx[0]->isVisibleTo(&w));
    EXPECT_FALSE(w.Tx[1]->isVisibleTo(&w));
}

TEST_F(MainWindowTest, OtherCommandLinesAreIgnored) {
    for (const char* line : {"notes.txt", "ovn", "/home/me/ovn", ""}) {
        SCOPED_TRACE(line);
        TearDown();
        SetUp();
        options_.CommandLine = line;
        Load();
        EXPECT_EQ(Main.StartCode, 0);
        EXPECT_EQ(Settings.ProjectFile, "");
    }
}

TEST_F(MainWindowTest, TheStartUpActionRunsOnlyAtTheFirstActivation) {
    MainWindow& w = Load();
    w.Form_Activate();
    Settings.ExportFile = "kept";
    w.Form_Activate();
    EXPECT_EQ(Settings.ExportFile, "kept");
    // a closed dialog or message box: the flag is cleared, nothing else
    App.SkipActivate = true;
    w.Form_Activate();
    EXPECT_FALSE(App.SkipActivate);
    EXPECT_EQ(Settings.ExportFile, "kept");
    // the desktop giving the window back its focus is no activation of the program
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&w, &activate);
    ASSERT_TRUE(SettlePosted("what the re-activation posted"));
    EXPECT_EQ(Settings.ExportFile, "kept");
    EXPECT_FALSE(App.SkipActivate);
    // while the flag of a closed modal window is up, the same event does reach
    // the handler, which clears the flag: the wait above was long enough
    App.SkipActivate = true;
    QCoreApplication::sendEvent(&w, &activate);
    ASSERT_TRUE(SettlePosted("the activation after a closed modal window"));
    EXPECT_FALSE(App.SkipActivate);
    EXPECT_EQ(Settings.ExportFile, "kept");
}

TEST_F(MainWindowTest, ShowingTheWindowRunsTheFirstActivation) {
    MainWindow& w = Load();
    w.show();
    EXPECT_TRUE(PumpUntil("the first activation", [] { return App.MainReady; }));
    EXPECT_TRUE(Main.Activated);
    EXPECT_EQ(Settings.ProjectFile, UntitledMarker);
}

TEST_F(MainWindowTest, TheCloseGuardRefusesWhileWorkIsRunning) {
    MainWindow& w = Load();
    bool cancel = false;
    App.NeedleSimRunning = true;
    w.Form_QueryUnload(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(App.NeedleSimRunning);  // the simulation is stopped instead
    EXPECT_FALSE(App.Exiting);

    cancel = false;
    PostRequest(1, "x", GlyphRec{}, false, 0, 0);
    w.Form_QueryUnload(cancel);
    EXPECT_TRUE(cancel);
    DropRequest();

    cancel = false;
    Engine.Generating = true;
    w.Form_QueryUnload(cancel);
    EXPECT_TRUE(cancel);
    Engine.Generating = false;

    {
        CommandScope command;  // an export, a wait or a download on the stack
        cancel = false;
        w.Form_QueryUnload(cancel);
        EXPECT_TRUE(cancel);
        EXPECT_TRUE(Main.CloseDeferred);
        w.m_Fil_Click(99);  // Exit from the menu waits for it too
        EXPECT_FALSE(App.Exiting);
    }
    // once the command is over the deferred close runs the Exit command
    EXPECT_TRUE(PumpUntil("the deferred close", [] { return App.Exiting; }));
    EXPECT_TRUE(Main.Unloaded);
}

TEST_F(MainWindowTest, ExitEmptiesTheTemporaryFolderAndStops) {
    MainWindow& w = Load();
    w.Form_Activate();
    testsupport::WriteAll(App.TempFolder + "/Backup.ovn", "x");
    testsupport::WriteAll(App.TempFolder + "/OrvantelleLet", "y");
    w.m_Fil_Click(99);
    EXPECT_TRUE(App.Exiting);
    EXPECT_FALSE(w.Tim->isActive());
    EXPECT_FALSE(FileExists(App.TempFolder + "/Backup.ovn"));
    EXPECT_FALSE(FileExists(App.TempFolder + "/OrvantelleLet"));
    EXPECT_TRUE(DirExists(App.TempFolder));
    EXPECT_EQ(Settings.RulersMode, 0);
    // once exiting, ticks only step the fade
    PostRequest(1, "x", GlyphRec{}, false, 0, 0);
    w.Tim_Timer();
    EXPECT_EQ(Engine.RequestCount, 1);
}

TEST_F(MainWindowTest, CopiesWithTheirOwnRuntimeFoldersKeepTheirOwnDesignState) {
    // The first copy, in this session's runtime folder, keeps a design state.
    const std::string runtimeA = home_ + "/rt";
    Load();
    EXPECT_EQ(App.TempFolder, runtimeA + "/OrvantelleLet");
    Engine.Stitches.Redim(0, 1);
    Engine.Stitches[0].X = 11;
    ASSERT_TRUE(SaveDesignState());
    const std::string stateA = App.TempFolder + "/OrvantelleLet";
    const std::string bytesA = testsupport::ReadAll(stateA);
    ASSERT_FALSE(bytesA.empty());

    // A second copy in another session: its own lock, its own state, and its
    // exit empties only its own temporary folder.
    const std::string runtimeB = home_ + "/rt2";
    ASSERT_EQ(::mkdir(runtimeB.c_str(), 0700), 0);
    ::chmod(runtimeB.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", runtimeB.c_str());
    StartOptions other = options_;
    other.LockFolder.clear();  // the default: the private folder
    MainWindow second;
    ASSERT_TRUE(second.Form_Load(other));
    EXPECT_EQ(App.TempFolder, runtimeB + "/OrvantelleLet");
    EXPECT_TRUE(FileExists(runtimeB + "/OrvantelleLet.lock"));
    second.Form_Activate();
    Engine.Stitches.Redim(0, 1);
    Engine.Stitches[0].X = 22;
    ASSERT_TRUE(SaveDesignState());
    EXPECT_TRUE(FileExists(runtimeB + "/OrvantelleLet/OrvantelleLet"));
    second.m_Fil_Click(99);
    EXPECT_FALSE(FileExists(runtimeB + "/OrvantelleLet/OrvantelleLet"));

    EXPECT_EQ(testsupport::ReadAll(stateA), bytesA);
    App.TempFolder = runtimeA + "/OrvantelleLet";
    Engine.Stitches.Redim(0, 0);
    ASSERT_TRUE(LoadDesignState());
    ASSERT_EQ(Engine.Stitches.Upper(), 1);
    EXPECT_EQ(Engine.Stitches[0].X, 11);
}

TEST_F(MainWindowTest, NewEmptiesTheDesignWithoutMarkingItModified) {
    MainWindow& w = Load();
    w.Form_Activate();
    Engine.TextAlignment = 0;
    w.Tx[0]->setPlainText("Some text");
    AddObject("J", "Dingbats", 0, 1, 2);
    Engine.EffectWord = 0x020301;
    Engine.LetterHeight = 2.5f;
    Settings.ProjectFile = "/tmp/a.ovn";
    App.Modified = true;
    while (Engine.RequestCount) DropRequest();
    AnswerMessageBox(1);  // the changes are not saved
    w.m_Fil_Click(0);
    for (TextBox* t : w.Tx) EXPECT_EQ(t->Text(), "");
    EXPECT_FALSE(App.Modified);
    EXPECT_EQ(Settings.ProjectFile, "");
    EXPECT_EQ(Settings.ExportFile, "");
    EXPECT_EQ(Engine.TextAlignment, 1);
    EXPECT_EQ(Engine.EffectWord, 0);
    EXPECT_FLOAT_EQ(Engine.LetterHeight, 0.8f);
    EXPECT_EQ(Engine.AddedObjects.Upper(), 0);
    EXPECT_EQ(Engine.Glyphs.Lower(), -1);
    EXPECT_EQ(Engine.Glyphs.Upper(), 0);
    ASSERT_EQ(Engine.RequestCount, 1);
    EXPECT_FALSE(Engine.RequestQueue[Engine.RequestRead].KeepRecords);
}
