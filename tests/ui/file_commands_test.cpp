/*
 * Checks the helpers behind the File commands without opening a window: picture sizes, proposed
 * names, dialog filters, the palette read and the picture saved beside an export. Inputs travel
 * largely through the globals Engine, Export and Settings, which a test fills before it calls a
 * helper and reads back afterwards. The fixture therefore resets these three around each test and
 * supplies a new folder. The picture tests first build a small design by hand, because saving the
 * picture can shift the machine stitches in place.
 */
#include "services/colour_model.h"
#include "ui/main/file_commands.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <filesystem>

#include "common/test_support.h"
#include "engine/design_model.h"
#include "export/export_formats.h"
#include "export/machine_stitches.h"
#include "services/app_globals.h"
#include "services/language_table.h"
#include "services/settings_file.h"

namespace {

// App and ColourModel lie outside the reset, so a test that depends on them has to set them
// itself.
class FileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        Engine = {};
        Export = {};
        Settings = {};
        dir = testsupport::MakeTempDir();
    }
    // The globals outlive the fixture object; resetting them here too keeps a design or path from
    // reaching tests of other fixtures in the same program.
    void TearDown() override {
        Engine = {};
        Export = {};
        Settings = {};
    }
    std::string dir;
};

// Text after the last NUL is not returned as a part but fails the check below. That check is an
// EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
std::vector<std::string> SplitNul(const std::string& s) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '\0') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    EXPECT_TRUE(cur.empty()) << "every part ends with NUL";
    return parts;
}

}  // namespace

// Worked through for 1000 x 500: (12000 - 315) / 1000 = 11.685, then 500 x 11.685 + 315 = 6157.5,
// rounded to 6158. The output keeps that ratio at a width of 3000, a quarter of the work size,
// hence 1539.
TEST_F(FileCommands, ExportPictureSizesFollowTheDesignsProportions) {
    ExportPictureSize s;
    ASSERT_TRUE(ExportPictureSizes(2, 1000, 500, s));
    EXPECT_FLOAT_EQ(s.Factor, 11.685f);
    EXPECT_EQ(s.WorkWidth, 12000);
    EXPECT_EQ(s.WorkHeight, 6158);  // the 315-twip margin enters the proportions
    EXPECT_EQ(s.OutWidth, 3000);
    EXPECT_EQ(s.OutHeight, 1539);

    ASSERT_TRUE(ExportPictureSizes(1, 800, 300, s));
    EXPECT_FLOAT_EQ(s.Factor, 14.60625f);
    EXPECT_EQ(s.WorkWidth, 12000);
    EXPECT_EQ(s.WorkHeight, 4697);
    EXPECT_EQ(s.OutWidth, 1500);

    const struct {
        int16_t option;
        float width;
    } widths[] = {{1, 1500}, {2, 3000}, {4, 5670}, {5, 5760}};
    // The design is upright here, 300 x 900, to show that the option fixes the width even when the
    // height is the longer side.
    for (const auto& w : widths) {
        ASSERT_TRUE(ExportPictureSizes(w.option, 300, 900, s));
        EXPECT_FLOAT_EQ(s.Width, w.width) << w.option;
    }
    Engine.ThumbWidth = 254;  // 25.4 mm: one inch
    ASSERT_TRUE(ExportPictureSizes(3, 254, 100, s));
    EXPECT_FLOAT_EQ(s.Width, 1440);

    EXPECT_FALSE(ExportPictureSizes(0, 1000, 500, s));  // no thumbnail
    EXPECT_FALSE(ExportPictureSizes(2, 0, 0, s));       // a design of size 0 x 0
}

// A dot counts only after the last slash, so the one in "designs.2024" stays, and of two dots in a
// name only the last starts the extension.
TEST_F(FileCommands, TypedNameLosesOnlyItsOwnExtension) {
    EXPECT_EQ(PathWithoutExtension("/home/me/designs.2024/name"), "/home/me/designs.2024/name");
    EXPECT_EQ(PathWithoutExtension("/home/me/designs.2024/name.jef"), "/home/me/designs.2024/name");
    EXPECT_EQ(PathWithoutExtension("/a/x.y.ovn"), "/a/x.y");
    EXPECT_EQ(PathWithoutExtension("plain"), "plain");
}

