/*
 * Checks that ReadSettings and WriteSettings carry the global Settings through a text file of
 * key=value lines, with clamping, defaults and failed writes. The fixture gives each test its own
 * file path and a window rectangle that fits the screen, then a test writes text and reads it, or
 * writes Settings, clears it and reads it back. Lengths are in twips, and the design size must be
 * set before reading because the file does not hold it. WindowServices.MainWindow stays null
 * except in one test, where the written window state comes from a real widget.
 */
#include "common/test_support.h"
#include "services/app_globals.h"
#include "services/settings_file.h"
#include "platform/window_services.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

// Each test starts from default settings plus a known window rectangle, and the settings file does
// not exist until the test or WriteSettings makes it.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = {};
        WindowServices.MainWindow = nullptr;
        App.SettingsFile = MakeTempDir() + "/OrvantelleLet.cfg";
        // As used below, work[0] and work[1] are the left and top of the work area and work[2] is
        // its right edge.
        GetWorkAreaTwips(work);
        GetScreenSizeTwips(screenW, screenH);
        // A design size that fits the test screen with room to spare.
        Settings.DesignWidth = 6000;
        Settings.DesignHeight = 4500;
        Settings.WindowWidth = 6000;
        Settings.WindowHeight = 4500;
        // Placed 300 twips inside the corner, so that reading has no reason to move the window.
        Settings.WindowLeft = work[0] + 300;
        Settings.WindowTop = work[1] + 300;
    }
    // A test may have pointed this at a widget local to its body, which is gone by now.
    void TearDown() override { WindowServices.MainWindow = nullptr; }
    // Replaces the whole file but leaves Settings as it is, so keys absent from the text keep
    // their earlier values. Several tests build on that across two calls.
    void ReadText(const std::string& text) {
        WriteAll(App.SettingsFile, text);
        ReadSettings();
    }
    int32_t work[4] = {};
    int32_t screenW = 0, screenH = 0;
};

TEST_F(SettingsFileTest, MissingOrEmptyFileKeepsDefaults) {
    // The folder is new and empty, so this is the case of a first start.
    ReadSettings();  // no file
    EXPECT_EQ(Settings.ZoomIndex, 2);
    // -1 remains only while no file has set the rulers; an empty ShowRulr= gives 0 instead.
    EXPECT_EQ(Settings.RulersMode, -1);
    // A section heading, a comment line starting with an apostrophe, an empty line and the
    // version: none of them may change an option.
    ReadText("[Orvantelle Dezozudud]\r\n'-=- Window -=-\r\n\r\n$Version=9.99.99\r\n");
    EXPECT_EQ(Settings.ZoomIndex, 2);
    EXPECT_EQ(Settings.SimDelay, 75);
    EXPECT_TRUE(Settings.SoundsOn);
    EXPECT_EQ(Settings.LanguageName, "English");
    EXPECT_EQ(Settings.WindowLeft, work[0] + 300);
}

