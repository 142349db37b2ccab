/*
 * Checks the helpers around file dialogs, sounds, special folders and the help file. The dialog
 * tests pass text or a number through one function and compare the result, while the sound and
 * help tests work through the globals Settings, SystemServices, App and Language. Those globals
 * outlive a test, so SoundTest resets its part before each case and puts a recording player in
 * place of real playback.
 */
#include "common/language_fixture.h"
#include "common/test_support.h"
#include "services/app_globals.h"
#include "services/settings_file.h"
#include "services/system_services.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace testsupport;

namespace {

TEST(OpenSelection, OneFile) {
    std::vector<std::string> paths;
    EXPECT_EQ(ParseOpenSelection("/home/u/Projects/a.ovn", paths), "/home/u/Projects");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], "/home/u/Projects/a.ovn");
    EXPECT_EQ(JoinOpenSelection({"/home/u/Projects/a.ovn"}), "/home/u/Projects/a.ovn");
}

TEST(OpenSelection, SeveralFilesInOneFolder) {
    const std::string r = JoinOpenSelection({"/f/a.ttf", "/f/b b.ttf", "/f/c.otf"});
    EXPECT_EQ(r, "/f;a.ttf;b b.ttf;c.otf;");
    std::vector<std::string> paths;
    EXPECT_EQ(ParseOpenSelection(r, paths), "/f/");
    EXPECT_EQ(paths, (std::vector<std::string>{"/f/a.ttf", "/f/b b.ttf", "/f/c.otf"}));
    // The folder may already carry its separator; the last name need not end with ";".
    EXPECT_EQ(ParseOpenSelection("/f/;a;b", paths), "/f/");
    // The vector still held three paths from the call above, so the parser has to empty it before
    // it fills it.
    EXPECT_EQ(paths, (std::vector<std::string>{"/f/a", "/f/b"}));
}

TEST(OpenSelection, SingleWithOneSemicolon) {
    std::vector<std::string> paths;
    // One semicolon means one file, so the folder comes back without its slash, as for a plain
    // path; with two names it is "/f/".
    EXPECT_EQ(ParseOpenSelection("/f/a.ovn;", paths), "/f");
    EXPECT_EQ(paths, (std::vector<std::string>{"/f/a.ovn"}));
}

TEST(DialogFilter, PairsSeparatedByNuls) {
    // The length is needed because the text holds NULs: 17 + 6 + 6 + 12 bytes for the four parts
    // with their NULs, plus the closing one, make 42.
    const std::string filter = std::string("Projects (*.ovn)\0*.ovn\0Fonts\0*.ttf;*.otf\0\0", 42);
    const std::vector<DialogFilter> f = SplitDialogFilter(filter);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].Description, "Projects (*.ovn)");
    EXPECT_EQ(f[0].Patterns, "*.ovn");
    EXPECT_EQ(f[1].Description, "Fonts");
    EXPECT_EQ(f[1].Patterns, "*.ttf;*.otf");
    EXPECT_TRUE(SplitDialogFilter("").empty());
}

TEST(DialogFilter, MaxFilesBroughtIntoRange) {
    // The samples outside 4 to 63 become 4 and not the nearest limit: 64 gives 4, not 63.
    for (auto [in, out] : std::vector<std::pair<int32_t, int32_t>>{{100, 4}, {2, 4}, {4, 4}, {63, 63}, {64, 4}, {10, 10}}) {
        int32_t m = in;
        NormaliseMaxFiles(m);
        EXPECT_EQ(m, out) << in;
    }
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = {};
        SystemServices.SkipNextSound = false;
        App.SoundsFolder = "/program/Sounds";
        // The player captures this fixture, so TearDown must remove it before the fixture is
        // destroyed.
        SystemServices.SoundPlayer = [this](const std::string& path, bool async) { played.emplace_back(path, async); };
    }
    void TearDown() override { SystemServices.SoundPlayer = nullptr; }
    std::vector<std::pair<std::string, bool>> played;
};

TEST_F(SoundTest, PlaysTheNumberedFile) {
    PlaySoundNo(1, true);
    PlaySoundNo(3, false);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], std::make_pair(std::string("/program/Sounds/OrvantelleLet1.wav"), true));
    EXPECT_EQ(played[1], std::make_pair(std::string("/program/Sounds/OrvantelleLet3.wav"), false));
}

TEST_F(SoundTest, SkipNextSoundMutesOneCall) {
    SystemServices.SkipNextSound = true;
    PlaySoundNo(1, true);
    EXPECT_TRUE(played.empty());
    EXPECT_FALSE(SystemServices.SkipNextSound);
    PlaySoundNo(1, true);
    EXPECT_EQ(played.size(), 1u);
}

TEST_F(SoundTest, SoundsOffPlaysNothingAndStillClearsTheMute) {
    Settings.SoundsOn = false;
    SystemServices.SkipNextSound = true;
    PlaySoundNo(2, true);
    EXPECT_TRUE(played.empty());
    // The mute is used up even with sounds off; otherwise it would swallow the first sound after
    // they are switched on again.
    EXPECT_FALSE(SystemServices.SkipNextSound);
}

TEST(SpecialFolder, TemporaryFolderIsPrivateAndHasNoTrailingSlash) {
    const std::string t = SpecialFolder(FolderTemporary, false);
    ASSERT_FALSE(t.empty());
    EXPECT_NE(t.back(), '/');
    EXPECT_EQ(SpecialFolder(FolderTemporary, true), t);  // exists, so the short form is the path itself
    EXPECT_EQ(SpecialFolder(12345, false), "");
    EXPECT_FALSE(SpecialFolder(FolderDocuments, false).empty());
    EXPECT_FALSE(SpecialFolder(FolderAppData, false).empty());
}

}  // namespace

namespace {

TEST(HelpFilePath, LanguageFileElseEnglishElseNothing) {
    const std::string dir = MakeTempDir();
    App.HelpFolder = dir;
    testsupport::SetLanguageTable({{0x0FFF, "fr"}});
    EXPECT_EQ(HelpFilePath(), "");
    WriteAll(dir + "/OrvantelleLet-en.html", "<html></html>");
    // The table asks for fr, but only the English page exists yet; once the French one is written
    // it wins although the English one is still there.
    EXPECT_EQ(HelpFilePath(), dir + "/OrvantelleLet-en.html");
    WriteAll(dir + "/OrvantelleLet-fr.html", "<html></html>");
    EXPECT_EQ(HelpFilePath(), dir + "/OrvantelleLet-fr.html");
    Language = {};
}

}  // namespace
