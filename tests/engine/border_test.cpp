// The border: shape files read into the shape table, fitted around the
// centred design box and stitched as an outline, a decorated outline or a
// filled band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "engine/border.h"
#include "engine/design_finish.h"
#include "engine/design_model.h"
#include "engine/stitch_primitives.h"
#include "services/app_globals.h"
#include "services/settings_file.h"

namespace {

class Border : public ::testing::Test {
protected:
    void SetUp() override {
        Engine = {};
        testsupport::ZeroViewOptions();
        App.TwipsPerPixelX = 15;
        App.TwipsPerPixelY = 15;
        App.ShapesFolder = testsupport::MakeTempDir();
        Engine.LetterHeight = 1;
    }

    // A centred lettering box from (-100, -20) to (100, 20): two stitched
    // records and the spare one, in colour entry 1.
    static void LoadBox() {
        Engine.Stitches.Redim(0, 2);
        Engine.Stitches[0] = {-100, -20, 1, 1};
        Engine.Stitches[1] = {100, 20, 0, 1};
        Engine.JumpCount = 1;
        Engine.StitchCount = 1;
        Engine.ObjectRanges[0] = {-100, -20};
        Engine.ObjectRanges[1] = {100, 20};
        Engine.ColourSequence.Redim(0, 2);
        Engine.ColourSequence[0] = 2;
        Engine.ColourSequence[1] = 7;
        Engine.ColourSequence[2] = 7;
    }

    static void Shape(const std::string& name, const std::string& text) {
        testsupport::WriteAll(App.ShapesFolder + "/" + name, text);
        Engine.ShapeFileName = name;
    }

    // The border's records as they were appended.
    static std::vector<DesignStitch> BorderRecords() {
        const GlyphRec& b = Engine.Glyphs[-1];
        std::vector<DesignStitch> out;
        for (int32_t i = b.PartStart[0]; i < b.PartStart[0] + b.PartCount[0]; ++i) out.push_back(Engine.Stitches[i]);
        return out;
    }

    static std::string Points(const std::string& keyword, const std::vector<std::string>& points) {
        std::string text = "2,\"en:Test, shape\",fr:Essai\r\n" + keyword + "\r\n" + std::to_string(points.size()) + "\r\n";
        for (const std::string& p : points) text += p + "\r\n";
        return text;
    }

