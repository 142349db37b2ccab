// Every border shape the program ships (whatever is in its Shapes folder)
// loads, carries an English title and, fitted around a real lettering at
// border size 1, gives a closed border that encloses the lettering's box.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "engine/border.h"
#include "engine/design_model.h"
#include "engine/generator.h"
#include "platform/font_resources.h"
#include "platform/font_surface.h"
#include "services/app_globals.h"
#include "services/settings_file.h"

namespace {

// The tests list the shape files on disk and check them twice: first as parsed files, then as
// finished stitches from a full build. Parsing and building both go through the global Engine, so
// its fields describe only the latest call and must be read before the next one. The second test
// copies border positions out of Engine.Stitches into Point lists, which ExpectEncloses samples
// against the box by way of Inside.
struct Point {
    float X, Y;
};

std::string ShapesDir() { return testsupport::ProgramDir() + "/Shapes"; }

// A folder that cannot be opened gives an empty list, which the minimum count in the first test
// turns into a failure.
std::vector<std::string> ShippedShapeNames() {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(ShapesDir().c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (IsShapeFileName(name)) names.push_back(name);
        }
        ::closedir(d);
    }
    // readdir promises no order; sorting keeps runs comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Even-odd rule: a ray towards +X flips the result at each edge it crosses. For the square (0,0),
// (4,0), (4,4), (0,4) and the point (1,2), only the edge at x = 4 lies to the right, so one flip
// gives true. Starting j at the last point includes the closing edge.
bool Inside(const std::vector<Point>& poly, float x, float y) {
    bool hit = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point& a = poly[i];
        const Point& b = poly[j];
        // Only an edge with ends on different sides of y gets past the first test, so a horizontal
        // edge never reaches the division by zero.
        if ((a.Y > y) != (b.Y > y) && x < a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) hit = !hit;
    }
    return hit;
}

// The rail is closed and every point of the box's edges lies inside it.
void ExpectEncloses(const std::vector<Point>& rail, const int32_t box[4], const std::string& what) {
    // A fatal failure here leaves only this helper; the calling test goes on. The check also
    // protects front() and back() from an empty list.
    ASSERT_GE(rail.size(), 4u) << what;
    EXPECT_NEAR(rail.front().X, rail.back().X, 0.5) << what << ": not closed";
    EXPECT_NEAR(rail.front().Y, rail.back().Y, 0.5) << what << ": not closed";
    // Both ends of the range are included, so the corners are tested too. A side from -50 to 150
    // gives x = 0 at k = 25.
    for (int k = 0; k <= 100; ++k) {
        const float x = box[0] + (box[2] - box[0]) * k / 100.0f;
        const float y = box[1] + (box[3] - box[1]) * k / 100.0f;
        for (const Point p : {Point{x, static_cast<float>(box[1])}, Point{x, static_cast<float>(box[3])},
                              Point{static_cast<float>(box[0]), y}, Point{static_cast<float>(box[2]), y}})
            ASSERT_TRUE(Inside(rail, p.X, p.Y)) << what << ": (" << p.X << ", " << p.Y << ") outside";
    }
}

// The font is registered once for the suite, before any build asks for it by family name.
class ShippedShapes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RegisterFontFile(FontFile())); }
    static void TearDownTestSuite() { UnregisterFontFile(FontFile()); }
    static std::string FontFile() { return testsupport::ProgramDir() + "/Fonts/URWGothic-Book.otf"; }
};

