#include "engine/private_fonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <sys/stat.h>

#include <algorithm>

#include "common/test_support.h"
#include "engine/design_model.h"
#include "platform/font_resources.h"
#include "platform/font_surface.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"

using testsupport::ReadAll;
using testsupport::WriteAll;

namespace {

std::string ShippedFont(const std::string& name) { return testsupport::ProgramDir() + "/Fonts/" + name; }

// A copy of a shipped font under another name, so each test owns its files.
std::string CopyFont(const std::string& shipped, const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    WriteAll(path, ReadAll(ShippedFont(shipped)));
    return path;
}

// Sum of the lengths of every run of a range text.
int CodesIn(const std::string& ranges) {
    int total = 0;
    size_t pos = 0;
    while (pos < ranges.size()) {
        size_t end = ranges.find(';', pos);
        if (end == std::string::npos) end = ranges.size();
        const std::string item = ranges.substr(pos, end - pos);
        const size_t dash = item.find('-');
        const int first = std::stoi(item.substr(0, dash), nullptr, 16);
        const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1), nullptr, 16);
        total += last - first + 1;
        pos = end + 1;
    }
    return total;
}

}  // namespace

class PrivateFonts : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        Engine = {};
        dir = testsupport::MakeTempDir();
        App.DataFolder = dir;
        App.FontsFolder = testsupport::ProgramDir() + "/Fonts";
        App.UserFontsFolder = dir + "/UserFonts";
        MakeFolder(App.UserFontsFolder);
    }
    std::string Log() { return ReadAll(dir + "/Fonts.log"); }
    bool LogExists() { return QFile::exists(QString::fromStdString(dir + "/Fonts.log")); }
};

TEST_F(PrivateFonts, LogFollowsRegistrationsAndRemovals) {
    const std::string a = CopyFont("D050000L.otf", dir, "a.otf");
    const std::string b = CopyFont("StandardSymbolsPS.otf", dir, "b.otf");
    PrivateFont(1, a);
    PrivateFont(1, b);
    EXPECT_EQ(Log(), a + "\r\n" + b + "\r\n");
    EXPECT_EQ(FontFileRegistrations(a), 1);
    PrivateFont(2, a);
    EXPECT_EQ(Log(), b + "\r\n");
    EXPECT_EQ(FontFileRegistrations(a), 0);
    PrivateFont(2, b);
    EXPECT_FALSE(LogExists());
    EXPECT_EQ(FontFileRegistrations(b), 0);
}

TEST_F(PrivateFonts, TwiceRegisteredIsRemovedTwiceByOneRemoval) {
    const std::string a = CopyFont("D050000L.otf", dir, "twice.otf");
    PrivateFont(1, a);
    PrivateFont(1, a);
    EXPECT_EQ(FontFileRegistrations(a), 2);
    PrivateFont(2, a);
    EXPECT_EQ(FontFileRegistrations(a), 0);
    EXPECT_FALSE(LogExists());
}

TEST_F(PrivateFonts, AHoldRegistersAndLogsAFontOnceAndRemovesItAtItsEnd) {
    const std::string a = CopyFont("D050000L.otf", dir, "held.otf");
    const std::string b = CopyFont("StandardSymbolsPS.otf", dir, "other.otf");
    const std::string earlier = CopyFont("D050000L.otf", dir, "earlier.otf");
    PrivateFont(1, earlier);  // registered before the hold: its removal is not the hold's
    {
        PrivateFontHold hold;
        for (int glyph = 0; glyph < 3; ++glyph) {
            PrivateFont(1, a);
            EXPECT_EQ(FontFileRegistrations(a), 1) << glyph;
            PrivateFont(2, a);
            EXPECT_EQ(FontFileRegistrations(a), 1) << glyph;  // its removal waits for the hold's end
        }
        PrivateFont(1, b);
        EXPECT_EQ(Log(), earlier + "\r\n" + a + "\r\n" + b + "\r\n");
        PrivateFont(2, earlier);  // not the hold's: removed at once
        EXPECT_EQ(FontFileRegistrations(earlier), 0);
        EXPECT_EQ(Log(), a + "\r\n" + b + "\r\n");
        PrivateFontHold inner;  // holding stays with the outer hold
    }
    EXPECT_EQ(FontFileRegistrations(a), 0);
    EXPECT_EQ(FontFileRegistrations(b), 0);
    EXPECT_FALSE(LogExists());
    EXPECT_TRUE(PrivateFontFilesOf("D050000L").empty());

    // A font registered before the hold and again inside it goes with the
    // hold's removal, which drops both lines, as one removal does.
    PrivateFont(1, a);
    {
        PrivateFontHold hold;
        PrivateFont(1, a);
        EXPECT_EQ(FontFileRegistrations(a), 2);
        PrivateFont(2, a);
        EXPECT_EQ(FontFileRegistrations(a), 2);
    }
    EXPECT_EQ(FontFileRegistrations(a), 0);
    EXPECT_FALSE(LogExists());

    // Removing every font inside a hold leaves the hold nothing to remove.
    {
        PrivateFontHold hold;
        PrivateFont(1, a);
        PrivateFont(0, "");
        EXPECT_EQ(FontFileRegistrations(a), 0);
        PrivateFont(1, b);
        EXPECT_EQ(Log(), b + "\r\n");
    }
    EXPECT_EQ(FontFileRegistrations(a), 0);
    EXPECT_EQ(FontFileRegistrations(b), 0);
    EXPECT_FALSE(LogExists());
}