    static std::string Circle() {
        std::vector<std::string> pts;
        for (int d = 0; d <= 360; d += 10) pts.push_back("0.5<" + std::to_string(d));
        return Points("POLAR", pts);
    }
};

TEST(ShapeFields, CommasLineEndsQuotesAndBlanks) {
    struct Case {
        std::string text;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"2,\"en:Circle, big\",  fr:Cercle \r\nPOLAR\r\n", {"2", "en:Circle, big", "fr:Cercle", "POLAR"}},
        {"1,\r\n\r\nrelative\n2\n0;0\n", {"1", "relative", "2", "0;0"}},  // a comma before the line end
        {"a,,b\r\n", {"a", "", "b"}},
        {"  \r\n", {}},
        {"\"open", {"open"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitShapeFields(c.text), c.fields) << c.text;
}

TEST(ShapeFields, OnlyBareShapeFileNames) {
    for (const char* good : {"_Circle.txt", "_a.TXT", "_two words.txt"}) EXPECT_TRUE(IsShapeFileName(good)) << good;
    for (const char* bad : {"", "Circle.txt", "_Circle.dat", "../_x.txt", "/tmp/_x.txt", "_a/_b.txt", "_..txt",
                            "C:_x.txt", "_a\\b.txt", "_.txt"})
        EXPECT_FALSE(IsShapeFileName(bad)) << bad;
}

TEST_F(Border, ReadsPolarShapesScaledByTheHalfExtents) {
    Shape("_c.txt", Points("polar", {"0.5<0", "0.25<90", "1<180"}));
    const float w = 100, h = 20;
    ASSERT_EQ(ReadShapeFile(App.ShapesFolder + "/_c.txt", w, h), 0);
    EXPECT_EQ(Engine.ShapeMode, 1);
    ASSERT_EQ(Engine.ShapeCoordCount, 3);
    EXPECT_FLOAT_EQ(Engine.ShapeCoords[1][0], 1.0f);  // twice the radius
    EXPECT_FLOAT_EQ(Engine.ShapeCoords[1][1], 100.0f);
    EXPECT_NEAR(Engine.ShapeCoords[1][2], 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(Engine.ShapeCoords[2][0], 0.5f);
    EXPECT_NEAR(Engine.ShapeCoords[2][1], 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(Engine.ShapeCoords[2][2], 20.0f);
    EXPECT_NEAR(Engine.ShapeCoords[3][1], -100.0f, 1e-4);
}

TEST_F(Border, RefusesDamagedShapeFiles) {
    const std::string good = Points("RELATIVE", {"0;0.5", "0.5;0"});
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"no point", Points("POLAR", {})},
        {"negative count", "0\r\nPOLAR\r\n-1\r\n0.5<0\r\n"},
        {"count above 32767", "0\r\nPOLAR\r\n32768\r\n0.5<0\r\n"},
        {"count not a number", "0\r\nPOLAR\r\nmany\r\n0.5<0\r\n"},
        {"fewer points than counted", "0\r\nPOLAR\r\n3\r\n0.5<0\r\n0.5<90\r\n"},
        {"point without separator", Points("POLAR", {"0.5<0", "0.5;90"})},
        {"number that does not parse", Points("RELATIVE", {"0;0.5", "0.5x;0"})},
        {"infinite number", Points("RELATIVE", {"0;inf"})},
        {"number beyond a billion", Points("FILL", {"0;0", "1e10;0", "0;1", "1;1"})},
        {"angle beyond a billion", Points("POLAR", {"0.5<-2e9"})},
        {"huge number", Points("RELATIVE", {"0;1e300"})},
        {"unknown keyword", Points("SPIRAL", {"0.5<0"})},
        {"title count beyond the file", "9,en:A\r\n"},
        {"title count not a number", "one,en:A\r\nPOLAR\r\n1\r\n0.5<0\r\n"},
        {"empty file", ""},
    };
    const float w = 10, h = 10;
    EXPECT_NE(ReadShapeFile(App.ShapesFolder + "/_g.txt", w, h), 0);  // no file yet
    testsupport::WriteAll(App.ShapesFolder + "/_g.txt", good);
    ASSERT_EQ(ReadShapeFile(App.ShapesFolder + "/_g.txt", w, h), 0);
    for (const Case& c : cases) {
        testsupport::WriteAll(App.ShapesFolder + "/_d.txt", c.text);
        EXPECT_NE(ReadShapeFile(App.ShapesFolder + "/_d.txt", w, h), 0) << c.what;
        // the table of the last good file is left as it was
        EXPECT_EQ(Engine.ShapeMode, 2) << c.what;
        EXPECT_EQ(Engine.ShapeCoordCount, 2) << c.what;
    }
    // an empty number reads as 0
    testsupport::WriteAll(App.ShapesFolder + "/_e.txt", Points("FILL", {" ;0.5", "0.25; "}));
    ASSERT_EQ(ReadShapeFile(App.ShapesFolder + "/_e.txt", w, h), 0);
    EXPECT_EQ(Engine.ShapeCoords[1][1], 0.0f);
    EXPECT_EQ(Engine.ShapeCoords[1][2], 10.0f);
    EXPECT_EQ(Engine.ShapeCoords[2][1], 5.0f);
    EXPECT_EQ(Engine.ShapeCoords[2][2], 0.0f);
    // a billion box sizes is the largest number taken
    testsupport::WriteAll(App.ShapesFolder + "/_b.txt", Points("FILL", {"1e9;-1e9", "0;0"}));
    ASSERT_EQ(ReadShapeFile(App.ShapesFolder + "/_b.txt", w, h), 0);
    EXPECT_EQ(Engine.ShapeCoords[1][1], 2e10f);
}

TEST_F(Border, PolarCircleSpansTheBorderSizeTimesTheLargerSide) {
    for (const bool deform : {false, true}) {
        SetUp();
        LoadBox();
        Shape("_circle.txt", Circle());
        Engine.BorderSize = 1.5f;
        Engine.BorderOptions = deform ? 16 : 0;
        int16_t entry = 2;
        EmitBorder(entry);
        const std::vector<DesignStitch> r = BorderRecords();
        ASSERT_EQ(r.size(), 37u);
        // Without deformation a circle of diameter 1.5 x 200; with it an ellipse
        // whose half axes exceed the box's (100, 20) by 0.5 x 100 each.
        const double a = 150, b = deform ? 70 : 150;
        for (const DesignStitch& s : r) {
            EXPECT_NEAR(s.X * s.X / (a * a) + s.Y * s.Y / (b * b), 1.0, 1e-4) << deform;
            EXPECT_EQ(s.ColourSlot, 2);
        }
        EXPECT_EQ(r[0].Kind, 1);  // the jump to the border's start: its last point
        for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].Kind, 0);
        EXPECT_NEAR(r[9].Y, b, 1e-3);  // point 28 at 270 degrees lies below the centre (y grows downwards)
        EXPECT_EQ(Engine.JumpCount, 2);
        EXPECT_EQ(Engine.StitchCount, 1 + 36);
        const int32_t* box = Engine.Glyphs[-1].Box;
        EXPECT_EQ(box[0], -100);
        EXPECT_EQ(box[1], -20);
        EXPECT_EQ(box[2], 100);
        EXPECT_EQ(box[3], 20);
        EXPECT_EQ(Engine.Glyphs[-1].PartStart[0], 2);
        EXPECT_EQ(Engine.Stitches.Upper(), 2 + 37);  // a spare record stays at the end
    }
}