TEST_F(ShippedShapes, EveryShapeLoadsWithItsTitle) {
    const std::vector<std::string> names = ShippedShapeNames();
    ASSERT_GE(names.size(), 9u);
    int bands = 0;
    for (const std::string& name : names) {
        const std::vector<std::string> fields = SplitShapeFields(testsupport::ReadAll(ShapesDir() + "/" + name));
        ASSERT_GE(fields.size(), 2u) << name;
        // Field 0 is the number of titles, and the titles follow it. The loop also stops at the
        // end of the fields, so too large a count cannot read past them.
        const int titles = std::stoi(fields[0]);
        bool english = false;
        for (int t = 1; t <= titles && t < static_cast<int>(fields.size()); ++t)
            english = english || (fields[t].rfind("en:", 0) == 0 && fields[t].size() > 3);
        EXPECT_TRUE(english) << name << " has no English title";
        EXPECT_EQ(ReadShapeFile(ShapesDir() + "/" + name, 10.0f, 10.0f), 0) << name;
        if (Engine.ShapeMode == 3) ++bands;
    }
    EXPECT_GE(bands, 2);
}

TEST_F(ShippedShapes, EveryShapeEnclosesHelloInBothFittings) {
    FontSurface surface;
    surface.ScaleWidth = 9000;
    surface.ScaleHeight = 6000;
    for (const std::string& name : ShippedShapeNames()) {
        for (const int options : {0, 16, 1}) {  // running, running with deformation, satin
            const std::string what = name + " options " + std::to_string(options);
            // Globals survive from one build to the next, so each combination starts from default
            // values.
            Engine = {};
            Settings = {};
            App.TwipsPerPixelX = 15;
            App.TwipsPerPixelY = 15;
            App.ShapesFolder = ShapesDir();
            Engine.FontName = "URW Gothic";
            Engine.ShapeFileName = name;
            Engine.BorderOptions = static_cast<int16_t>(options);
            Settings.RulersMode = 1;
            BuildDezozudud(surface, "Hello", 1050);

            ASSERT_EQ(Engine.ShapeFileName, name) << what;
            const GlyphRec& border = Engine.Glyphs[-1];
            ASSERT_GT(border.PartCount[0], 0) << what;
            // The lettering in entry 1, the border in an entry of its own.
            ASSERT_EQ(Engine.ColourSequence[0], 2) << what;
            EXPECT_EQ(Engine.ColourSequence[2], 7) << what;
            for (int32_t i = border.PartStart[0]; i < border.PartStart[0] + border.PartCount[0]; ++i)
                ASSERT_EQ(Engine.Stitches[i].ColourSlot, 2) << what << " record " << i;
            // The lettering lies in the border's box.
            for (int32_t i = 0; i < border.PartStart[0]; ++i) {
                // Box holds whole numbers while stitches are floats, hence the half unit of slack:
                // a left edge of -30 admits X down to -30.5.
                const DesignStitch& s = Engine.Stitches[i];
                ASSERT_TRUE(s.X >= border.Box[0] - 0.5f && s.X <= border.Box[2] + 0.5f) << what;
                ASSERT_TRUE(s.Y >= border.Box[1] - 0.5f && s.Y <= border.Box[3] + 0.5f) << what;
            }

            // In this mode the records alternate between two rails. The parity counts from the
            // border's own start, so with PartStart 7, records 7 and 9 go to rail A and 8 to rail
            // B.
            if (Engine.ShapeMode == 3) {
                std::vector<Point> railA, railB;
                for (int32_t i = 0; i < border.PartCount[0]; ++i) {
                    const DesignStitch& s = Engine.Stitches[border.PartStart[0] + i];
                    (i % 2 == 0 ? railA : railB).push_back({s.X, s.Y});
                }
                ExpectEncloses(railA, border.Box, what + " rail A");
                ExpectEncloses(railB, border.Box, what + " rail B");
            } else {
                std::vector<Point> outline;
                // Only the first ShapeCoordCount records form the outline; a satin border has
                // further records after them.
                for (int32_t i = 0; i < Engine.ShapeCoordCount; ++i) {
                    const DesignStitch& s = Engine.Stitches[border.PartStart[0] + i];
                    outline.push_back({s.X, s.Y});
                }
                ExpectEncloses(outline, border.Box, what);
                // The mask drops the deformation bit: 16 & 15 is 0, so only option 1 gets here.
                if ((options & 15) == 1) EXPECT_GT(border.PartCount[0], Engine.ShapeCoordCount) << what;
            }
        }
    }
}

}  // namespace
