// The table of export formats: what each row says, the look-ups by format
// number and by writer code, and the dispatch writing what a row says, to the
// path it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_dispatch.h"
#include "export/export_formats.h"
#include "export/machine_stitches.h"
#include "services/settings_file.h"
#include "writer_test_support.h"

namespace {
// One expected row of the table; the companions are compared as an ordered list, so a change in
// their order fails the test too.
struct ExpectedRow {
    int16_t index, code;
    const char* label;
    const char* extension;
    std::vector<std::string> companions;  // extensions, in the order they are written
    bool trimPairs, acadColours;
    int32_t maxRecords;
};

// Rows are matched by position, so the order here matters. The number in the first column runs
// from 1 to 8, while the writer codes have gaps: PCS is number 4 but code 5.
const std::vector<ExpectedRow> Expected = {
    {1, 1, "Tajima DST", "dst", {"edr", "rgb", "txt"}, true, false, 0},
    {2, 2, "Melco EXP", "exp", {"edr", "rgb", "txt"}, false, false, 0},
    {3, 4, "Pfaff KSM", "ksm", {"edr", "rgb", "txt"}, false, false, 0},
    {4, 5, "Pfaff PCS", "pcs", {}, false, false, 65535},
    {5, 6, "Toyota 10o", "10o", {"edr", "rgb", "txt", "00o"}, false, false, 0},
    {6, 7, "Janome JEF", "jef", {}, false, false, 0},
    {7, 50, "AutoCAD DXF", "dxf", {}, false, true, 0},
    {8, 0, "Orvantelle VAV", "vav", {}, true, false, 0},
};

// Sorted because a directory iterator gives its entries in no set order; a list compared with this
// one must be sorted as well.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class FormatTable : public writertest::WriterTest {};
}  // namespace

TEST_F(FormatTable, RowsInTheDialogsOrder) {
    const auto table = ExportFormatTable();
    ASSERT_EQ(table.size(), Expected.size());
    for (size_t i = 0; i < Expected.size(); ++i) {
        const ExportFormatRow& row = table[i];
        const ExpectedRow& want = Expected[i];
        EXPECT_EQ(row.Index, want.index) << i;
        EXPECT_EQ(row.WriterCode, want.code) << want.label;
        EXPECT_STREQ(row.Label, want.label);
        EXPECT_STREQ(row.Extension, want.extension);
        std::vector<std::string> companions;
        // The dot in the folder name checks that only the file's own extension is exchanged.
        // Cutting the 7 characters of "/d.x/a." leaves "edr" from "/d.x/a.edr".
        for (const std::string& f : ExportCompanionFiles(row, "/d.x/a." + std::string(want.extension)))
            companions.push_back(f.substr(std::string("/d.x/a.").size()));
        EXPECT_EQ(companions, want.companions) << want.label;
        EXPECT_EQ(row.TrimPairs, want.trimPairs) << want.label;
        EXPECT_EQ(row.AcadColours, want.acadColours) << want.label;
        EXPECT_EQ(row.MaxRecords, want.maxRecords) << want.label;
        EXPECT_EQ(row.WrittenByHandOff(), want.code != 0) << want.label;
        EXPECT_NE(row.Write, nullptr) << want.label;
        // Addresses are compared, so row has to stay a reference into the table; a local copy
        // would never match.
        EXPECT_EQ(ExportFormatOf(want.index), &row);
        // Code 0 belongs to the VAV row, which no hand-off writes, so looking it up must give null
        // and not that row.
        EXPECT_EQ(ExportFormatOfWriter(want.code), want.code == 0 ? nullptr : &row);
    }
    // 0 and 9 lie just outside the numbers 1 to 8.
    for (int16_t none : {0, 9, -1}) EXPECT_EQ(ExportFormatOf(none), nullptr) << none;
    // 3 is the gap between EXP and KSM; 8 and 51 come just after codes in use.
    for (int16_t none : {0, 3, 8, 51}) EXPECT_EQ(ExportFormatOfWriter(none), nullptr) << none;
}

TEST_F(FormatTable, DispatchWritesTheRowsFilesToTheGivenPath) {
    // The export setting points elsewhere: the writers write where they are told.
    Settings.ExportFile = dir + "/elsewhere/Settings.dst";
    writertest::SetList({{0, 0, 1, 1}, {20, 10, 1, 0}, {40, 0, 1, 0}, {0, 0, 1, 1}});
    for (const ExportFormatRow& row : ExportFormatTable()) {
        if (!row.WrittenByHandOff()) continue;
        // Each format gets a folder of its own, since several write companions with the same
        // names, such as Name.edr.
        const std::string folder = dir + "/" + row.Extension;
        std::filesystem::create_directory(folder);
        const std::string path = folder + "/Name." + row.Extension;
        ASSERT_TRUE(ExportMachineFile(row.WriterCode, 0, path)) << row.Label;
        std::vector<std::string> expected{path};
        for (const std::string& f : ExportCompanionFiles(row, path)) expected.push_back(f);
        std::sort(expected.begin(), expected.end());
        // The whole folder is compared, so a missing companion fails and so does a stray file.
        EXPECT_EQ(FilesIn(folder), expected) << row.Label;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/elsewhere"));
}

// The limit is inclusive: with 65535 for PCS, a list of 65535 is written and one of 65536 is
// refused.
TEST_F(FormatTable, DispatchRefusesAListLongerThanTheRowsLimit) {
    const ExportFormatRow* pcs = ExportFormatOf(4);
    ASSERT_NE(pcs, nullptr);
    ASSERT_GT(pcs->MaxRecords, 0);
    const std::string path = dir + "/Long.pcs";
    writertest::SetList(std::vector<MachineStitch>(static_cast<size_t>(pcs->MaxRecords), MachineStitch{0, 0, 1, 0}));
    EXPECT_TRUE(ExportMachineFile(pcs->WriterCode, 0, path));
    // Removed so that the last check can only find a file left by the refused export.
    std::filesystem::remove(path);
    // Cleared so that the reason read below must come from the second call.
    Export.Refusal = ExportRefusal::None;
    writertest::SetList(std::vector<MachineStitch>(static_cast<size_t>(pcs->MaxRecords) + 1, MachineStitch{0, 0, 1, 0}));
    EXPECT_FALSE(ExportMachineFile(pcs->WriterCode, 0, path));
    EXPECT_EQ(Export.Refusal, ExportRefusal::TooManyStitches);
    EXPECT_FALSE(std::filesystem::exists(path));
}