TEST_F(SettingsFileTest, NumberClampTable) {
    // A number is read as far as it makes sense, rounded, then clamped to the option's range.
    // "-2.5e1x" reads as -25 and ends at the lower limit 1; "5 apples" gives 5; "." gives 0.
    // Blanks around "=" do not matter.
    struct Case {
        const char* line;
        // A pointer to member lets one table check different fields, as long as they are all
        // int16_t.
        int16_t SettingsState::*var;
        int16_t expected;
    } cases[] = {
        {"ZoomLevl=12", &SettingsState::ZoomIndex, 8},
        {"ZoomLevl=-3", &SettingsState::ZoomIndex, 0},
        {"ZoomLevl=2.5", &SettingsState::ZoomIndex, 2},  // half to even
        {"ZoomLevl=3.5", &SettingsState::ZoomIndex, 4},
        {"ZoomLevl=5 apples", &SettingsState::ZoomIndex, 5},
        {"RmsDelay=fast", &SettingsState::SimDelay, 1},  // no number reads 0, then clamped
        {"RmsDelay=999999", &SettingsState::SimDelay, 150},
        {"ShowRulr=", &SettingsState::RulersMode, 0},    // empty: no rulers, not a first run
        {"ShowRulr=2", &SettingsState::RulersMode, 2},
        {"SaveType=0", &SettingsState::ExportFormat, 1},
        {"MagGlass=16", &SettingsState::MagGlassFlags, 15},
        {"3DEffect=-1", &SettingsState::Effect3D, 0},
        {"EmbThumb = 4", &SettingsState::EmbedThumbnail, 4},
        {"SaveType=  -2.5e1x", &SettingsState::ExportFormat, 1},
        {"SaveType=7e0", &SettingsState::ExportFormat, 7},
        {"SaveType=12", &SettingsState::ExportFormat, 12},  // which numbers are formats is the export's table's business
        {"ShowStch=.", &SettingsState::StitchDotMode, 0},
        {"zoomlevl=7", &SettingsState::ZoomIndex, 2},    // keys match in exact letter case only
    };
    for (const Case& c : cases) {
        // Without the reset a value from the row before could stay, and the row with the unknown
        // key "zoomlevl" expects the default 2.
        Settings = {};
        ReadText(std::string("[Orvantelle Dezozudud]\r\n") + c.line + "\r\n");
        EXPECT_EQ(Settings.*c.var, c.expected) << c.line;
    }
}

TEST_F(SettingsFileTest, BooleansAndTexts) {
    struct Case {
        const char* value;
        bool expected;
    } cases[] = {{"yes", true}, {"YES", true}, {"Yes", true}, {"\"YES\"", false}, {"1", false}, {"NO", false}, {"", false}};
    for (const Case& c : cases) {
        // Starts from the opposite value, so a line that was simply ignored would fail the check.
        // Every value but yes, in any letter case and without quotes, must actively set false.
        Settings.SoundsOn = !c.expected;
        ReadText(std::string("PlaySnds=") + c.value + "\n");
        EXPECT_EQ(Settings.SoundsOn, c.expected) << c.value;
    }
    // All quotes are dropped from a text, the inner one included, and the single byte E7 comes
    // through unchanged. In AddObFnt=a=b only the first "=" separates key from value.
    ReadText("Language  =  \"Fran\xE7\"ais\"  \r\nAddObFnt=a=b\r\n");
    EXPECT_EQ(Settings.LanguageName, "Fran\xE7" "ais");
    EXPECT_EQ(Settings.AddObjFont, "a=b");
    // When a key occurs twice, the later line wins.
    ReadText("Language=one\r\nLanguage=two\r\n");
    EXPECT_EQ(Settings.LanguageName, "two");
}

TEST_F(SettingsFileTest, FileKeysJoinTheirFolders) {
    // The file holds folder and file name under separate keys, and reading joins them. The slash
    // is added to "/home/u/Projects" but not doubled after "/x/".
    ReadText("ProjPath=\"/home/u/Projects\"\r\nLastProj=\"a.ovn\"\r\nSavePath=\"/x/\"\r\nLastSave=\"b.dst\"\r\n");
    EXPECT_EQ(Settings.ProjectFile, "/home/u/Projects/a.ovn");
    EXPECT_EQ(Settings.ExportFile, "/x/b.dst");
    // An empty name gives an empty path, not the folder alone, although ProjectFolder still has
    // its value from the first text.
    ReadText("LastProj=\"\"\r\n");
    EXPECT_EQ(Settings.ProjectFile, "");
}

TEST_F(SettingsFileTest, LongLinesAreReadWhole) {
    // 601 characters with the slash. The key on the next line shows that reading goes on at the
    // right place after the long one.
    const std::string folder = "/" + std::string(600, 'd');
    ReadText("ProjPath=\"" + folder + "\"\r\nZoomLevl=5\r\n");
    EXPECT_EQ(Settings.ProjectFolder, folder);
    EXPECT_EQ(Settings.ZoomIndex, 5);
}

