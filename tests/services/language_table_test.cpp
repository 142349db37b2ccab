/*
 * Checks how a .lng file becomes the table in the global Language, and how Translate, FindInTable,
 * FillLanguageList and AboutText use that table or the folder behind it. Most tests write files
 * into a temporary folder, name one in Settings.LanguageName and call LoadLanguage, which must run
 * before a lookup can see the new texts. App, Settings, Language and FileFields are shared
 * globals, so they are put back or emptied at the end of a test. Two tests load the program's own
 * Languages folder instead, and two give FindInTable a thread map built byte by byte.
 */
#include "services/language_table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cstring>

#include "common/test_support.h"
#include "platform/ansi_text.h"
#include "services/app_globals.h"
#include "services/file_fields.h"
#include "services/messages.h"
#include "services/settings_file.h"

using std::string;
using namespace std::string_literals;

namespace {
class LanguageTest : public testing::Test {
protected:
    // Of App only the folder is saved, since it is the one member changed here. Settings is saved
    // whole, because LoadLanguage may rewrite LanguageName by itself.
    void SetUp() override {
        savedApp_ = App.LanguagesFolder;
        savedSettings_ = Settings;
        Language = {};
        App.LanguagesFolder = testsupport::MakeTempDir();
    }
    void TearDown() override {
        App.LanguagesFolder = savedApp_;
        Settings = savedSettings_;
        Language = {};
    }
    // The bytes go out as given, so a test decides about line ends, stray bytes and a missing last
    // line break.
    void WriteLanguage(const string& name, const string& bytes) {
        testsupport::WriteAll(App.LanguagesFolder + "/" + name + ".lng", bytes);
    }
    // Loads a file of the given bytes as the chosen language.
    void Load(const string& bytes) {
        WriteLanguage("Test", bytes);
        Settings.LanguageName = "Test";
        LoadLanguage();
    }
    // The table counts from 1 to LangCount, both included. Slot 0 is no entry and is left out.
    std::vector<LangEntry> Entries() const {
        std::vector<LangEntry> v;
        for (int i = 1; i <= Language.LangCount; ++i) v.push_back(Language.LangTable[i]);
        return v;
    }
    string savedApp_;
    SettingsState savedSettings_;
};
}  // namespace

TEST_F(LanguageTest, FileGrammar) {
    // The line before the first tag is dropped, as are empty lines and lines starting with ";".
    // Outer blanks are trimmed, but the tab inside "second\tline" stays. A "\N" line, in either
    // letter case, makes a blank line: after "first line" it leaves two line feeds before
    // "second", and at the start of 0012 it puts two before "after".
    Load("; heading comment\r\n"
         "stray line before any tag\r\n"
         "0010\r\n"
         "  first line  \r\n"
         "\\N\r\n"
         "\r\n"
         "; a comment inside the text\r\n"
         "second\tline\r\n"
         "0011 not a tag\r\n"
         "abcd\n"          // four hex digits: always a tag, lower case stored upper
         "0012\n"
         "\\n\n"
         "after\n"
         "0013\n"
         "0014\n"
         "last");          // last entry, no line break
    // 0013 is followed at once by the next tag and still gets an entry, with empty text. "0011 not
    // a tag" has more than the four digits on its line, so it is text of 0010.
    const std::vector<LangEntry> expected = {
        {0x0010, "first line\n\nsecond\tline\n0011 not a tag"},
        {0x0012, "\n\nafter"},
        {0x0013, ""},
        {0x0014, "last"},
    };
    // 0xABCD is negative as a 16-bit number and so refused.
    EXPECT_EQ(Entries(), expected);
    EXPECT_FALSE(Language.LanguageMissing);
}

TEST_F(LanguageTest, EntriesSortByCodeThenText) {
    // The file is deliberately out of order. Code 0100 occurs twice, and both entries are kept,
    // ordered by text.
    Load("7FFF\nhigh\n0100\nzebra\n0002\nb\n0100\nApple\n000A\nten\n0009\nnine\n");
    const std::vector<LangEntry> expected = {
        {0x0002, "b"}, {0x0009, "nine"}, {0x000A, "ten"}, {0x0100, "Apple"}, {0x0100, "zebra"}, {0x7FFF, "high"},
    };
    EXPECT_EQ(Entries(), expected);
    // These lookups cover both ends of the sorted table and the neighbours 0009 and 000A, where
    // decimal digits pass into hex letters.
    EXPECT_EQ(Translate(0x7FFF), "high");
    EXPECT_EQ(Translate(0x0009), "nine");
    EXPECT_EQ(Translate(0x000A), "ten");
    EXPECT_EQ(Translate(0x0002), "b");
    // Loading must leave the shared XferList empty.
    EXPECT_EQ(XferList.ListCount(), 0);
}