TEST_F(Border, RelativeShapeWalksTheRectangleAndReturns) {
    LoadBox();
    Shape("_rect.txt", Points("RELATIVE", {"0;0.5", "0.5;0", "0;-1", "-1;0", "0;1", "0.5;0"}));
    Engine.BorderOptions = 16;  // deformation: w 100, h 20 at size 1
    Engine.Glyphs[-1].OffsetX = 3;
    int16_t entry = 3;
    EmitBorder(entry);
    const std::vector<DesignStitch> r = BorderRecords();
    // From the last point back to the first; y grows downwards.
    const std::vector<DesignStitch> expected = {{3, -20, 1, 3}, {-97, -20, 0, 3}, {-97, 20, 0, 3},
                                                {103, 20, 0, 3}, {103, -20, 0, 3}, {3, -20, 0, 3}};
    EXPECT_EQ(r, expected);
}

TEST_F(Border, DefaultsAreWrittenBackAndSizeZeroFitsWithoutMargin) {
    LoadBox();
    Shape("_circle.txt", Circle());
    Engine.BorderOptions = 16;
    int16_t entry = 2;
    EmitBorder(entry);
    EXPECT_EQ(Engine.BorderSize, 1.0f);
    EXPECT_EQ(Engine.SatinWidth1, 1.0f);
    EXPECT_EQ(Engine.SatinWidth2, 0.4f);
    EXPECT_EQ(Engine.BlanketSize1, 1.0f);
    EXPECT_EQ(Engine.BlanketSize2, 0.4f);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Engine.MotifSizes[i], 0.6f) << i;
    EXPECT_EQ(Engine.MotifSizes[8], 0.0f);  // the entries only projects carry stay
    float maxX = 0, maxY = 0;
    for (const DesignStitch& s : BorderRecords()) {
        maxX = std::max(maxX, std::fabs(s.X));
        maxY = std::max(maxY, std::fabs(s.Y));
    }
    EXPECT_NEAR(maxX, 100, 1e-3);  // the box's half sides
    EXPECT_NEAR(maxY, 20, 1e-3);
}

TEST_F(Border, OnePointShapeIsOneJumpWithoutDecoration) {
    LoadBox();
    Shape("_dot.txt", Points("POLAR", {"0.5<0"}));
    Engine.BorderOptions = 1;  // satin
    FinishDesign();
    const GlyphRec& b = Engine.Glyphs[-1];
    EXPECT_EQ(b.PartCount[0], 1);
    EXPECT_EQ(Engine.Stitches[b.PartStart[0]].Kind, 1);
    EXPECT_EQ(Engine.StitchCount, 1);
    EXPECT_EQ(Engine.JumpCount, 2);
    // A border of jumps alone sews no colour: no entry of its own.
    EXPECT_EQ(Engine.ColourSequence[0], 2);
    EXPECT_EQ(Engine.Stitches[b.PartStart[0]].ColourSlot, 2);
}