TEST_F(SettingsFileTest, WindowRectangle) {
    // Too small: the design size, placed wholly on the work area.
    ReadText("WindowSz=\"-5000;-5000;50;50\"\r\n");
    // The four numbers are left, top, width and height. 50 by 50 is refused as too small, so the
    // design size takes over, and -5000 is then pulled in to the work area's corner.
    EXPECT_EQ(Settings.WindowWidth, 6000);
    EXPECT_EQ(Settings.WindowHeight, 4500);
    EXPECT_EQ(Settings.WindowLeft, work[0]);
    EXPECT_EQ(Settings.WindowTop, work[1]);

    // A good rectangle stays as it is.
    ReadText("WindowSz=\"600;450;7500;5250\"\r\n");
    EXPECT_EQ(Settings.WindowLeft, 600);
    EXPECT_EQ(Settings.WindowTop, 450);
    EXPECT_EQ(Settings.WindowWidth, 7500);
    EXPECT_EQ(Settings.WindowHeight, 5250);

    // One number sets only the height; the rest keep their values and are clamped all the same.
    Settings.WindowLeft = work[2];  // off the right edge
    // The rectangle is set by hand first, because the text below carries only one number and the
    // other three must come from here.
    Settings.WindowTop = 300;
    Settings.WindowWidth = 7000;
    ReadText("WindowSz=\"5000\"\r\n");
    EXPECT_EQ(Settings.WindowHeight, 5000);
    EXPECT_EQ(Settings.WindowWidth, 7000);
    // Moved left just far enough for the right edge to meet the work area's: its right end minus
    // the kept width of 7000.
    EXPECT_EQ(Settings.WindowLeft, work[2] - 7000);
    EXPECT_EQ(Settings.WindowTop, 300);

    // Larger than the screen: the screen size, at the work area's corner.
    ReadText("WindowSz=\"100;100;99999999;99999999\"\r\n");
    // The size is limited by the whole screen, the position by the work area.
    EXPECT_EQ(Settings.WindowWidth, screenW);
    EXPECT_EQ(Settings.WindowHeight, screenH);
    EXPECT_EQ(Settings.WindowLeft, work[0]);
}

TEST_F(SettingsFileTest, WritesTheExactLayout) {
    Settings.ProjectFolder = "/p";
    // LastProj takes only the part after the last slash, so this path is written as "name.ovn"
    // beside ProjPath="/p".
    Settings.ProjectFile = "/p/sub/name.ovn";
    Settings.ExportFolder = "/e";
    Settings.FontFolder = "/f";
    Settings.WindowLeft = 150;
    Settings.WindowTop = 300;
    Settings.WindowWidth = 6000;
    Settings.WindowHeight = 4500;
    // Set because the default -1 is not a value the file holds.
    Settings.RulersMode = 1;
    ASSERT_TRUE(WriteSettings());
    // Compared byte for byte: keys, their order, blank lines, quotes and CR LF line ends are all
    // fixed here. A new option in the file needs a line here too.
    const std::string expected =
        "[Orvantelle Dezozudud]\r\n$Version=1.05.00\r\n$AutoChk=NO\r\n\r\n'-=- Window -=-\r\n"
        "Maximize=NO\r\nWindowSz=\"150;300;6000;4500\"\r\nCtlFocus=YES\r\nShwHKeys=NO\r\n\r\n"
        "'-=- Options -=-\r\nLanguage=\"English\"\r\nPlaySnds=YES\r\nStartup!=0\r\nMagGlass=6\r\n"
        "ShowJump=YES\r\nShowStch=0\r\nShowBBox=NO\r\nShowAxes=NO\r\nShowNeed=YES\r\nStatNeed=NO\r\n"
        "PauseCch=YES\r\nRmsDelay=75\r\nAppliMth=1\r\nPropSort=0\r\nZoomLevl=2\r\nAutoZoom=NO\r\n"
        "ShowRulr=1\r\nDspUnits=0\r\nSavePath=\"/e\"\r\nSaveType=1\r\nLastSave=\"\"\r\nProjPath=\"/p\"\r\n"
        "LastProj=\"name.ovn\"\r\nFontPath=\"/f\"\r\nAddObFnt=\"\"\r\nBackTxtr=NO\r\nEmbThumb=0\r\n"
        "3DEffect=0\r\n\r\n'-=- End -=-\r\n";
    EXPECT_EQ(ReadAll(App.SettingsFile), expected);
}