TEST_F(PrivateFonts, ARemovalThatDropsNothingLeavesTheLogUnwritten) {
    const std::string a = CopyFont("D050000L.otf", dir, "kept.otf");
    PrivateFont(1, a);
    struct stat before {};
    ASSERT_EQ(stat((dir + "/Fonts.log").c_str(), &before), 0);
    PrivateFont(2, dir + "/never-registered.otf");
    struct stat after {};
    ASSERT_EQ(stat((dir + "/Fonts.log").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // a safe save would have put a new file in its place
    EXPECT_EQ(Log(), a + "\r\n");
    EXPECT_EQ(FontFileRegistrations(a), 1);
    PrivateFont(2, a);
    EXPECT_FALSE(LogExists());
}

TEST_F(PrivateFonts, ModeZeroRemovesEverythingInTheLog) {
    const std::string a = CopyFont("D050000L.otf", dir, "z.otf");
    PrivateFont(1, a);
    WriteAll(dir + "/Fonts.log", Log() + "\r\n" + dir + "/left-by-an-earlier-run.ttf\r\n");
    PrivateFont(0, "");
    EXPECT_FALSE(LogExists());
    EXPECT_EQ(FontFileRegistrations(a), 0);
    PrivateFont(0, "");  // no log: nothing happens
    PrivateFont(2, a);   // no log: removes nothing, writes nothing
    EXPECT_FALSE(LogExists());
    PrivateFont(1, "");  // no file: nothing to register or log
    EXPECT_FALSE(LogExists());
}

TEST_F(PrivateFonts, UserListLineBecomesAContentFont) {
    CopyFont("D050000L.otf", App.UserFontsFolder, "ding.ttf");
    WriteAll(App.UserFontsFolder + "/content.txt",
             "O,Dingbats,ding.ttf,21-7E;A1-FF\r\nF,Dingbats,ding.ttf\r\nO,Missing,none.ttf,21-7E\r\n");
    ReadContentList(true, "O", true, false);  // the program's list first
    const int shipped = Engine.ContentFonts.Upper();
    ASSERT_EQ(shipped, 2);
    EXPECT_EQ(Engine.ContentFonts[1].Name, "D050000L");
    EXPECT_EQ(Engine.ContentFonts[1].FontFile, App.FontsFolder + "/D050000L.otf");
    EXPECT_EQ(Engine.ContentFonts[1].Flag, 0);
    ReadContentList(true, "O", true, true);
    ASSERT_EQ(Engine.ContentFonts.Upper(), shipped + 1);
    const ContentFont& f = Engine.ContentFonts[shipped + 1];
    EXPECT_EQ(f.Name, "Dingbats");
    EXPECT_EQ(f.FontFile, App.UserFontsFolder + "/ding.ttf");
    EXPECT_EQ(f.Extra, "21-7E;A1-FF");
    EXPECT_EQ(f.Flag, 1);
    // The two-comma line matches no kind: registering lettering fonts skips it.
    ReadContentList(true, "F", false, true);
    EXPECT_FALSE(LogExists());
    // Listing the program's list again starts afresh.
    ReadContentList(true, "O", true, false);
    EXPECT_EQ(Engine.ContentFonts.Upper(), shipped);
}

TEST_F(PrivateFonts, LetteringFontsRegisterAndEveryKindIsRemoved) {
    ReadContentList(true, "F", false, false);
    const std::string z003 = App.FontsFolder + "/Z003-MediumItalic.otf";
    EXPECT_EQ(FontFileRegistrations(z003), 1);
    EXPECT_NE(Log().find(z003 + "\r\n"), std::string::npos);
    EXPECT_EQ(Log().find("D050000L"), std::string::npos);  // object fonts are not registered
    FontSurface s;
    s.SetFont("Z003", 72, false, false);
    EXPECT_EQ(s.ResolvedFamily(), "Z003");
    ReadContentList(false, "*", false, false);
    EXPECT_EQ(FontFileRegistrations(z003), 0);
    EXPECT_FALSE(LogExists());
    ReadContentList(true, "O", true, true);  // a missing list does nothing
    EXPECT_EQ(Engine.ContentFonts.Upper(), 0);
}

TEST_F(PrivateFonts, DingbatRangesKeepLoneCodesAndStopAt132) {
    FontSurface s;
    PrivateFont(1, ShippedFont("D050000L.otf"));
    const std::string ranges = FontCharRanges(s, "D050000L");
    PrivateFont(2, ShippedFont("D050000L.otf"));
    // 0x6E (a plain square) has too few points; 0x81 and 0x8D stand alone.
    EXPECT_EQ(ranges, "21-6D;6F-72;76-77;7B-7E;81;8D;A1-CB");
    EXPECT_EQ(CodesIn(ranges), 132);
    EXPECT_EQ(s.FontName(), "Arial");
    EXPECT_EQ(s.FontSize(), 72);
    // The shipped list carries exactly these ranges.
    EXPECT_NE(ReadAll(App.FontsFolder + "/content.txt").find("O,D050000L,D050000L.otf," + ranges + "\r\n"),
              std::string::npos);
}

TEST_F(PrivateFonts, SymbolRangesOfTheSecondObjectFont) {
    FontSurface s;
    PrivateFont(1, ShippedFont("StandardSymbolsPS.otf"));
    const std::string ranges = FontCharRanges(s, "Standard Symbols PS");
    PrivateFont(2, ShippedFont("StandardSymbolsPS.otf"));
    EXPECT_NE(ranges.find(";2E;"), std::string::npos);
    EXPECT_LE(CodesIn(ranges), 132);
    EXPECT_NE(ReadAll(App.FontsFolder + "/content.txt").find("," + ranges + "\r\n"), std::string::npos);
}

namespace {

bool Listed(const std::string& face) {
    const std::vector<std::string> names = ScreenFontNames();
    return std::find(names.begin(), names.end(), face) != names.end() ||
           QFontDatabase::families().contains(QString::fromStdString(face));
}

std::string ResolvedFamilyOf(const std::string& face) {
    FontSurface s;
    s.SetFont(face, 72, false, false);
    return s.ResolvedFamily();
}

}  // namespace

TEST_F(PrivateFonts, AFaceRemovedByEitherModeIsGoneAndCanBeRegisteredAgain) {
    // A face no system has installed, registered twice as the lists and the
    // dialogs do, then removed by the object-font removal or by the clean-up
    // at start and exit.
    constexpr const char* Face = "Orvgone Fnt";  // as long as "DejaVu Sans"
    for (const int mode : {2, 0}) {
        SCOPED_TRACE(mode);
        const std::string file = testsupport::RenamedFontCopy(ShippedFont("DejaVuSans.ttf"), "DejaVu Sans", dir,
                                                              "gone" + std::to_string(mode) + ".ttf", Face);
        ASSERT_FALSE(Listed(Face));
        ASSERT_NE(ResolvedFamilyOf(Face), Face);
        FontSurface held;  // a surface that resolved the face while it was there
        held.SetFont(Face, 72, false, false);

        PrivateFont(1, file);
        PrivateFont(1, file);
        EXPECT_TRUE(Listed(Face));
        EXPECT_EQ(ResolvedFamilyOf(Face), Face);
        EXPECT_EQ(held.ResolvedFamily(), Face);
        PrivateFont(mode, file);
        EXPECT_EQ(FontFileRegistrations(file), 0);
        EXPECT_FALSE(Listed(Face));
        EXPECT_TRUE(PrivateFontFilesOf(Face).empty());
        EXPECT_NE(ResolvedFamilyOf(Face), Face);
        EXPECT_NE(held.ResolvedFamily(), Face);

        // Registered again, the face is back; a file of that name holding
        // another face brings that face, not the one read before.
        PrivateFont(1, file);
        EXPECT_TRUE(Listed(Face));
        EXPECT_EQ(ResolvedFamilyOf(Face), Face);
        PrivateFont(mode, file);
        EXPECT_FALSE(Listed(Face));
        testsupport::RenamedFontCopy(ShippedFont("DejaVuSans.ttf"), "DejaVu Sans", dir,
                                     "gone" + std::to_string(mode) + ".ttf", "Orvnext Fnt");
        PrivateFont(1, file);
        EXPECT_EQ(FontFileFamilies(file), std::vector<std::string>{"Orvnext Fnt"});
        EXPECT_TRUE(Listed("Orvnext Fnt"));
        EXPECT_FALSE(Listed(Face));
        EXPECT_EQ(ResolvedFamilyOf("Orvnext Fnt"), "Orvnext Fnt");
        EXPECT_NE(ResolvedFamilyOf(Face), Face);
        PrivateFont(mode, file);
        EXPECT_FALSE(Listed("Orvnext Fnt"));
        EXPECT_FALSE(LogExists());
    }
}
