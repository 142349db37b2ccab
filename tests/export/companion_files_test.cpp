/*
 * Checks the files written beside an exported design: the .txt summary, the .edr and .rgb colour
 * lists and, on request, the .00o colour table. The tests describe a design directly in Export,
 * with SetColourCount first to size the table and SetColour to fill it, then call the writer and
 * compare the bytes read back. Brand names in the summary depend on a map looked up in
 * App.FlossFolder. The fixture points that folder and the export path into a temporary directory.
 */
#include "export/companion_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/test_support.h"
#include "export/export_dispatch.h"
#include "export/machine_stitches.h"
#include "services/settings_file.h"
#include "hand_lists.h"
#include "services/app_globals.h"
#include "services/file_fields.h"

using testsupport::MakeTempDir;
using testsupport::ProgramDir;
using testsupport::ReadAll;
using testsupport::WriteAll;

using handlists::Add;

namespace {
// Index 1 is the first thread of the entry. i must lie within the size set by SetColourCount, and
// a test that wants another brand overwrites the name afterwards.
void SetColour(int i, const std::string& code, int32_t rgb, const std::string& name) {
    ThreadColourRecord& c = Export.ColourTable[i];
    c.BrandName[1] = "Brother Polyester";
    c.Code[1] = code;
    c.RGB[1] = rgb;
    c.ColourName[1] = name;
}

// Both counts are kept equal and the map leads each number to itself, so colour i of a stitch is
// entry i of the table.
void SetColourCount(int n) {
    Export.PatternColourCount = static_cast<int16_t>(n);
    Export.CurrentColour = static_cast<int16_t>(n);
    Export.ColourTable.Redim(0, n);
    Export.ColourMap.Redim(0, n);
    for (int i = 0; i <= n; ++i) Export.ColourMap[i] = static_cast<int16_t>(i);
}

// Builds a map with one pair: the bytes 01 00, then key and value, each behind a two-byte length
// with the low byte first. "BP 40" becomes 05 00 and its five characters. The high byte is fixed
// at 0, so a text may have at most 255 bytes.
std::string MapFile(const std::string& key, const std::string& value) {
    auto text = [](const std::string& t) {
        // The braces make a string of two characters. Parentheses would select the constructor
        // that repeats a character, giving t.size() zero bytes.
        return std::string{static_cast<char>(t.size()), '\0'} + t;
    };
    return std::string{'\x01', '\0'} + text(key) + text(value);
}

class CompanionFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Export = {};
        FileFields = {};
        dir = MakeTempDir();
        // The folder is only named here, not created. Tests that leave it so see the brand exactly
        // as the colour table has it.
        App.FlossFolder = dir + "/Floss";
        Settings.ExportFile = dir + "/Name.dst";
    }
    void TearDown() override {
        Export = {};
        FileFields = {};
    }
    // The 27-record list of the DST worked example, one colour.
    void WorkedExample() {
        SetColourCount(1);
        SetColour(1, "007", 0x804D5A, "Prussian Blue");
        handlists::AddWorkedExample();
    }
    std::string dir;
};
}  // namespace

TEST_F(CompanionFiles, SummaryOfTheWorkedExample) {
    WorkedExample();
    ASSERT_TRUE(ExportMachineFile(1, 0, Settings.ExportFile));
    EXPECT_EQ(ReadAll(dir + "/Name.txt"),
              "Product Name: Name\r\n"
              "Number of colors used in sewout: 1 \r\n"
              "Size: 1.19(w) X 0.16(h) (30.1 X 4mm)\r\n"
              "Stitches: 27 \r\n"
              "CC1: Prussian Blue Brother Polyester 007\r\n");
    // Each colour is its 32-bit value with the low byte first: 0x804D5A becomes 5A 4D 80 00. The
    // explicit length matters, as a plain literal would end before the zero byte.
    EXPECT_EQ(ReadAll(dir + "/Name.edr"), std::string("\x5A\x4D\x80\x00", 4));
    EXPECT_EQ(ReadAll(dir + "/Name.rgb"), std::string("\x5A\x4D\x80\x00", 4));
    EXPECT_FALSE(std::filesystem::exists(dir + "/Name.00o"));
}