TEST_F(SettingsFileTest, RoundTrip) {
    // Copied from Settings to keep the design size of the set-up. The values below must lie within
    // the ranges that reading allows, such as 120 for a delay of at most 150, or they would come
    // back clamped.
    SettingsState written = Settings;
    written.AutoCheck = true;
    written.ControlFocus = false;
    written.ShowHotKeys = true;
    written.LanguageName = "Deutsch";
    written.SoundsOn = false;
    written.StartupMode = 2;
    written.MagGlassFlags = 13;
    written.ShowJumps = false;
    written.StitchDotMode = 9;
    written.ShowBoundingBox = true;
    written.AxesShown = true;
    written.ShowNeedle = false;
    written.NeedleStatus = true;
    written.PauseAtColour = false;
    written.SimDelay = 120;
    written.ApplicationMethod = 0;
    written.PropSortOrder = 1;
    written.ZoomIndex = 7;
    written.AutoZoomOn = true;
    written.RulersMode = 2;
    written.DisplayUnits = 1;
    written.ExportFolder = "/exports";
    written.ExportFormat = 8;
    written.ExportFile = "/exports/out.vav";
    // The slash at the end must survive, and joining must not double it in front of "my
    // design.ovn".
    written.ProjectFolder = "/projects/";
    written.ProjectFile = "/projects/my design.ovn";
    written.FontFolder = "/fonts";
    written.AddObjFont = "Dingbats";
    written.BackTexture = true;
    written.EmbedThumbnail = 5;
    written.Effect3D = 2;
    written.WindowLeft = 450;
    written.WindowTop = 600;
    written.WindowWidth = 6300;
    written.WindowHeight = 4800;
    Settings = written;
    ASSERT_TRUE(WriteSettings());

    // Clears everything, so that a value found afterwards can only be a default or come from the
    // file.
    Settings = {};
    // The file has no key for the design size, and reading needs it to judge the window rectangle.
    Settings.DesignWidth = written.DesignWidth;
    Settings.DesignHeight = written.DesignHeight;
    ReadSettings();
    written.Maximized = false;
    EXPECT_EQ(Settings.AutoCheck, written.AutoCheck);
    EXPECT_EQ(Settings.ControlFocus, written.ControlFocus);
    EXPECT_EQ(Settings.ShowHotKeys, written.ShowHotKeys);
    EXPECT_EQ(Settings.LanguageName, written.LanguageName);
    EXPECT_EQ(Settings.SoundsOn, written.SoundsOn);
    EXPECT_EQ(Settings.StartupMode, written.StartupMode);
    EXPECT_EQ(Settings.MagGlassFlags, written.MagGlassFlags);
    EXPECT_EQ(Settings.ShowJumps, written.ShowJumps);
    EXPECT_EQ(Settings.StitchDotMode, written.StitchDotMode);
    EXPECT_EQ(Settings.ShowBoundingBox, written.ShowBoundingBox);
    EXPECT_EQ(Settings.AxesShown, written.AxesShown);
    EXPECT_EQ(Settings.ShowNeedle, written.ShowNeedle);
    EXPECT_EQ(Settings.NeedleStatus, written.NeedleStatus);
    EXPECT_EQ(Settings.PauseAtColour, written.PauseAtColour);
    EXPECT_EQ(Settings.SimDelay, written.SimDelay);
    EXPECT_EQ(Settings.ApplicationMethod, written.ApplicationMethod);
    EXPECT_EQ(Settings.PropSortOrder, written.PropSortOrder);
    EXPECT_EQ(Settings.ZoomIndex, written.ZoomIndex);
    EXPECT_EQ(Settings.AutoZoomOn, written.AutoZoomOn);
    EXPECT_EQ(Settings.RulersMode, written.RulersMode);
    EXPECT_EQ(Settings.DisplayUnits, written.DisplayUnits);
    EXPECT_EQ(Settings.ExportFolder, written.ExportFolder);
    EXPECT_EQ(Settings.ExportFormat, written.ExportFormat);
    EXPECT_EQ(Settings.ExportFile, written.ExportFile);
    EXPECT_EQ(Settings.ProjectFolder, written.ProjectFolder);
    EXPECT_EQ(Settings.ProjectFile, written.ProjectFile);
    EXPECT_EQ(Settings.FontFolder, written.FontFolder);
    EXPECT_EQ(Settings.AddObjFont, written.AddObjFont);
    EXPECT_EQ(Settings.BackTexture, written.BackTexture);
    EXPECT_EQ(Settings.EmbedThumbnail, written.EmbedThumbnail);
    EXPECT_EQ(Settings.Effect3D, written.Effect3D);
    // No main window was open when the file was written, so it says Maximize=NO.
    EXPECT_EQ(Settings.Maximized, false);
    EXPECT_EQ(Settings.WindowLeft, written.WindowLeft);
    EXPECT_EQ(Settings.WindowTop, written.WindowTop);
    EXPECT_EQ(Settings.WindowWidth, written.WindowWidth);
    EXPECT_EQ(Settings.WindowHeight, written.WindowHeight);
}