TEST_F(LanguageTest, NegativeTagsAreRefusedAndTheRestStillFound) {
    // As 16-bit signed numbers FFFF is -1 and 8000 is -32768. Their text lines go with them and
    // must not run into the entry before, so "one" stays just "one".
    Load("0001\none\nFFFF\nminus one\n8000\nlowest\n0002\ntwo\n");
    EXPECT_EQ(Language.LangCount, 2);
    EXPECT_EQ(Translate(1), "one");
    EXPECT_EQ(Translate(2), "two");
    // A code without an entry is shown as its four hex digits and "?", here with -1 written as
    // FFFF.
    EXPECT_EQ(Translate(-1), "FFFF?");
}

TEST_F(LanguageTest, LongPhysicalLineIsSplit) {
    // A line is cut after 256 characters and the rest counts as a line of its own: 300 gives 256
    // and 44, joined by a line feed like two ordinary lines.
    Load("0001\n" + string(300, 'w') + "\n");
    EXPECT_EQ(Translate(1), string(256, 'w') + "\n" + string(44, 'w'));
}

TEST_F(LanguageTest, BinaryGarbageLoadsWithoutHarm) {
    string bytes = "0001\n";
    // 37 is odd, so the low byte runs through all 256 values before it repeats. The 2000 bytes
    // thus hold NUL, CR, LF and ";" several times over.
    for (int i = 0; i < 2000; ++i) bytes += static_cast<char>((i * 37 + 11) % 256);
    Load(bytes);
    // The leading 0001 tag ensures at least one entry whatever the bytes after it make. How many
    // more there are is left open; only their codes must not be negative.
    EXPECT_GE(Language.LangCount, 1);
    for (int i = 1; i <= Language.LangCount; ++i) EXPECT_GE(Language.LangTable[i].code, 0);
    EXPECT_EQ(XferList.ListCount(), 0);
}

TEST_F(LanguageTest, FallsBackToEnglish) {
    WriteLanguage("English", "0001\nEnglish one\n");
    Settings.LanguageName = "Klingon";
    LoadLanguage();
    EXPECT_FALSE(Language.LanguageMissing);
    // The fallback also changes the setting, so the name kept there is the language really loaded.
    EXPECT_EQ(Settings.LanguageName, "English");
    EXPECT_EQ(Translate(1), "English one");
}

TEST_F(LanguageTest, BothMissing) {
    Settings.LanguageName = "Klingon";
    LoadLanguage();
    EXPECT_TRUE(Language.LanguageMissing);
    EXPECT_EQ(Settings.LanguageName, "English");
    // With nothing to load the table still holds one entry, code 0 with empty text, so LangCount
    // is 1 and not 0.
    EXPECT_EQ(Entries(), (std::vector<LangEntry>{{0, ""}}));
    EXPECT_EQ(Translate(0x1004), "1004?");
    // The last argument pads with one blank on each side, and the marker for a missing code is
    // padded like any text.
    EXPECT_EQ(Translate(0x1004, "", "", "", "", false, true), " 1004? ");
    EXPECT_EQ(Translate(0), "");
}

TEST_F(LanguageTest, FileWithoutTagsGivesOneEmptyEntry) {
    Load("; only comments\njust text\n");
    // The file was found and opened, so it does not count as missing, though the table ends up the
    // same as with no file at all.
    EXPECT_FALSE(Language.LanguageMissing);
    EXPECT_EQ(Entries(), (std::vector<LangEntry>{{0, ""}}));
    EXPECT_EQ(Translate(0x0FFF), "0FFF?");
}