TEST_F(CompanionFiles, AuthorBlockOnlyWhenThereIsSomethingToSay) {
    struct Case {
        std::string author, copyright, tail;
    };
    // The first tail is the whole CC1 line, which proves that nothing follows it. The third text
    // is shorter than the second and goes to the same file, so leftovers of an earlier summary
    // would show at its end.
    const Case cases[] = {
        {"", "", "CC1: Prussian Blue Brother Polyester 007\r\n"},
        {"", "(c) 2024 Ann", "007\r\n\r\nCopyright:  (c) 2024 Ann\r\n"},
        {"Ann", "", "007\r\n\r\nAuthor:  Ann\r\n"},
        {"Ann", "Bea", "007\r\n\r\nAuthor:  Ann\r\nCopyright:  Bea\r\n"},
    };
    WorkedExample();
    for (const Case& c : cases) {
        Export.PatternAuthor = c.author;
        Export.PatternCopyright = c.copyright;
        ASSERT_TRUE(WriteColourCompanionFiles(Settings.ExportFile, false));
        const std::string txt = ReadAll(dir + "/Name.txt");
        // Without this check the unsigned subtraction below would wrap round for a short file and
        // substr would throw.
        ASSERT_GE(txt.size(), c.tail.size());
        EXPECT_EQ(txt.substr(txt.size() - c.tail.size()), c.tail) << c.author << "/" << c.copyright;
    }
}

TEST_F(CompanionFiles, BrandNamesGoThroughTheThreadCodeMap) {
    SetColourCount(2);
    SetColour(1, "007", 0x804D5A, "Prussian Blue");
    SetColour(2, "800", 0x404DC4, "Red");
    Export.ColourTable[2].BrandName[1] = "Other Rayon";
    std::filesystem::create_directory(App.FlossFolder);
    // Only the first brand is in the map. The second colour has to keep its own brand name instead
    // of losing it.
    WriteAll(App.FlossFolder + "/SwpMap1.tbl", MapFile("Brother Polyester", "BP 40"));
    Export.MachineStitches.Redim(0, 1);
    Export.MachineStitchCount = 1;
    ASSERT_TRUE(WriteColourCompanionFiles(Settings.ExportFile, false));
    const std::string txt = ReadAll(dir + "/Name.txt");
    EXPECT_NE(txt.find("CC1: Prussian Blue BP 40 007\r\n"), std::string::npos) << txt;
    EXPECT_NE(txt.find("CC2: Red Other Rayon 800\r\n"), std::string::npos) << txt;
    // One default record has no extent, and a zero size is printed as a bare 0 without decimals.
    EXPECT_NE(txt.find("Size: 0(w) X 0(h) (0 X 0mm)\r\n"), std::string::npos) << txt;
}

TEST_F(CompanionFiles, ShippedMapSpellsOutTheBrand) {
    // Replaces the temporary folder with the program's own, so the expected brand depends on the
    // table shipped there and changes along with it.
    App.FlossFolder = ProgramDir() + "/Floss";
    WorkedExample();
    ASSERT_TRUE(WriteColourCompanionFiles(Settings.ExportFile, false));
    EXPECT_NE(ReadAll(dir + "/Name.txt").find("CC1: Prussian Blue Brother Polyester Embroidery Thread 007\r\n"),
              std::string::npos);
}

TEST_F(CompanionFiles, ColourFilesHoldExactlyTheCurrentColours) {
    Export.MachineStitches.Redim(0, 1);
    Export.MachineStitchCount = 1;
    SetColourCount(3);
    SetColour(1, "007", 0x804D5A, "Prussian Blue");
    SetColour(2, "800", 0x404DC4, "Red");
    SetColour(3, "507", 0x4D8157, "Emerald Green");
    ASSERT_TRUE(WriteColourCompanionFiles(Settings.ExportFile, true));
    const std::string edr = ReadAll(dir + "/Name.edr");
    EXPECT_EQ(edr, std::string("\x5A\x4D\x80\x00\xC4\x4D\x40\x00\x57\x81\x4D\x00", 12));
    EXPECT_EQ(ReadAll(dir + "/Name.rgb"), edr);
    // A header of 130 bytes and 43 bytes for each colour: 259 bytes for three colours, and 173
    // after the export with one.
    EXPECT_EQ(ReadAll(dir + "/Name.00o").size(), 130u + 3 * 43u);

    // A later export with fewer colours leaves no trace of the older ones.
    SetColourCount(1);
    SetColour(1, "800", 0x404DC4, "Red");
    ASSERT_TRUE(WriteColourCompanionFiles(Settings.ExportFile, true));
    EXPECT_EQ(ReadAll(dir + "/Name.edr"), std::string("\xC4\x4D\x40\x00", 4));
    EXPECT_EQ(ReadAll(dir + "/Name.rgb"), std::string("\xC4\x4D\x40\x00", 4));
    EXPECT_EQ(ReadAll(dir + "/Name.00o").size(), 130u + 43u);
}