// Every option the file carries, by name, as text: two states compare option
// by option and a difference names the option.
std::vector<std::pair<std::string, std::string>> OptionValues(const SettingsState& s) {
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    auto n = [](int v) { return std::to_string(v); };
    // Differences compares these rows by position, so both states must list them in the same
    // order. A new option belongs here and in the moves table further down, or the count at the
    // end of that test no longer fits.
    return {{"AutoCheck", b(s.AutoCheck)},
            {"ControlFocus", b(s.ControlFocus)},
            {"ShowHotKeys", b(s.ShowHotKeys)},
            {"LanguageName", s.LanguageName},
            {"SoundsOn", b(s.SoundsOn)},
            {"StartupMode", n(s.StartupMode)},
            {"MagGlassFlags", n(s.MagGlassFlags)},
            {"ShowJumps", b(s.ShowJumps)},
            {"StitchDotMode", n(s.StitchDotMode)},
            {"ShowBoundingBox", b(s.ShowBoundingBox)},
            {"AxesShown", b(s.AxesShown)},
            {"ShowNeedle", b(s.ShowNeedle)},
            {"NeedleStatus", b(s.NeedleStatus)},
            {"PauseAtColour", b(s.PauseAtColour)},
            {"SimDelay", n(s.SimDelay)},
            {"ApplicationMethod", n(s.ApplicationMethod)},
            {"PropSortOrder", n(s.PropSortOrder)},
            {"ZoomIndex", n(s.ZoomIndex)},
            {"AutoZoomOn", b(s.AutoZoomOn)},
            {"RulersMode", n(s.RulersMode)},
            {"DisplayUnits", n(s.DisplayUnits)},
            {"ExportFolder", s.ExportFolder},
            {"ExportFormat", n(s.ExportFormat)},
            {"ExportFile", s.ExportFile},
            {"ProjectFolder", s.ProjectFolder},
            {"ProjectFile", s.ProjectFile},
            {"FontFolder", s.FontFolder},
            {"AddObjFont", s.AddObjFont},
            {"BackTexture", b(s.BackTexture)},
            {"EmbedThumbnail", n(s.EmbedThumbnail)},
            {"Effect3D", n(s.Effect3D)},
            {"Maximized", b(s.Maximized)},
            {"WindowLeft", n(s.WindowLeft)},
            {"WindowTop", n(s.WindowTop)},
            {"WindowWidth", n(s.WindowWidth)},
            {"WindowHeight", n(s.WindowHeight)}};
}