TEST_F(LanguageTest, ArgumentsAndPluralChoices) {
    Load("0001\n%1 file@1(,s) saved\n"
         "0002\n%2 of %1, %2 again\n"
         "0003\n@1(one,many) and @1(one,many) and @2(a,b)\n"
         "0004\n@1(x)y,z) @1(p,q)\n"
         "0005\n@1(,single) %1\n"
         "0006\n%1%1 %4\n");
    // p1 and p2 fill %1 and %2, and @1(a,b) chooses by the number in p1. In these rows a value
    // above 1 takes the second form: "1.5" gives "files", while "0", "1" and "-4" give "file". In
    // row 3 the values 2 and 1 make @1 "many" and @2 "a". %4 stays as written because no fourth
    // argument is passed.
    struct Case {
        int16_t code;
        string p1, p2, text;
    } cases[] = {
        {1, "1", "", "1 file saved"},
        {1, "0", "", "0 file saved"},
        {1, "3", "", "3 files saved"},
        {1, "1.5", "", "1.5 files saved"},
        {1, "-4", "", "-4 file saved"},
        {1, "x", "", "x file saved"},        // no number: 0
        {1, "  2  ", "", "2 files saved"},   // arguments are trimmed
        {1, "   ", "", "%1 file@1(,s) saved"},  // blank: placeholders and choices stay
        {2, "A", "B", "B of A, B again"},
        {2, "A", "", "%2 of A, %2 again"},
        {3, "2", "1", "many and many and a"},
        {4, "1", "", "@1(x)y,z) p"},          // an opening without a comma before ")" stays
        {5, "1", "", " 1"},
        {6, "ab", "", "abab %4"},
    };
    for (const Case& c : cases) EXPECT_EQ(Translate(c.code, c.p1, c.p2), c.text) << c.code << " " << c.p1;
}

TEST_F(LanguageTest, AmpersandsAndPadding) {
    Load("0001\n&Open && close\n0002\nSay %1\n");
    // In the table "&O" marks a hot key and "&&" stands for one ampersand. Without hot keys "&Open
    // && close" loses the mark and becomes "Open & close"; with them the mark stays. With
    // forCaption both settings give the same result.
    struct Case {
        int16_t code;
        string p1;
        bool hotKeys, forCaption, pad;
        string text;
    } cases[] = {
        {1, "", false, false, false, "Open & close"},
        {1, "", true, false, false, "&Open & close"},
        // A caption doubles every ampersand, so it shows the text as the file writes it.
        {1, "", false, true, false, "&&Open &&&& close"},
        {1, "", true, true, false, "&&Open &&&& close"},
        {1, "", false, false, true, " Open & close "},
        // What is put in is shown as it is: only a caption doubles its ampersands.
        {2, "R&D", false, false, false, "Say R&D"},
        {2, "R&D", true, false, false, "Say R&D"},
        {2, "R&&D", false, false, false, "Say R&&D"},
        {2, "R&D", false, true, false, "Say R&&D"},
    };
    for (const Case& c : cases) {
        // Translate reads this setting at the call, so the table need not be loaded again. On
        // failure the row is printed as digits: 1010 is code 1, no hot keys, caption, no padding.
        Settings.ShowHotKeys = c.hotKeys;
        EXPECT_EQ(Translate(c.code, c.p1, "", "", "", c.forCaption, c.pad), c.text)
            << c.code << c.hotKeys << c.forCaption << c.pad;
    }
}

TEST_F(LanguageTest, FindInTableCodeZero) {
    // The slots 1 to 4 hold the codes 1, 3, 5 and 7. FindInTable takes the table number, the key
    // and the first and last slot, and returns the slot or 0 for not found, which is free because
    // slots start at 1.
    Load("0001\na\n0003\nb\n0005\nc\n0007\nd\n");
    EXPECT_EQ(FindInTable(0, 1, 1, 4), 1);
    EXPECT_EQ(FindInTable(0, 7, 1, 4), 4);
    EXPECT_EQ(FindInTable(0, 5, 1, 4), 3);
    // The missing keys lie between two codes, above the last and below the first, the three ways a
    // search can run out.
    EXPECT_EQ(FindInTable(0, 4, 1, 4), 0);
    EXPECT_EQ(FindInTable(0, 8, 1, 4), 0);
    EXPECT_EQ(FindInTable(0, 0, 1, 4), 0);
    EXPECT_EQ(FindInTable(0, 1, 1, 0), 0);  // empty range: nothing read
    EXPECT_EQ(FindInTable(0, 1, 5, 4), 0);
    EXPECT_EQ(FindInTable(0, "a", 1, 4), 0);  // a text key is no code
    EXPECT_EQ(FindInTable(3, 1, 1, 4), 0);
}