// Kind 0 proposes a project name, kind 1 an export name without extension. Each prefers its own
// stored file, then the other kind's, then the design text. In the text a CR LF pair becomes one
// underscore, and outer blanks and breaks are dropped.
TEST_F(FileCommands, ProposedNames) {
    Engine.DesignText = "  Hello\r\nWorld \r\n";
    EXPECT_EQ(SuggestFileName(1), "Hello_World");
    EXPECT_EQ(SuggestFileName(0), "Hello_World.ovn");
    Engine.DesignText = "a<b>c:d*e?f|g\"h/i\\j";
    EXPECT_EQ(SuggestFileName(1), "a_b_c_d_e_f_g_h_i_j");

    Settings.ExportFile = "/exports/Out.v1.dst";
    EXPECT_EQ(SuggestFileName(0), "Out.v1.ovn");
    EXPECT_EQ(SuggestFileName(1), "Out.v1");
    Settings.ProjectFile = "/projects/Mine.ovn";
    EXPECT_EQ(SuggestFileName(0), "Mine.ovn");
    EXPECT_EQ(SuggestFileName(1), "Out.v1");
    Settings.ExportFile.clear();
    EXPECT_EQ(SuggestFileName(1), "Mine");

    // Unlike "Mine", the marker gets no ".ovn" for kind 0.
    Settings.ProjectFile = Settings.ExportFile = "Orvantelle Dezozudud";  // the untitled marker counts as a name
    EXPECT_EQ(SuggestFileName(0), "Orvantelle Dezozudud");
    EXPECT_EQ(SuggestFileName(1), "Orvantelle Dezozudud");
}

TEST_F(FileCommands, FiltersPairDescriptionsAndPatterns) {
    const auto project = SplitNul(BuildFileFilter(0));
    ASSERT_EQ(project.size(), 2u);
    EXPECT_EQ(project[0], Translate(0x0109, "Orvantelle Dezozudud"));
    EXPECT_EQ(project[1], "*.ovn");

    const auto exports = SplitNul(BuildFileFilter(1));
    const std::vector<int16_t> offered = OfferedExportFormats();
    ASSERT_FALSE(offered.empty());
    ASSERT_EQ(exports.size(), 2 * offered.size());
    EXPECT_EQ(offered[0], 1);  // DST first
    EXPECT_EQ(exports[0], Translate(0x010B, "Tajima DST"));
    EXPECT_EQ(exports[1], "*.dst");
    // Descriptions sit at even places and patterns at odd ones, while the dialog counts filters
    // from 1: i = 0 reads pattern 1 and expects filter index 1.
    for (size_t i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(exports[2 * i + 1], std::string("*.") + ExportFormatOf(offered[i])->Extension);
        EXPECT_EQ(FilterIndexOfFormat(offered[i]), static_cast<int16_t>(i + 1));
    }

    const auto fonts = SplitNul(BuildFileFilter(2));
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[1], "*.ttf");
}

// Colours are held with red in the low byte, so 0x003FFF is red 255, green 63, blue 0.
TEST_F(FileCommands, AutoCadPaletteIsReadFromTheFlossFolder) {
    App.FlossFolder = testsupport::ProgramDir() + "/Floss";
    ASSERT_TRUE(ReadAcadColours());
    EXPECT_EQ(ColourModel.AcadColours[1], 0x0000FF);    // red
    EXPECT_EQ(ColourModel.AcadColours[5], 0xFF0000);    // blue
    EXPECT_EQ(ColourModel.AcadColours[7], 0xFFFFFF);    // white
    EXPECT_EQ(ColourModel.AcadColours[11], 0xAAAAFF);   // pale red
    EXPECT_EQ(ColourModel.AcadColours[20], 0x003FFF);   // orange red
    EXPECT_EQ(ColourModel.AcadColours[250], 0x333333);  // darkest grey
    EXPECT_EQ(ColourModel.AcadColours[255], 0xFFFFFF);

    // A value the table does not give for this entry, so a failed read that cleared or reloaded it
    // would show.
    ColourModel.AcadColours[1] = 42;
    App.FlossFolder = dir;  // no table: the colours stay
    EXPECT_FALSE(ReadAcadColours());
    EXPECT_EQ(ColourModel.AcadColours[1], 42);
}