TEST_F(CompanionFiles, ColourTableBeside10oFiles) {
    Settings.ExportFile = dir + "/Name.10o";
    SetColourCount(3);
    SetColour(1, "007", 0x804D5A, "Prussian Blue");
    SetColour(2, "800", 0x404DC4, "");
    SetColour(3, "12345678901234567890", 0x4D8157, "A very long colour name");
    // Two stitches against three colours, so that the two counts in the header cannot be mistaken
    // for each other.
    Export.MachineStitches.Redim(0, 2);
    Export.MachineStitchCount = 2;
    ASSERT_TRUE(WriteColourCompanionFiles(Settings.ExportFile, true));
    const std::string f = ReadAll(dir + "/Name.00o");
    ASSERT_EQ(f.size(), 130u + 3 * 43u);
    // The header is 75 zero bytes, the stitch count and the colour count as 32-bit numbers with
    // the low byte first, then 47 zero bytes: 75 + 8 + 47 = 130.
    EXPECT_EQ(f.substr(0, 75), std::string(75, '\0'));
    EXPECT_EQ(f.substr(75, 8), std::string("\x02\0\0\0\x03\0\0\0", 8));
    EXPECT_EQ(f.substr(83, 47), std::string(47, '\0'));
    // Records count from 1, so record 2 starts at 130 + 43 = 173.
    auto record = [&](int i) { return f.substr(130 + 43 * (i - 1), 43); };
    // A record is 31 characters of code, blank and name, four colour bytes and eight zero bytes.
    // "007 Prussian Blue" has 17 characters and gets 14 blanks.
    EXPECT_EQ(record(1), std::string("007 Prussian Blue") + std::string(14, ' ') + std::string("\x5A\x4D\x80\x00", 4) + std::string(8, '\0'));
    EXPECT_EQ(record(2).substr(0, 31), "800" + std::string(28, ' '));
    // The code takes 20 characters and the blank one, which leaves room for ten of the name; the
    // rest is cut off.
    EXPECT_EQ(record(3).substr(0, 31), "12345678901234567890 A very lon");
    EXPECT_TRUE(std::filesystem::exists(dir + "/Name.txt"));
}

TEST_F(CompanionFiles, PrintedNumbers) {
    // A blank stands where a minus sign would go, and another always follows the digits. This is
    // the spacing seen in "Stitches: 27 " in the summary.
    EXPECT_EQ(PrintedNumber(3), " 3 ");
    EXPECT_EQ(PrintedNumber(0), " 0 ");
    EXPECT_EQ(PrintedNumber(-12), "-12 ");
}

TEST_F(CompanionFiles, ADotInAFolderNameIsNoExtension) {
    std::filesystem::create_directory(dir + "/my.designs");
    // The path has no extension, so its last dot belongs to the folder. Cutting there would put
    // the summary at my.txt, outside the folder.
    Settings.ExportFile = dir + "/my.designs/Name";
    SetColourCount(1);
    SetColour(1, "007", 0x804D5A, "Prussian Blue");
    Export.MachineStitches.Redim(0, 1);
    Export.MachineStitchCount = 1;
    ASSERT_TRUE(WriteColourCompanionFiles(Settings.ExportFile, false));
    EXPECT_TRUE(std::filesystem::exists(dir + "/my.designs/Name.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/my.txt"));
    EXPECT_EQ(ReadAll(dir + "/my.designs/Name.txt").substr(0, 20), "Product Name: Name\r\n");
}

TEST_F(CompanionFiles, TheSummaryIsWindows1252ThroughoutWhateverTheFileName) {
    struct Case {
        const char* name;     // the file's name on disk (UTF-8)
        const char* written;  // as the summary holds it
    };
    const Case cases[] = {
        {"Caf\xc3\xa9 \xe2\x82\xac", "Caf\xe9 \x80"},           // every character has its byte
        {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd-2", "?\?\?\?-2"},    // Cyrillic: one "?" per character
        {"\xe4\xb8\xad\xf0\x9f\x98\x80x", "??x"},                // CJK and an emoji alike
    };
    WorkedExample();
    // This byte alone is not valid UTF-8. Only the file name may be converted; sending the
    // design's texts through the same step would damage them.
    Export.PatternCopyright = "\xA9 2026";  // Windows-1252, as the design keeps it
    for (const Case& c : cases) {
        Settings.ExportFile = dir + "/" + c.name + ".dst";
        ASSERT_TRUE(WriteColourCompanionFiles(Settings.ExportFile, false)) << c.written;
        // The summary's own file name keeps the full UTF-8 spelling; the replacement marks appear
        // only inside the text.
        const std::string txt = ReadAll(dir + "/" + c.name + ".txt");
        EXPECT_EQ(txt.substr(0, txt.find("\r\n")), std::string("Product Name: ") + c.written);
        EXPECT_NE(txt.find("Copyright:  \xA9 2026\r\n"), std::string::npos);
    }
}