TEST_F(LanguageTest, FindInTableThreadMap) {
    const string path = testsupport::MakeTempDir() + "/SwpMap1.tbl";
    // The s suffix keeps the NUL byte; a plain literal would end the string after one byte. The
    // two bytes are the count of pairs, low byte first.
    string bytes = "\x04\x00"s;
    for (const char* t : {"b", "vb", "A", "vA", "c", "vc", "Madeira", "Madeira Rayon"}) {
        // Each text is stored as a two-byte length, low byte first, then its characters: "Madeira
        // Rayon" is 13, 0 and 13 characters. The high byte can be a fixed zero because these texts
        // are short.
        bytes += static_cast<char>(std::strlen(t));
        bytes += '\0';
        bytes += t;
    }
    testsupport::WriteAll(path, bytes);
    FileFields = {};
    EXPECT_EQ(FindInTable(11, "A", 1, FileFields.ThreadMapCount), 0);  // nothing loaded yet
    ASSERT_TRUE(LoadThreadMap(path, FileFields.ThreadMap, FileFields.ThreadMapCount, true, false));
    const int n = FileFields.ThreadMapCount;
    // The slots follow the file's order: b, A, c, Madeira. That is sorted neither by byte value
    // nor without regard to case, yet every key must be found.
    EXPECT_EQ(FindInTable(11, "b", 1, n), 1);
    EXPECT_EQ(FindInTable(11, "A", 1, n), 2);
    EXPECT_EQ(FindInTable(11, "c", 1, n), 3);
    EXPECT_EQ(FindInTable(11, "Madeira", 1, n), 4);
    EXPECT_EQ(FileFields.ThreadMap[FindInTable(11, "Madeira", 1, n)].Value, "Madeira Rayon");
    EXPECT_EQ(FindInTable(11, "a", 1, n), 0);  // exact match only
    EXPECT_EQ(FindInTable(11, "MADEIRA", 1, n), 0);
    EXPECT_EQ(FindInTable(11, "d", 1, n), 0);
    EXPECT_EQ(FindInTable(11, "", 1, n), 0);
    // The fixture does not reset FileFields, so the test empties it itself.
    FileFields = {};
}

TEST_F(LanguageTest, ThreadMapKeysDifferingOnlyInCaseAreBothFound) {
    const string path = testsupport::MakeTempDir() + "/SwpMap1.tbl";
    string bytes = "\x05\x00"s;
    for (const char* t : {"abc", "1", "ABC", "2", "Abc", "3", "abd", "4", "ABB", "5"}) {
        bytes += static_cast<char>(std::strlen(t));
        bytes += '\0';
        bytes += t;
    }
    testsupport::WriteAll(path, bytes);
    FileFields = {};
    ASSERT_TRUE(LoadThreadMap(path, FileFields.ThreadMap, FileFields.ThreadMapCount, true, false));
    for (const char* key : {"abc", "ABC", "Abc", "abd", "ABB"}) {
        const int16_t i = FindInTable(11, key, 1, FileFields.ThreadMapCount);
        // Stops here if the key is missing, since slot 0 would be read next. The key is compared
        // rather than the slot number, because three of the keys differ only in case.
        ASSERT_NE(i, 0) << key;
        EXPECT_EQ(FileFields.ThreadMap[i].Key, key);
    }
    EXPECT_EQ(FindInTable(11, "aBc", 1, FileFields.ThreadMapCount), 0);
    FileFields = {};
}