// The options that differ between two states, with both values.
std::string Differences(const SettingsState& got, const SettingsState& expected) {
    // An empty result means equal. Otherwise the text reads like "ZoomIndex is 2, not 7; ", one
    // piece for each option that differs.
    const auto a = OptionValues(got), b = OptionValues(expected);
    std::string out;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].second != b[i].second) out += a[i].first + " is " + a[i].second + ", not " + b[i].second + "; ";
    return out;
}

// One option at a time moves away from a background state, all the others
// staying: an option written or read under another option's key shows as a
// change of that other option, or as the moved one coming back unmoved.
TEST_F(SettingsFileTest, EachOptionTravelsUnderItsOwnKeyAlone) {
    // Starts from the set-up's rectangle, which reading leaves as it is; a clamped one would show
    // as a difference in every round.
    SettingsState background = Settings;  // the window rectangle of the set-up
    background.RulersMode = 1;            // -1 only means "never read"; the file holds 0-2
    background.ExportFolder = "/e";
    background.ProjectFolder = "/p";
    background.FontFolder = "/f";
    // Each file lies directly in its folder, because only the name is stored and the path is
    // rebuilt from both on reading.
    background.ExportFile = "/e/a.dst";
    background.ProjectFile = "/p/a.ovn";
    background.AddObjFont = "Serif";
    struct Move {
        const char* option;
        std::function<void(SettingsState&)> apply;
    };
    // Each row has to set a value that differs from the background and lies within the allowed
    // range. The two folder rows move the file as well: with the folder alone changed, "/e/a.dst"
    // would come back as "/exports/a.dst" and count as a second difference.
    const Move moves[] = {
        {"AutoCheck", [](SettingsState& s) { s.AutoCheck = !s.AutoCheck; }},
        {"ControlFocus", [](SettingsState& s) { s.ControlFocus = !s.ControlFocus; }},
        {"ShowHotKeys", [](SettingsState& s) { s.ShowHotKeys = !s.ShowHotKeys; }},
        {"LanguageName", [](SettingsState& s) { s.LanguageName = "Deutsch"; }},
        {"SoundsOn", [](SettingsState& s) { s.SoundsOn = !s.SoundsOn; }},
        {"StartupMode", [](SettingsState& s) { s.StartupMode = 2; }},
        {"MagGlassFlags", [](SettingsState& s) { s.MagGlassFlags = 13; }},
        {"ShowJumps", [](SettingsState& s) { s.ShowJumps = !s.ShowJumps; }},
        {"StitchDotMode", [](SettingsState& s) { s.StitchDotMode = 9; }},
        {"ShowBoundingBox", [](SettingsState& s) { s.ShowBoundingBox = !s.ShowBoundingBox; }},
        {"AxesShown", [](SettingsState& s) { s.AxesShown = !s.AxesShown; }},
        {"ShowNeedle", [](SettingsState& s) { s.ShowNeedle = !s.ShowNeedle; }},
        {"NeedleStatus", [](SettingsState& s) { s.NeedleStatus = !s.NeedleStatus; }},
        {"PauseAtColour", [](SettingsState& s) { s.PauseAtColour = !s.PauseAtColour; }},
        {"SimDelay", [](SettingsState& s) { s.SimDelay = 120; }},
        {"ApplicationMethod", [](SettingsState& s) { s.ApplicationMethod = 0; }},
        {"PropSortOrder", [](SettingsState& s) { s.PropSortOrder = 1; }},
        {"ZoomIndex", [](SettingsState& s) { s.ZoomIndex = 7; }},
        {"AutoZoomOn", [](SettingsState& s) { s.AutoZoomOn = !s.AutoZoomOn; }},
        {"RulersMode", [](SettingsState& s) { s.RulersMode = 2; }},
        {"DisplayUnits", [](SettingsState& s) { s.DisplayUnits = 2; }},
        {"ExportFolder", [](SettingsState& s) { s.ExportFolder = "/exports"; s.ExportFile = "/exports/a.dst"; }},
        {"ExportFormat", [](SettingsState& s) { s.ExportFormat = 6; }},
        {"ExportFile", [](SettingsState& s) { s.ExportFile = "/e/out.vav"; }},
        {"ProjectFolder", [](SettingsState& s) { s.ProjectFolder = "/projects"; s.ProjectFile = "/projects/a.ovn"; }},
        {"ProjectFile", [](SettingsState& s) { s.ProjectFile = "/p/my design.ovn"; }},
        {"FontFolder", [](SettingsState& s) { s.FontFolder = "/fonts"; }},
        {"AddObjFont", [](SettingsState& s) { s.AddObjFont = "Dingbats"; }},
        {"BackTexture", [](SettingsState& s) { s.BackTexture = !s.BackTexture; }},
        {"EmbedThumbnail", [](SettingsState& s) { s.EmbedThumbnail = 4; }},
        {"Effect3D", [](SettingsState& s) { s.Effect3D = 1; }},
        {"WindowLeft", [](SettingsState& s) { s.WindowLeft += 150; }},
        {"WindowTop", [](SettingsState& s) { s.WindowTop += 150; }},
        {"WindowWidth", [](SettingsState& s) { s.WindowWidth += 300; }},
        {"WindowHeight", [](SettingsState& s) { s.WindowHeight += 300; }},
    };
    // The background itself comes back as it was.
    Settings = background;
    ASSERT_TRUE(WriteSettings());
    // Starts from plain defaults, so an option that was not written or not read shows its default
    // instead of the old value.
    Settings = SettingsState{};
    Settings.DesignWidth = background.DesignWidth;
    Settings.DesignHeight = background.DesignHeight;
    ReadSettings();
    // Stops the test if the background itself does not survive, because every round below is
    // measured against it.
    ASSERT_EQ(Differences(Settings, background), "");
    size_t moved = 0;
    for (const Move& m : moves) {
        // A fresh copy each time, so that the moves do not add up.
        SettingsState written = background;
        m.apply(written);
        // A row that sets what is already there would pass without testing anything, so it is
        // stopped here.
        ASSERT_NE(Differences(written, background), "") << m.option << " did not move";
        Settings = written;
        ASSERT_TRUE(WriteSettings());
        Settings = SettingsState{};
        Settings.DesignWidth = background.DesignWidth;
        Settings.DesignHeight = background.DesignHeight;
        ReadSettings();
        EXPECT_EQ(Differences(Settings, written), "") << "with " << m.option << " moved";
        ++moved;
    }
    // There are 35 moves and 36 listed options. An option listed without a move of its own makes
    // this fail.
    EXPECT_EQ(moved + 1, OptionValues(background).size());  // every option but Maximized, which follows the window
}

