#include "platform/font_surface.h"

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "platform/font_resources.h"

namespace {

std::string FontFile(const std::string& name) { return testsupport::ProgramDir() + "/Fonts/" + name; }

struct Path {
    std::vector<SurfacePathPoint> points;
    std::vector<uint8_t> types;
};

Path Outline(FontSurface& s, const std::string& text, int x = 0, int y = 0) {
    s.BeginPath();
    s.TextOut(x, y, text);
    s.EndPath();
    s.FlattenPath();
    Path p;
    s.GetPath(p.points, p.types);
    return p;
}

}  // namespace

TEST(FontSurface, ArialIsTheLiberationTwinWithItsCellMetrics) {
    FontSurface s;
    s.SetFont("Arial", 72, false, false);
    EXPECT_EQ(s.ResolvedFamily(), "Liberation Sans");
    // 72 points on a 96-dpi screen: an em of 96 pixels; the cell is the
    // face's Windows ascent plus descent (1854 + 434 of 2048 units): 107 pixels.
    EXPECT_EQ(s.TextHeight("Hhj"), 107 * 15);
    // 'A' advances 1366 of 2048 units: 64 whole pixels.
    EXPECT_EQ(s.TextWidth("A"), 64 * 15);
    EXPECT_EQ(s.TextWidth("AA"), 2 * 64 * 15);
}

TEST(FontSurface, OutlineIsClosedWholePixelFiguresYDown) {
    FontSurface s;
    s.SetFont("Arial", 72, false, false);
    const Path p = Outline(s, "O", 100, 200);
    ASSERT_GT(p.points.size(), 20u);
    int figures = 0;
    size_t start = 0;
    for (size_t i = 0; i < p.points.size(); ++i) {
        if (i == start) {
            EXPECT_EQ(p.types[i], 6);
            ++figures;
        } else if (p.types[i] == 3) {
            EXPECT_EQ(p.points[i], p.points[start]) << "the closing point repeats the first";
            EXPECT_FALSE(p.points[i] == p.points[i - 1]);
            start = i + 1;
        } else {
            EXPECT_EQ(p.types[i], 2);
        }
        // The glyph lies inside its cell below the drawing position.
        EXPECT_GE(p.points[i].X, 100);
        EXPECT_GT(p.points[i].Y, 200);
        EXPECT_LT(p.points[i].Y, 200 + 107);
    }
    EXPECT_EQ(start, p.points.size());
    EXPECT_EQ(figures, 2);  // outer and inner contour
}

TEST(FontSurface, BlankAndMissingCharacterDrawNothing) {
    ASSERT_TRUE(RegisterFontFile(FontFile("D050000L.otf")));
    FontSurface s;
    s.SetFont("D050000L", 72, false, false);
    EXPECT_EQ(s.ResolvedFamily(), "D050000L");
    EXPECT_TRUE(Outline(s, " ").points.empty());
    // The euro sign (0x80) is not in the dingbats: no other font draws it.
    EXPECT_FALSE(s.HasGlyph(0x80));
    EXPECT_TRUE(Outline(s, "\x80").points.empty());
    EXPECT_TRUE(s.HasGlyph('A'));
    EXPECT_FALSE(Outline(s, "A").points.empty());
    UnregisterFontFile(FontFile("D050000L.otf"));
}

TEST(FontSurface, CurvePointsCountBeforeFlattening) {
    FontSurface s;
    s.SetFont("Arial", 72, false, false);
    s.BeginPath();
    s.TextOut(0, 0, "O");
    s.EndPath();
    const int raw = s.PathPointCount();
    s.FlattenPath();
    const int flat = s.PathPointCount();
    EXPECT_GT(raw, 7);
    EXPECT_GT(flat, 7);
    EXPECT_NE(raw, flat);
    // A straight-sided glyph has few points before flattening.
    s.BeginPath();
    s.TextOut(0, 0, "I");
    s.EndPath();
    EXPECT_LE(s.PathPointCount(), 7);
}

TEST(FontResources, RegistrationsAreCountedAndFoundByFamily) {
    const std::string file = FontFile("Z003-MediumItalic.otf");
    ASSERT_EQ(FontFileFamilies(file), std::vector<std::string>{"Z003"});
    EXPECT_TRUE(PrivateFontFilesOf("Z003").empty());
    EXPECT_TRUE(RegisterFontFile(file));
    EXPECT_TRUE(RegisterFontFile(file));
    EXPECT_EQ(FontFileRegistrations(file), 2);
    EXPECT_EQ(PrivateFontFilesOf("z003"), std::vector<std::string>{file});
    EXPECT_TRUE(UnregisterFontFile(file));
    EXPECT_EQ(PrivateFontFilesOf("Z003").size(), 1u);
    EXPECT_TRUE(UnregisterFontFile(file));
    EXPECT_TRUE(PrivateFontFilesOf("Z003").empty());
    EXPECT_FALSE(UnregisterFontFile(file));
    EXPECT_FALSE(RegisterFontFile(testsupport::ProgramDir() + "/Fonts/content.txt"));
    EXPECT_FALSE(RegisterFontFile(FontFile("missing.otf")));
}