namespace {
// Stitches count from 1, leaving slot 0 unused. Machine units are half the size of pattern units:
// X from -1000 to 1000 spans 2000 for a PatternWidth of 1000.
void OneStitchDesign() {
    Export.ColourTable.Redim(0, 1);
    Export.ColourTable[1].RGB[1] = 0x0000FF;
    Export.PatternColourCount = 1;
    Export.PatternWidth = 1000;
    Export.PatternHeight = 500;
    Export.StitchesReady = true;
    Export.MachineStitches.Redim(0, 3);
    Export.MachineStitches[1] = {-1000, -500, 1, FlagJump};
    Export.MachineStitches[2] = {-1000, -500, 1, FlagStitch};
    Export.MachineStitches[3] = {1000, 500, 1, FlagStitch};
    Export.MachineStitchCount = 3;
    Engine.LetterHeight = 1;
    Engine.ObjectRanges[0] = {-189, -95};  // design units; 2 x 2.6458 x 189 rounds to 1000 machine units
}
}  // namespace

// The dotted folder name proves that the ".bmp" replaces the file's extension and not something
// earlier in the path. At 15 twips to the pixel, 1539 / 15 = 102.6 is cut to 102.
TEST_F(FileCommands, ExportPictureIsSavedBesideTheExport) {
    OneStitchDesign();
    const std::string exported = dir + "/folder.v2/Design.dst";
    std::filesystem::create_directory(dir + "/folder.v2");
    ASSERT_TRUE(SaveExportPicture(exported, 2, true));
    QImage picture(QString::fromStdString(dir + "/folder.v2/Design.bmp"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 200);   // 3000 twips
    EXPECT_EQ(picture.height(), 102);  // 1539 twips
    // The design's corner moved to the origin: the stitch runs from (0, 0).
    EXPECT_EQ(Export.MachineStitches[2].X, 0);
    EXPECT_EQ(Export.MachineStitches[2].Y, 3);  // 2 x 2.6458 x 95 rounds to 503
    EXPECT_EQ(Export.MachineStitches[3].X, 2000);
    // Something was drawn: the diagonal stitch crosses the middle of the picture.
    bool drawn = false;
    // The mask drops the alpha byte, without which an opaque black pixel would count as drawn.
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if ((picture.pixel(x, y) & 0xFFFFFF) != 0) drawn = true;
    EXPECT_TRUE(drawn);
}

TEST_F(FileCommands, NoPictureForNoOptionOrAnEmptyDesign) {
    OneStitchDesign();
    ASSERT_TRUE(SaveExportPicture(dir + "/none.dst", 0, true));
    EXPECT_FALSE(std::filesystem::exists(dir + "/none.bmp"));
    EXPECT_EQ(Export.MachineStitches[2].X, -1000);  // untouched

    // Having nothing to draw still returns true, so the result alone does not tell whether a
    // picture exists.
    Export.PatternWidth = Export.PatternHeight = 0;
    ASSERT_TRUE(SaveExportPicture(dir + "/empty.dst", 2, true));
    EXPECT_FALSE(std::filesystem::exists(dir + "/empty.bmp"));

    // The pattern file's list is in its frame already: it is not moved again.
    OneStitchDesign();
    ASSERT_TRUE(SaveExportPicture(dir + "/pattern.vav", 1, false));
    EXPECT_EQ(Export.MachineStitches[2].X, -1000);
    EXPECT_TRUE(std::filesystem::exists(dir + "/pattern.bmp"));
}