TEST_F(SettingsFileTest, MaximisedWindowWritesNoRectangle) {
    QWidget window;
    window.setGeometry(40, 30, 400, 300);
    window.showMaximized();
    // With a window registered, WriteSettings takes the window state from it. The test sets
    // nothing about it in Settings, so the YES shows where it was read.
    WindowServices.MainWindow = &window;
    ASSERT_TRUE(WriteSettings());
    const std::string text = ReadAll(App.SettingsFile);
    // CtlFocus follows directly after Maximize, without the WindowSz line that stands between them
    // for a normal window.
    EXPECT_NE(text.find("\r\nMaximize=YES\r\nCtlFocus=YES\r\n"), std::string::npos);
    EXPECT_EQ(text.find("WindowSz"), std::string::npos);

    window.showNormal();
    // Lets pending window events be handled, so the change back to normal size is done before the
    // window is placed and measured.
    QApplication::processEvents();
    window.move(40, 30);  // the frame's position, as the main window places itself
    window.resize(400, 300);
    QApplication::processEvents();
    ASSERT_TRUE(WriteSettings());
    const std::string normal = ReadAll(App.SettingsFile);
    // At 15 twips to the pixel the position 40, 30 becomes 600;450 and the size 400 by 300 becomes
    // 6000;4500.
    EXPECT_NE(normal.find("Maximize=NO\r\nWindowSz=\"600;450;6000;4500\"\r\n"), std::string::npos) << normal;
}

TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFile) {
    WriteAll(App.SettingsFile, "ZoomLevl=5\r\n");
    // The write into the real target's folder fails after 64 bytes (a file
    // size limit stops even a privileged user, as a full disk would).
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Copied so that the hard limit stays as it was. Only the soft limit is lowered, and a process
    // may raise that again up to the hard one.
    rlimit small = old;
    small.rlim_cur = 64;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that WriteSettings can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Nothing but this call runs under the limit. The result is kept and checked after the limit
    // is lifted, since test output may itself go to a file.
    const bool written = WriteSettings();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    // The old 12 bytes must be whole: neither emptied nor overwritten with the first 64 bytes of
    // the new text.
    EXPECT_EQ(ReadAll(App.SettingsFile), "ZoomLevl=5\r\n");
    // With room again the same call replaces it.
    EXPECT_TRUE(WriteSettings());
    // Shows that the failed attempt left nothing behind that blocks a later one.
    EXPECT_NE(ReadAll(App.SettingsFile), "ZoomLevl=5\r\n");
}

TEST_F(SettingsFileTest, PathsInAnyScriptRoundTripAsTheirBytes) {
    const std::string home = "/home/\xD0\x94\xD0\xB8\xD0\xB7\xD0\xB0\xD0\xB9\xD0\xBD";  // "Дизайн"
    // The settings file itself in a folder of that name.
    const std::string dir = MakeTempDir() + "/\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1";  // "Ωμέγα"
    // The folder must exist before the write, so both the file's own path and the paths stored in
    // it hold characters outside ASCII.
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    App.SettingsFile = dir + "/OrvantelleLet.cfg";
    Settings.ExportFolder = home + "/exports";
    Settings.ProjectFolder = home + "/\xCE\xA9";
    Settings.FontFolder = home + "/Caf\xC3\xA9";
    Settings.ProjectFile = home + "/\xCE\xA9/a.ovn";
    Settings.ExportFile = home + "/exports/a.dst";
    ASSERT_TRUE(WriteSettings());
    const std::string file = ReadAll(App.SettingsFile);
    // The quotes on both sides are part of the search, so the whole stored value must match and
    // not just a piece of it.
    EXPECT_NE(file.find("\"" + home + "/\xCE\xA9\""), std::string::npos);  // the bytes, not "?"
    const SettingsState written = Settings;
    Settings = {};
    ReadSettings();
    EXPECT_EQ(Settings.ExportFolder, written.ExportFolder);
    EXPECT_EQ(Settings.ProjectFolder, written.ProjectFolder);
    EXPECT_EQ(Settings.FontFolder, written.FontFolder);
}

TEST(SettingsHelpers, YesNoAndNewlines) {
    EXPECT_EQ(YesNoText(true), "YES");
    EXPECT_EQ(YesNoText(false), "NO");
    const std::string two = "a\r\nb\r\n";
    // Each CR LF pair becomes the single byte 7F, so six bytes shrink to four, and the call with
    // false turns them back. The expected literal is split because "b" would otherwise count as a
    // hex digit of the escape.
    const std::string one = EncodeNewlines(two, true);
    EXPECT_EQ(one, "a\x7F" "b\x7F");
    EXPECT_EQ(EncodeNewlines(one, false), two);
}

}  // namespace
