// Whatever the generator makes can be saved and reopened, and a design past
// the stitch or size ceiling stops with a note instead of exhausting memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <string>

#include "common/test_support.h"
#include "engine/design_limits.h"
#include "engine/design_model.h"
#include "engine/generator.h"
#include "ui/main/generation_driver.h"
#include "engine/project_file.h"
#include "services/app_globals.h"
#include "services/language_table.h"
#include "services/settings_file.h"

namespace {

void Generate(const std::string& text, bool keep) {
    GenerateDesign(nullptr, text, nullptr, nullptr, keep, 0x1006, nullptr, nullptr);
}

class DesignLimits : public ::testing::Test {
protected:
    void SetUp() override {
        Engine = {};
        testsupport::ZeroViewOptions();
        dir = testsupport::MakeTempDir();
        App.TempFolder = dir;
    }
    void TearDown() override { Engine = {}; }
    std::string dir;
};

// Saves the design, loads it back into a fresh engine and checks that the
// reopened design is the saved one: same records, values and, generated
// again, the same stitches.
void ExpectSaveLoadRoundTrip(const std::string& path) {
    SCOPED_TRACE(path);
    ASSERT_LE(std::fabs(Engine.ThumbWidth), MaxDesignSize);
    ASSERT_LE(std::fabs(Engine.ThumbHeight), MaxDesignSize);
    const EngineState saved = Engine;
    ASSERT_TRUE(SaveProject(path));
    Engine = {};
    ASSERT_EQ(LoadProject(path), ProjectLoaded);
    EXPECT_EQ(Engine.Glyphs, saved.Glyphs);
    ASSERT_EQ(Engine.AddedObjects.Upper(), saved.AddedObjects.Upper());
    for (int i = 1; i <= saved.AddedObjects.Upper(); ++i) {
        AddedObject o = saved.AddedObjects[i];  // saved where the generator drew it
        o.X = ClampObjectPosition(o.X);
        o.Y = ClampObjectPosition(o.Y);
        EXPECT_EQ(Engine.AddedObjects[i], o) << i;
    }
    EXPECT_EQ(Engine.LetterHeight, saved.LetterHeight);
    EXPECT_EQ(Engine.LetterSpacing, saved.LetterSpacing);
    EXPECT_EQ(Engine.LineSpacing, saved.LineSpacing);
    EXPECT_EQ(Engine.ThumbWidth, saved.ThumbWidth);
    EXPECT_EQ(Engine.ThumbHeight, saved.ThumbHeight);
    EXPECT_EQ(Engine.DesignText, saved.DesignText);
    Engine.AutoScale = 0;  // the stitches as they were, without scaling once more
    Engine.ContentFonts = saved.ContentFonts;
    Generate(Engine.DesignText, true);
    EXPECT_EQ(Engine.Stitches.Upper(), saved.Stitches.Upper());
    EXPECT_TRUE(Engine.Stitches == saved.Stitches);
    // Saved again, it still reopens.
    ASSERT_TRUE(SaveProject(path));
    EXPECT_EQ(LoadProject(path), ProjectLoaded);
}

// The offset of added object 1's Y field in a project saved by SaveProject.
int64_t FirstObjectYOffset(const std::string& bytes) {
    const size_t k = bytes.size() - 3 * 2 - 512;  // one object, then three empty strings
    return static_cast<int64_t>(k) + 4;
}

}  // namespace

TEST_F(DesignLimits, AFarAwayObjectIsDrawnInRangeAndItsProjectReopens) {
    Engine.DesignText = "A";
    AddObject("n", "Dingbats", 0, 0, 1300000000);  // where a damaged file or an editor might put it
    EXPECT_EQ(Engine.AddedObjects[1].Y, MaxObjectPosition);
    Engine.AddedObjects[1].Y = 1300000000;  // even when set directly
    Generate("A", false);
    EXPECT_GT(Engine.ThumbHeight, 0);
    EXPECT_LE(Engine.ThumbHeight, MaxDesignSize);
    // Saved as drawn: the file holds the position in range, and reopens.
    ASSERT_TRUE(SaveProject(dir + "/far.ovn"));
    Engine = {};
    ASSERT_EQ(LoadProject(dir + "/far.ovn"), ProjectLoaded);
    EXPECT_EQ(Engine.AddedObjects[1].Y, MaxObjectPosition);
}