TEST_F(Border, EveryOutlineStyleDecoratesTheRunningOutline) {
    for (int style = 1; style <= 10; ++style) {
        SetUp();
        LoadBox();
        Shape("_circle.txt", Circle());
        Engine.BorderOptions = static_cast<int16_t>(style);
        int16_t entry = 2;
        EmitBorder(entry);
        const std::vector<DesignStitch> r = BorderRecords();
        ASSERT_GT(r.size(), 37u) << style;
        int32_t stitches = 0, jumps = 0;
        for (int32_t i = 0; i < Engine.Stitches.Upper(); ++i) (Engine.Stitches[i].Kind == 0 ? stitches : jumps)++;
        EXPECT_EQ(Engine.StitchCount, stitches) << style;
        EXPECT_EQ(Engine.JumpCount, jumps) << style;
        EXPECT_EQ(jumps, 2) << style;  // the decoration stitches on from the outline's end
        for (const DesignStitch& s : r) {
            ASSERT_TRUE(std::isfinite(s.X) && std::isfinite(s.Y)) << style;
            EXPECT_EQ(s.ColourSlot, 2) << style;
        }
        // the running outline stays under the decoration
        EXPECT_NEAR(r[36].X, 100, 1e-3) << style;
        EXPECT_NEAR(r[36].Y, 0, 1e-3) << style;
    }
}

TEST_F(Border, EachMotifStyleRepeatsItsOwnMotifAtItsOwnSize) {
    // Styles 3 to 10 are motifs 1 to 8, each at its own size entry 0 to 7;
    // every entry a size of its own, so a neighbour's size shows.
    const double unit = 15 * 25.4 / 1440;  // mm of one design unit at letter height 1
    for (int style = 3; style <= 10; ++style) {
        SCOPED_TRACE(style);
        SetUp();
        LoadBox();
        for (int i = 0; i < 8; ++i) Engine.MotifSizes[i] = 2.0f + 0.5f * static_cast<float>(i);
        // One straight segment, left to right, 200 long: from (-100, 0) to (100, 0).
        Shape("_bar.txt", Points("RELATIVE", {"0.5;0", "-1;0"}));
        Engine.BorderOptions = static_cast<int16_t>(style);
        int16_t entry = 2;
        EmitBorder(entry);
        const std::vector<DesignStitch> r = BorderRecords();
        const int motif = style - 2;
        const int n = MotifPointCount(motif);
        const double size = (2.0 + 0.5 * (style - 3)) / unit;
        ASSERT_GE(r.size(), static_cast<size_t>(4 + 2 * n));
        EXPECT_NEAR(r[1].X, 100, 1e-3);  // the outline's segment
        EXPECT_NEAR(r[2].X, -100, 1e-3);  // the decoration starts where the segment does
        EXPECT_NEAR(r[2].Y, 0, 1e-3);
        EXPECT_EQ((r.size() - 4) % static_cast<size_t>(n), 0u);  // whole motifs only
        // The first two repeats, point by point, along and across the segment.
        for (int rep = 0; rep < 2; ++rep)
            for (int k = 1; k <= n; ++k) {
                const DesignStitch& s = r[3 + static_cast<size_t>(rep * n + k - 1)];
                EXPECT_NEAR(s.X, -100 + (rep + MotifPointX(motif, k)) * size, 1e-3) << rep << " " << k;
                EXPECT_NEAR(s.Y, MotifPointY(motif, k) * size, 1e-3) << rep << " " << k;
            }
        EXPECT_NEAR(r.back().X, 100, 1e-3);  // and it ends at the segment's end
        EXPECT_NEAR(r.back().Y, 0, 1e-3);
    }
}

TEST_F(Border, AClosedSatinShapeGetsACornerFanWhereItsEndMeetsItsStart) {
    // A square about the box, starting at its top-left corner (-100, -100),
    // closed and, for comparison, ending just short of its start.
    auto stitchesNearCorners = [&](const std::string& lastStep) {
        SetUp();
        Engine.Stitches.Redim(0, 2);
        Engine.Stitches[0] = {-100, -100, 1, 1};
        Engine.Stitches[1] = {100, 100, 0, 1};
        Engine.ObjectRanges[0] = {-100, -100};
        Engine.ObjectRanges[1] = {100, 100};
        Shape("_sq.txt", Points("RELATIVE", {"-0.5;0.5", "1;0", "0;-1", "-1;0", lastStep}));
        Engine.BorderOptions = 1;
        int16_t entry = 2;
        EmitBorder(entry);
        std::vector<int> near(2, 0);
        const std::vector<DesignStitch> r = BorderRecords();
        for (size_t i = 5; i < r.size(); ++i) {  // the decoration after the running outline
            if (std::hypot(r[i].X + 100, r[i].Y + 100) < 4) near[0]++;  // the start corner
            if (std::hypot(r[i].X - 100, r[i].Y + 100) < 4) near[1]++;  // a corner inside the walk
        }
        return near;
    };
    const std::vector<int> closed = stitchesNearCorners("0;1");
    const std::vector<int> open = stitchesNearCorners("0;0.98");
    EXPECT_GE(closed[0], closed[1]);  // fanned like every other corner
    EXPECT_GT(closed[0], open[0]);
}