TEST_F(LanguageTest, FillLanguageList) {
    WriteLanguage("English", "0001\nen\n");
    WriteLanguage("deutsch", "0001\nde\n");
    // Loading opens name + ".lng"; another case of the extension would be
    // listed but never load.
    testsupport::WriteAll(App.LanguagesFolder + "/Upper.LNG", "0001\nup\n");
    // None of the next four may be listed: another extension, no name before the extension, a
    // hidden file, and a folder named like a language.
    testsupport::WriteAll(App.LanguagesFolder + "/notes.txt", "");
    testsupport::WriteAll(App.LanguagesFolder + "/.lng", "");
    testsupport::WriteAll(App.LanguagesFolder + "/.hidden.lng", "");
    QDir().mkdir(QString::fromStdString(App.LanguagesFolder + "/Folder.lng"));
    SortedTextList list;
    // The list has to be emptied before it is filled, or this item would make three.
    list.AddItem("left over");
    FillLanguageList(list, "> ");
    ASSERT_EQ(list.ListCount(), 2);
    // The order ignores case: by byte value "E" would come before "d".
    EXPECT_EQ(list.List(0), "> deutsch");
    EXPECT_EQ(list.List(1), "> English");
    // Every listed language loads as itself.
    for (const string code : {"de", "en"}) {
        // substr(2) takes off the "> " prefix. If a load fell back to English, the name check
        // below would fail for deutsch.
        Settings.LanguageName = list.List(code == "de" ? 0 : 1).substr(2);
        LoadLanguage();
        EXPECT_EQ(Settings.LanguageName, list.List(code == "de" ? 0 : 1).substr(2));
        EXPECT_EQ(Translate(0x0001), code);
    }
}

// Works on the real folder without the fixture, so it saves and restores the globals itself. It
// uses only EXPECT checks, so a failed one still reaches the restore.
TEST(ShippedLanguage, EnglishHasTheSpecialEntries) {
    const string savedFolder = App.LanguagesFolder;
    const SettingsState savedSettings = Settings;
    App.LanguagesFolder = testsupport::ProgramDir() + "/Languages";
    Settings.LanguageName = "English";
    LoadLanguage();
    EXPECT_FALSE(Language.LanguageMissing);
    EXPECT_EQ(Translate(0x0FFF), "en");
    EXPECT_EQ(Translate(0x0FFD), "0");
    const string welcome = Translate(0x0FFE);
    EXPECT_FALSE(welcome.empty());
    // A missing entry would read "0FFE?", so the absence of "?" also shows that the code was
    // found.
    EXPECT_EQ(welcome.find('?'), string::npos);
    EXPECT_LE(welcome.size(), 85u);
    // Every code appears in ascending order, so each is found again.
    for (int i = 1; i <= Language.LangCount; ++i)
        EXPECT_NE(FindInTable(0, Language.LangTable[i].code, 1, Language.LangCount), 0);
    App.LanguagesFolder = savedFolder;
    Settings = savedSettings;
    Language = {};
}

TEST_F(LanguageTest, AboutBoxCountsTheLanguagesOfTheFolder) {
    // The credit lines say how many languages the Languages folder holds now.
    WriteLanguage("English", "0001\nen\n7322\nTranslation: %1 (%2 @2(language,languages))\n");
    Settings.LanguageName = "English";
    LoadLanguage();
    const std::string one = AboutText();
    EXPECT_NE(one.find("(1 language)"), std::string::npos) << one;
    // The two files are added without another LoadLanguage, so the new number must come from the
    // folder at the time of the call.
    WriteLanguage("deutsch", "0001\nde\n");
    WriteLanguage("Nederlands", "0001\nnl\n");
    const std::string three = AboutText();
    EXPECT_NE(three.find("(3 languages)"), std::string::npos) << three;
    EXPECT_EQ(three.find("(1 language)"), std::string::npos);
}

namespace {
// Gives one line more than there are line feeds: "a\n\nb" makes "a", "" and "b", and an empty text
// makes one empty line.
std::vector<string> SplitAtLineFeeds(const string& text) {
    std::vector<string> lines;
    size_t from = 0;
    for (size_t lf; (lf = text.find('\n', from)) != string::npos; from = lf + 1) lines.push_back(text.substr(from, lf - from));
    lines.push_back(text.substr(from));
    return lines;
}
// Each line of the language text with its placeholders replaced by the values.
std::vector<string> FilledLines(const string& languageText, const std::vector<string>& values) {
    std::vector<string> lines = SplitAtLineFeeds(languageText);
    // The values go in one after another, so an earlier value must not contain a later
    // placeholder: a "%2" inside the first value would be filled in the next round. Within a round
    // the search goes on behind the inserted value, so a path containing "%1" is left alone.
    for (string& line : lines)
        for (size_t k = 0; k < values.size(); ++k) {
            const string placeholder = "%" + std::to_string(k + 1);
            string out;
            size_t from = 0;
            for (size_t p; (p = line.find(placeholder, from)) != string::npos; from = p + placeholder.size())
                out += line.substr(from, p - from) + values[k];
            line = out + line.substr(from);
        }
    return lines;
}
}  // namespace