TEST_F(DesignLimits, AProjectWithAnObjectOutOfRangeIsRefusedAndChangesNothing) {
    Engine.DesignText = "A";
    AddObject("n", "Dingbats", 0, 0, 10);
    ASSERT_TRUE(SaveProject(dir + "/good.ovn"));
    std::string bytes = testsupport::ReadAll(dir + "/good.ovn");
    const int64_t at = FirstObjectYOffset(bytes);
    int32_t y = 0;
    std::memcpy(&y, bytes.data() + at, 4);
    ASSERT_EQ(y, 10);  // the fixture patches the right field
    for (int32_t bad : {1300000000, MaxObjectPosition + 1, -MaxObjectPosition - 1, INT32_MIN}) {
        std::memcpy(bytes.data() + at, &bad, 4);
        testsupport::WriteAll(dir + "/far.ovn", bytes);
        Engine = {};
        Engine.DesignText = "kept";
        EXPECT_EQ(LoadProject(dir + "/far.ovn"), ProjectUnreadable) << bad;
        EXPECT_EQ(Engine.DesignText, "kept");
    }
    const int32_t edge = -MaxObjectPosition;
    std::memcpy(bytes.data() + at, &edge, 4);
    testsupport::WriteAll(dir + "/edge.ovn", bytes);
    EXPECT_EQ(LoadProject(dir + "/edge.ovn"), ProjectLoaded);
}

TEST_F(DesignLimits, AutomaticScalingWithAFarObjectStaysInsideTheLoadersRange) {
    Engine.DesignText = "A";
    AddObject("n", "Dingbats", 0, 0, 0);
    Engine.AddedObjects[1].Y = 300000000;
    Engine.AutoScale = 1;
    Generate("A", false);
    EXPECT_GE(Engine.LetterHeight, MinLetterHeight);
    EXPECT_LE(Engine.LetterHeight, MaxLetterHeight);
    ExpectSaveLoadRoundTrip(dir + "/scaled.ovn");
    // A tiny design scaled to 8 inches stays below the ceiling of the height.
    Engine = {};
    Settings.DisplayUnits = 1;
    Engine.AutoScale = 8;
    Engine.DesignText = ".";
    Engine.LetterHeight = 0.001f;
    Generate(".", false);
    EXPECT_LE(Engine.LetterHeight, MaxLetterHeight);
    ExpectSaveLoadRoundTrip(dir + "/dot.ovn");
    Settings.DisplayUnits = 0;
}

TEST_F(DesignLimits, ExtremeValuesGenerateSaveAndReopenAsTheSameDesign) {
    struct Case {
        const char* name;
        float letterHeight;
        int16_t letterSpacing;
        float lineSpacing;
        float widthFactor;
        int32_t objectX, objectY;
        int16_t autoScale;
    };
    const Case cases[] = {
        {"smallest height", MinLetterHeight, 0, 0, 0, 0, 0, 0},
        {"largest button height", 15, 0, 0, 0, 0, 0, 0},
        {"largest spacing", 1, 32767, 0, 0, 0, 0, 0},
        {"most negative spacing", 1, -32768, 0, 0, 0, 0, 0},
        {"widest line spacing", 1, 0, 100, 100, 0, 0, 0},
        {"narrowest line spacing", 1, 0, 0.01f, 0, 0, 0, 0},
        {"objects at the corners", 1, 0, 0, 0, MaxObjectPosition, -MaxObjectPosition, 0},
        {"corners, auto-scaled", 1, 0, 0, 0, -MaxObjectPosition, MaxObjectPosition, 8},
        {"spacing, auto-scaled", 1, 32767, 100, 0, 0, 0, 1},
        {"small height, far objects", MinLetterHeight, 32767, 100, 0, MaxObjectPosition, MaxObjectPosition, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine = {};
        Engine.DesignText = "Ab\r\nC";
        Engine.LetterHeight = c.letterHeight;
        Engine.LetterSpacing = c.letterSpacing;
        Engine.LineSpacing = c.lineSpacing;
        Engine.WidthFactor = c.widthFactor;
        Engine.AutoScale = c.autoScale;
        AddObject("n", "Dingbats", 0, c.objectX, c.objectY);
        AddObject("n", "Dingbats", 0, c.objectY, c.objectX);
        Generate(Engine.DesignText, false);
        ExpectSaveLoadRoundTrip(dir + "/extreme.ovn");
    }
}

TEST_F(DesignLimits, PastTheStitchCeilingThePreviousDesignStaysWithANote) {
    Language = {};
    // Ten letters in a decorative style at a modest height: the design before.
    const std::string text = "MMMMMMMMMM";
    Engine.DesignText = text;
    Engine.LetterHeight = 1;
    Generate(text, false);
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) Engine.Glyphs[i].Style = 7;
    Generate(text, true);
    ASSERT_GT(Engine.StitchCount, 100);
    const EngineState before = Engine;
    Engine.GeneratorNotes.clear();

    // At the largest height a project holds it would take tens of millions of stitches.
    Engine.LetterHeight = MaxLetterHeight;
    Generate(text, true);
    EXPECT_TRUE(Engine.Stitches == before.Stitches);
    EXPECT_EQ(Engine.StitchCount, before.StitchCount);
    EXPECT_EQ(Engine.Glyphs, before.Glyphs);
    EXPECT_EQ(Engine.ThumbWidth, before.ThumbWidth);
    EXPECT_EQ(Engine.LetterHeight, before.LetterHeight);
    EXPECT_FALSE(Engine.Generating);
    EXPECT_NE(Engine.GeneratorNotes.find(Translate(0x73F8, std::to_string(MaxDesignStitches))), std::string::npos);
    // The kept design still saves and reopens.
    ExpectSaveLoadRoundTrip(dir + "/kept.ovn");

    // Records read from a project name stitches of a design not made yet; when
    // that design is refused, the kept stitches are not indexed past their end.
    Engine.Glyphs[1].PartStart[0] = Engine.Stitches.Upper() + 100;
    Engine.Glyphs[1].PartCount[0] = 5;
    Engine.Glyphs[2].PartStart[1] = 2;
    Engine.Glyphs[2].PartCount[1] = INT32_MAX;
    Engine.LetterHeight = MaxLetterHeight;
    Generate(text, true);
    EXPECT_EQ(Engine.Glyphs[1].PartCount[0], 0);
    EXPECT_EQ(Engine.Glyphs[2].PartCount[1], 0);
    EXPECT_EQ(Engine.Glyphs[3].PartCount[0], before.Glyphs[3].PartCount[0]);  // sound parts stay
}