TEST_F(Border, FillPairsTheTwoRailsAndIgnoresAnOddLastPoint) {
    LoadBox();
    // Rails (-0.5, 0.5) to (0.5, 0.5) and (-0.5, 0) to (0.5, 0); w = h = 100 at size 1.
    Shape("_band.txt", Points("FILL", {"-0.5;0.5", "0.5;0.5", "-0.5;0", "0.5;0", "9;9"}));
    int16_t entry = 2;
    EmitBorder(entry);
    const std::vector<DesignStitch> r = BorderRecords();
    // Rail steps 200 long; the column step is 0.5 x 0.4 mm over 0.26458 mm a unit.
    const double step = 0.2 / (15 * 25.4 / 1440);
    const int n = static_cast<int>(std::floor(200 / step / 2.83 + 0.5));
    ASSERT_EQ(static_cast<int>(r.size()), 2 * (n + 1));
    for (size_t i = 0; i < r.size(); ++i) {
        const DesignStitch& s = r[i];
        EXPECT_EQ(s.Kind, i == 0 ? 1 : 0) << i;
        EXPECT_NEAR(s.Y, i % 2 == 0 ? -100 : 0, 1e-3) << i;  // rail A above, rail B on the centre line
        EXPECT_NEAR(s.X, -100 + 200.0 * static_cast<double>(i / 2) / n, 1e-3) << i;
    }
    EXPECT_EQ(Engine.JumpCount, 2);
    EXPECT_EQ(Engine.StitchCount, 1 + 2 * (n + 1) - 1);
}

TEST_F(Border, FillWithTooFewPointsOrAZeroStepStaysFinite) {
    LoadBox();
    Shape("_three.txt", Points("FILL", {"0;0", "1;0", "0;1"}));
    int16_t entry = 2;
    EmitBorder(entry);
    EXPECT_EQ(Engine.Glyphs[-1].PartCount[0], 0);
    EXPECT_EQ(Engine.ShapeFileName, "_three.txt");

    // Rails that stand still give N = 0: the two end rungs, no division by zero.
    SetUp();
    LoadBox();
    Shape("_still.txt", Points("FILL", {"0;0.5", "0;0.5", "0;0", "0;0"}));
    EmitBorder(entry);
    const std::vector<DesignStitch> r = BorderRecords();
    ASSERT_EQ(r.size(), 4u);
    for (const DesignStitch& s : r) EXPECT_TRUE(std::isfinite(s.X) && std::isfinite(s.Y));
}

TEST_F(Border, AShapeThatCannotBeFoundClearsTheName) {
    for (const char* name : {"_missing.txt", "../_circle.txt", "circle.txt"}) {
        SetUp();
        LoadBox();
        testsupport::WriteAll(App.ShapesFolder + "/_circle.txt", Circle());
        Engine.ShapeFileName = name;
        int16_t entry = 2;
        EmitBorder(entry);
        EXPECT_EQ(Engine.ShapeFileName, "") << name;
        EXPECT_EQ(Engine.Glyphs[-1].PartCount[0], 0) << name;
        EXPECT_EQ(Engine.Stitches.Upper(), 2) << name;
    }
}

TEST_F(Border, TheShapeIsFoundWhateverItsLetterCase) {
    LoadBox();
    testsupport::WriteAll(App.ShapesFolder + "/_Circle.txt", Circle());
    EXPECT_EQ(FindShapeFile(App.ShapesFolder, "_CIRCLE.TXT"), App.ShapesFolder + "/_Circle.txt");
    EXPECT_EQ(FindShapeFile(App.ShapesFolder, "_circle.txt"), App.ShapesFolder + "/_Circle.txt");
    EXPECT_EQ(FindShapeFile(App.ShapesFolder, "_square.txt"), "");
    Engine.ShapeFileName = "_cIrClE.tXt";
    int16_t entry = 2;
    EmitBorder(entry);
    EXPECT_EQ(Engine.Glyphs[-1].PartCount[0], 37);
    EXPECT_EQ(Engine.ShapeFileName, "_cIrClE.tXt");
}

}  // namespace