TEST(ShippedLanguage, NamesPutIntoAMessageAreShownExactlyAsTheyAre) {
    const string savedFolder = App.LanguagesFolder;
    const SettingsState savedSettings = Settings;
    App.LanguagesFolder = testsupport::ProgramDir() + "/Languages";
    Settings.LanguageName = "English";
    Settings.ShowHotKeys = false;
    LoadLanguage();
    // Taken straight from the table, with its placeholders still in it, as the pattern for the
    // expected lines.
    const string damaged = Language.LangTable[FindInTable(0, 0x7215, 1, Language.LangCount)].text;
    const string tooMany = Language.LangTable[FindInTable(0, 0x7212, 1, Language.LangCount)].text;
    // The texts name their file on a line of its own, or inside a line.
    ASSERT_EQ(SplitAtLineFeeds(damaged).size(), 3u);
    ASSERT_NE(damaged.find("%1"), string::npos);
    ASSERT_NE(tooMany.find("%2"), string::npos);

    struct Case {
        string name;   // the file's name, UTF-8
        string shown;  // what the box shows of it
    };
    // The escapes are the UTF-8 forms of U+202E, U+2028, U+2029 and U+0085, and each becomes a
    // single "?". Accented and Cyrillic letters pass unchanged. Some literals are split because a
    // letter such as "b" would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"Tom & Jerry.ovn", "Tom & Jerry.ovn"},
        {"a&&b", "a&&b"},
        {"x@1(one,many).ovn", "x@1(one,many).ovn"},
        {"@2(x,y)", "@2(x,y)"},
        {"%1 and %2 @3(a,b).ovn", "%1 and %2 @3(a,b).ovn"},
        {"rtl\xE2\x80\xAE" "nvo.evil", "rtl?nvo.evil"},
        {"line\xE2\x80\xA8" "break.ovn", "line?break.ovn"},
        {"para\xE2\x80\xA9" "graph.ovn", "para?graph.ovn"},
        {"nel\xC2\x85" "x.ovn", "nel?x.ovn"},
        {"caf\xC3\xA9 \xD0\xB8.ovn", "caf\xC3\xA9 \xD0\xB8.ovn"},
    };
    for (const Case& c : cases) {
        // The folder name looks like a plural choice too, so even the plain file names test that
        // inserted text is not interpreted.
        const string path = "/home/u/@2(x,y)/" + c.name;
        const string shownPath = "/home/u/@2(x,y)/" + c.shown;
        struct Message {
            string text;
            std::vector<string> values, shown;
        };
        const Message messages[] = {
            {Translate(0x7215, PathForMessage(path)), {PathForMessage(path)}, {shownPath}},
            {Translate(0x7212, "Pfaff PCS", PathForMessage(path)), {"Pfaff PCS", PathForMessage(path)},
             {"Pfaff PCS", shownPath}},
            // The format's name is no path: bytes that mark one are dropped from it.
            {Translate(0x7212, "lone\x01Z", PathForMessage(path)), {"loneZ", PathForMessage(path)},
             {"loneZ", shownPath}},
        };
        for (const Message& m : messages) {
            // The number of values tells which entry was used: one for 0x7215, two for 0x7212.
            const string& language = m.values.size() == 1 ? damaged : tooMany;
            // The message's lines are the language text's, in number and order,
            // each with the name exactly as given.
            EXPECT_EQ(SplitAtLineFeeds(m.text), FilledLines(language, m.values)) << c.name;
            // The box shows the name's own characters, its steering ones as "?".
            EXPECT_EQ(SplitAtLineFeeds(MessageTextToUtf8(m.text)), FilledLines(language, m.shown)) << c.name;
        }
    }
    App.LanguagesFolder = savedFolder;
    Settings = savedSettings;
    Language = {};
}