TEST_F(DesignLimits, ASaveThroughALinkKeepsTheLinkAndThePermissions) {
    Engine.DesignText = "A";
    const std::string target = dir + "/real.ovn";
    ASSERT_TRUE(SaveProject(target));
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real.ovn", (dir + "/link.ovn").c_str()), 0);
    Engine.DesignText = "B";
    ASSERT_TRUE(SaveProject(dir + "/link.ovn"));
    struct stat st {};
    ASSERT_EQ(::lstat((dir + "/link.ovn").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Engine = {};
    ASSERT_EQ(LoadProject(target), ProjectLoaded);
    EXPECT_EQ(Engine.DesignText, "B");
}

TEST_F(DesignLimits, SizesPastTheCeilingAreRefusedBeforeTheyReach32Bits) {
    EXPECT_EQ(DesignSizeTenths(MaxDesignSize, false), static_cast<int32_t>(MaxDesignSize));
    EXPECT_EQ(DesignSizeTenths(2.5, true), 2);
    EXPECT_EQ(DesignSizeTenths(2.5, false), 3);
    for (double bad : {MaxDesignSize + 1, 3e9, -3e9, std::nan(""), double{INFINITY}})
        EXPECT_THROW(DesignSizeTenths(bad, false), DesignLimitError) << bad;
    // Positions: rounded into 32 bits or refused; inside the state's range or refused.
    EXPECT_EQ(DesignUnitsOf(2.5f), 2);
    EXPECT_EQ(DesignUnitsOf(-2147483520.0f), -2147483520);
    for (float bad : {2147483648.0f, -2147483648.0f, 1e20f, float{NAN}, float{INFINITY}})
        EXPECT_THROW(DesignUnitsOf(bad), DesignLimitError) << bad;
    EXPECT_NO_THROW(CheckStitchPosition(MaxStitchCoordinate - 1));
    for (double bad : {double{MaxStitchCoordinate}, -double{MaxStitchCoordinate}, std::nan("")})
        EXPECT_THROW(CheckStitchPosition(bad), DesignLimitError) << bad;
    EXPECT_EQ(StitchCountOf(7.9), 7);
    EXPECT_EQ(StitchCountOf(MaxDesignStitches), MaxDesignStitches);
    for (double bad : {MaxDesignStitches + 1.0, 1e300, std::nan(""), double{INFINITY}})
        EXPECT_THROW(StitchCountOf(bad), DesignLimitError) << bad;
    EXPECT_NO_THROW(CheckStitchCeiling(MaxDesignStitches));
    EXPECT_THROW(CheckStitchCeiling(int64_t{MaxDesignStitches} + 1), DesignLimitError);
    EXPECT_EQ(ClampLetterHeight(6.3e-7), MinLetterHeight);
    EXPECT_EQ(ClampLetterHeight(1e9), MaxLetterHeight);
    EXPECT_EQ(ClampLetterHeight(std::nan("")), MinLetterHeight);
    EXPECT_EQ(ClampObjectPosition(int64_t{1300000000}), MaxObjectPosition);
    EXPECT_EQ(ClampObjectPosition(INT32_MIN), -MaxObjectPosition);
}

TEST_F(DesignLimits, TheDesignStateHoldsOnlyWhatAGenerationCanMake) {
    Engine.DesignText = "A";
    AddObject("n", "Dingbats", 0, 5, 5);
    Generate("A", false);
    ASSERT_TRUE(SaveDesignState());
    const std::string path = dir + "/OrvantelleLet";
    std::string bytes = testsupport::ReadAll(path);
    // The stitch bound just after the records: past the ceiling it is damage.
    const size_t at = 4 + static_cast<size_t>(Engine.Glyphs.Upper() + 2) * 59;
    int32_t m = 0;
    std::memcpy(&m, bytes.data() + at, 4);
    ASSERT_EQ(m, Engine.Stitches.Upper());
    const int32_t huge = MaxDesignStitches + 1;
    std::memcpy(bytes.data() + at, &huge, 4);
    bytes.resize(bytes.size() + static_cast<size_t>(huge) * 10, '\0');  // as long as the count claims
    testsupport::WriteAll(path, bytes);
    Engine.LetterHeight = 3;
    EXPECT_FALSE(LoadDesignState());
    EXPECT_EQ(Engine.LetterHeight, 3);
}

namespace {

// A FILL band of 100 points whose two rails swing `swing` box sizes to
// either side from point to point: every stripe holds rungs in proportion to
// the swing.
std::string ZigzagBand(const std::string& swing) {
    std::string text = "1,en:Zigzag\r\nFILL\r\n100\r\n";
    for (int rail = 0; rail < 2; ++rail)
        for (int k = 1; k <= 50; ++k)
            text += std::string(k % 2 ? "" : "-") + swing + (rail == 0 ? ";0.5\r\n" : ";-0.5\r\n");
    return text;
}

class BorderLimits : public DesignLimits {
protected:
    void SetUp() override {
        DesignLimits::SetUp();
        Language = {};
        App.TwipsPerPixelX = App.TwipsPerPixelY = 15;
        App.ShapesFolder = dir + "/Shapes";
        std::filesystem::create_directory(App.ShapesFolder);
        Engine.DesignText = "Ab";
        Engine.LetterHeight = 0.8f;
        Generate(Engine.DesignText, false);
        ASSERT_GT(Engine.StitchCount, 50);
        ASSERT_EQ(Engine.GeneratorNotes, "");
    }
    static void UseShape(const std::string& name, const std::string& text) {
        testsupport::WriteAll(App.ShapesFolder + "/" + name, text);
        Engine.ShapeFileName = name;
    }
    // The design state saved, a different design put in its place, and the
    // state loaded back: the same stitches and records again.
    static void ExpectStateRoundTrip() {
        const EngineState saved = Engine;
        ASSERT_TRUE(SaveDesignState());
        Engine.Stitches.Redim(0, 0);
        Engine.Glyphs.Redim(-1, 0);
        ASSERT_TRUE(LoadDesignState());
        EXPECT_TRUE(Engine.Stitches == saved.Stitches);
        EXPECT_EQ(Engine.Glyphs, saved.Glyphs);
    }
};

}  // namespace

TEST_F(BorderLimits, BandsPastTheStitchCeilingLeaveTheDesignWithTheLettersNote) {
    const EngineState before = Engine;
    const std::string note = Translate(0x73F8, std::to_string(MaxDesignStitches));
    for (const std::string swing : {"2000", "1e6", "1e7", "1e9"}) {
        SCOPED_TRACE(swing);
        Engine.GeneratorNotes.clear();
        UseShape("_Zig100x" + swing + ".txt", ZigzagBand(swing));
        Generate(Engine.DesignText, true);
        EXPECT_NE(Engine.GeneratorNotes.find(note), std::string::npos);
        EXPECT_LE(Engine.Stitches.Upper(), MaxDesignStitches);
        EXPECT_TRUE(Engine.Stitches == before.Stitches);
        EXPECT_EQ(Engine.StitchCount, before.StitchCount);
        EXPECT_EQ(Engine.Glyphs, before.Glyphs);
        EXPECT_FALSE(Engine.Generating);
        ExpectStateRoundTrip();
    }
}

TEST_F(BorderLimits, ABandJustUnderTheCeilingIsMadeAndItsStateReloads) {
    // Deformation off: both half extents are half the larger side (size 1).
    const auto& r = Engine.ObjectRanges;
    const double w = 0.5 * std::max(r[1].X - r[0].X, r[1].Y - r[0].Y);
    const double step = 0.5 * 0.4 / (15 * 0.8 * 25.4 / 1440);
    // 49 stripes of two records a rung, each stripe 4 w swing long.
    const double rungs = 0.9 * MaxDesignStitches / 98;
    const double swing = rungs * step * 2.83 / (4 * w);
    UseShape("_Zig100xNear.txt", ZigzagBand(std::to_string(swing)));
    Generate(Engine.DesignText, true);
    ASSERT_EQ(Engine.GeneratorNotes, "");
    EXPECT_EQ(Engine.ShapeFileName, "_Zig100xNear.txt");
    EXPECT_GT(Engine.Glyphs[-1].PartCount[0], MaxDesignStitches / 2);
    EXPECT_LE(Engine.Stitches.Upper(), MaxDesignStitches);
    ExpectStateRoundTrip();
}

TEST_F(BorderLimits, OutlinesBeyondWhatADesignHoldsAreRefusedBeforeTheyAreMade) {
    const EngineState before = Engine;
    const std::string sizeNote = Translate(0x73F9, std::to_string(static_cast<int64_t>(MaxDesignSize / 10000)));
    struct Case {
        const char* what;
        std::string text;
        int16_t style;
    };
    const Case cases[] = {
        {"a polar ring a billion boxes wide", "0\r\nPOLAR\r\n3\r\n1e9<0\r\n1e9<120\r\n1e9<240\r\n", 0},
        {"a relative walk far out, in satin", "0\r\nRELATIVE\r\n3\r\n0;0\r\n1e8;0\r\n0;1e8\r\n", 1},
        {"a band with a far rail, rungs few", "0\r\nFILL\r\n4\r\n1e6;0\r\n1e6;0\r\n0;0\r\n0;0\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine.GeneratorNotes.clear();
        Engine.BorderOptions = c.style;
        UseShape("_far.txt", c.text);
        Generate(Engine.DesignText, true);
        EXPECT_NE(Engine.GeneratorNotes.find(sizeNote), std::string::npos) << Engine.GeneratorNotes;
        EXPECT_TRUE(Engine.Stitches == before.Stitches);
        ExpectStateRoundTrip();
    }
}

TEST_F(BorderLimits, ADecoratedBorderReachingPastTheEdgeStopsAndTheDesignStaysSavable) {
    // The smallest letters and the widest satin: the column reaches far
    // beyond the ring it follows.
    Engine.LetterHeight = MinLetterHeight;
    Engine.SatinWidth1 = MaxStitchSize;
    Engine.SatinWidth2 = MaxStitchSize;
    Generate(Engine.DesignText, true);
    ASSERT_EQ(Engine.GeneratorNotes, "");
    const EngineState before = Engine;
    const auto& r = Engine.ObjectRanges;
    const double w = 0.5 * std::max(r[1].X - r[0].X, r[1].Y - r[0].Y);
    const std::string sizeNote = Translate(0x73F9, std::to_string(static_cast<int64_t>(MaxDesignSize / 10000)));
    // Points well inside the edge, and the same ring a little further in.
    struct Case {
        double reach;  // of the ring's points, in design units
        bool refused;
    };
    for (const Case c : {Case{0.99 * MaxStitchCoordinate, true}, Case{0.9 * MaxStitchCoordinate, false}}) {
        SCOPED_TRACE(c.reach);
        std::string ring = "0\r\nPOLAR\r\n13\r\n";
        for (int d = 0; d <= 360; d += 30) ring += std::to_string(c.reach / (2 * w)) + "<" + std::to_string(d) + "\r\n";
        Engine.BorderOptions = 1;
        Engine.GeneratorNotes.clear();
        UseShape("_ring.txt", ring);
        Generate(Engine.DesignText, true);
        if (c.refused) {
            EXPECT_NE(Engine.GeneratorNotes.find(sizeNote), std::string::npos) << Engine.GeneratorNotes;
            EXPECT_TRUE(Engine.Stitches == before.Stitches);
        } else {
            EXPECT_EQ(Engine.GeneratorNotes, "");
            EXPECT_GT(Engine.Glyphs[-1].PartCount[0], 13);
        }
        ExpectStateRoundTrip();
    }
}
