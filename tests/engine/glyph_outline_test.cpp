/*
 * Builds small outlines by hand, and real ones by drawing characters on a font surface, and checks
 * how they are captured, turned, stretched and reordered. An outline is a list of points beside a
 * list of codes: 6 opens a figure, 2 continues it and 3 closes it. ReorderContours and
 * TransformOutline work in place on the lists handed to them, while CaptureOutline leaves its
 * result in the global Engine. The needle position given to a reorder is both input and output, so
 * it carries over from one figure to the next and to the caller.
 */
#include "engine/glyph_outline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/generator.h"
#include "platform/font_surface.h"
#include "common/test_support.h"
#include "platform/font_resources.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"

#include <algorithm>

namespace {

// Points and codes are parallel lists sharing one index. The count is kept apart from the list
// bounds because ReorderContours takes it by reference and lowers it when it drops points.
struct Outline {
    BoundedArray<OutlinePoint> points{0, 0};
    BoundedArray<uint8_t> types{0, 0};
    int32_t count = 0;
};

Outline Make(const std::vector<OutlinePoint>& pts, const std::vector<uint8_t>& tys) {
    Outline o;
    o.count = static_cast<int32_t>(pts.size());
    // The second argument is the upper index, not a length, so five points give indexes 0 to 5
    // with the last one spare. CaptureOutline leaves the same spare slot.
    o.points.Redim(0, o.count);
    o.types.Redim(0, o.count);
    for (int i = 0; i < o.count; ++i) {
        o.points[i] = pts[static_cast<size_t>(i)];
        o.types[i] = tys[static_cast<size_t>(i)];
    }
    return o;
}

std::vector<OutlinePoint> Points(const Outline& o) {
    std::vector<OutlinePoint> v;
    for (int i = 0; i < o.count; ++i) v.push_back(o.points[i]);
    return v;
}
// Widens the byte codes to int so that they compare directly with the vector<int> literals in the
// tests.
std::vector<int> Types(const Outline& o) {
    std::vector<int> v;
    for (int i = 0; i < o.count; ++i) v.push_back(o.types[i]);
    return v;
}

// A 10 x 10 square, closing on its first point.
Outline Square(int x0 = 0, int y0 = 0) {
    return Make({{x0, y0}, {x0 + 10, y0}, {x0 + 10, y0 + 10}, {x0, y0 + 10}, {x0, y0}}, {6, 2, 2, 2, 3});
}

}  // namespace

class GlyphOutline : public ::testing::Test {
protected:
    // Engine is global, so records or outlines left by one test would reach the next without this
    // reset.
    void SetUp() override { Engine = {}; }
};

TEST_F(GlyphOutline, SquareStartsAtThePointNearestTheNeedle) {
    Outline o = Square();
    int32_t nx = 12, ny = 12;
    // From (12, 12) the corner (10, 10) at index 2 is nearest. The ring then runs on from there,
    // passes (0, 0) once although the input held it at both ends, and repeats the new start at the
    // end, so five points stay five.
    ReorderContours(nx, ny, o.points, o.types, o.count);
    EXPECT_EQ(o.count, 5);
    EXPECT_EQ(Points(o), (std::vector<OutlinePoint>{{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(Types(o), (std::vector<int>{6, 2, 2, 2, 3}));
    // The needle is left at the start of the last figure, not at the position passed in.
    EXPECT_EQ(nx, 10);
    EXPECT_EQ(ny, 10);
}

TEST_F(GlyphOutline, TiesKeepTheEarlierPointAndTheFirstPointKeepsTheOrder) {
    // (10, 0) and (10, 10) are equally near (15, 5): the earlier one wins.
    Outline o = Square();
    int32_t nx = 15, ny = 5;
    ReorderContours(nx, ny, o.points, o.types, o.count);
    EXPECT_EQ(Points(o), (std::vector<OutlinePoint>{{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}));

    // Nearest point is the first: same order, same count, last point type 2.
    Outline p = Square();
    nx = -3, ny = -3;
    ReorderContours(nx, ny, p.points, p.types, p.count);
    EXPECT_EQ(Points(p), Points(Square()));
    // A rotated figure ends in 3 but one that kept its start ends in 2, so code 3 alone does not
    // find the end of a figure after a reorder.
    EXPECT_EQ(Types(p), (std::vector<int>{6, 2, 2, 2, 2}));
}

TEST_F(GlyphOutline, EachFigureIsSearchedFromTheStartOfTheOneBefore) {
    Outline a = Square(0, 0), b = Square(100, 0);
    std::vector<OutlinePoint> pts = Points(a);
    std::vector<uint8_t> tys{6, 2, 2, 2, 3, 6, 2, 2, 2, 3};
    for (auto p : Points(b)) pts.push_back(p);
    Outline o = Make(pts, tys);
    int32_t nx = 0, ny = 20;
    ReorderContours(nx, ny, o.points, o.types, o.count);
    // First figure from (0, 20): (0, 10). Second from (0, 10): (100, 10).
    EXPECT_EQ(o.points[0], (OutlinePoint{0, 10}));
    // Index 5 opens the second square. From (0, 10) its corner (100, 10) is 100 away and (100, 0)
    // about 100.5.
    EXPECT_EQ(o.points[5], (OutlinePoint{100, 10}));
    EXPECT_EQ(nx, 100);
    EXPECT_EQ(ny, 10);
}

TEST_F(GlyphOutline, RepeatedClosingPointIsDroppedAndTheListsCut) {
    Outline o = Make({{0, 0}, {10, 0}, {10, 10}, {10, 10}}, {6, 2, 2, 3});
    int32_t nx = 0, ny = 0;
    ReorderContours(nx, ny, o.points, o.types, o.count);
    // The last two points are both (10, 10), so one goes and four become three. The upper bound
    // falls to 2, which is exactly the count less one, without the spare slot that Make had added.
    EXPECT_EQ(o.count, 3);
    EXPECT_EQ(o.points.Upper(), 2);
    EXPECT_EQ(Points(o), (std::vector<OutlinePoint>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(Types(o), (std::vector<int>{6, 2, 2}));
}

TEST_F(GlyphOutline, FiguresWithoutACandidateKeepTheirStart) {
    // One point: no candidate at all.
    Outline one = Make({{5, 5}}, {7});
    int32_t nx = 50, ny = 50;
    // A single entry with code 7 survives as a figure, while a single entry with code 6 in the
    // next test yields nothing. The needle still moves to the kept point.
    ReorderContours(nx, ny, one.points, one.types, one.count);
    ASSERT_EQ(one.count, 1);
    EXPECT_EQ(one.points[0], (OutlinePoint{5, 5}));
    EXPECT_EQ(nx, 5);
    // Every point beyond the search bound.
    Outline far = Square();
    // The corners are about 283,000 units away, too far to be chosen. The figure keeps its order
    // and the needle goes to its first point, (0, 0).
    nx = 200000, ny = 200000;
    ReorderContours(nx, ny, far.points, far.types, far.count);
    EXPECT_EQ(Points(far), Points(Square()));
    EXPECT_EQ(nx, 0);
    EXPECT_EQ(ny, 0);
}

TEST_F(GlyphOutline, PointsOutsideAClosedFigureAreNotKept) {
    // A lone start point (what a blank could leave) yields no figure at all.
    Outline lone = Make({{7, 7}}, {6});
    int32_t nx = 0, ny = 0;
    ReorderContours(nx, ny, lone.points, lone.types, lone.count);
    EXPECT_EQ(lone.count, 0);
    // An open tail after a closed square is dropped, not left as zero points.
    std::vector<OutlinePoint> pts = Points(Square());
    pts.push_back({50, 50});
    pts.push_back({60, 50});
    // The second 6 opens a figure that no 3 closes, so its two points go and seven become five.
    Outline o = Make(pts, {6, 2, 2, 2, 3, 6, 2});
    ReorderContours(nx, ny, o.points, o.types, o.count);
    EXPECT_EQ(o.count, 5);
}

TEST_F(GlyphOutline, RotationTurnsClockwiseAboutTheMiddle) {
    // Records start at index -1, and the first letter is record 1.
    Engine.Glyphs.Redim(-1, 1);
    Engine.Glyphs[1].LineNo = 1;
    // Box 0..20 x 0..20: middle (10, 10); the test point lies 10 right of it.
    auto turned = [](int rotation) {
        Engine.Glyphs[1].Rotation = static_cast<int16_t>(rotation);
        // The transform changes the points in place, so each angle needs a fresh outline. The
        // first two points only span the box that fixes the middle.
        Outline o = Make({{0, 0}, {20, 20}, {20, 10}}, {6, 2, 3});
        TransformOutline(1, o.points, o.count);
        return o.points[2];
    };
    // Y grows downwards, so a clockwise quarter turn takes the offset (10, 0) to (0, 10), and the
    // middle (10, 10) gives (10, 20).
    EXPECT_EQ(turned(90), (OutlinePoint{10, 20}));   // 10 below the middle
    EXPECT_EQ(turned(-90), (OutlinePoint{10, 0}));   // 10 above it
    EXPECT_EQ(turned(180), (OutlinePoint{0, 10}));
}

TEST_F(GlyphOutline, SizeStepStretchesLettersVerticallyAndObjectsBothWays) {
    Engine.Glyphs.Redim(-1, 2);
    Engine.Glyphs[1].LineNo = 1;
    Engine.Glyphs[2].LineNo = -1;
    const std::vector<OutlinePoint> box{{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    // The factor in these cases is 1 + step / 20, applied about the middle (20, 10). Step 10 makes
    // the height 20 into 30, from -5 to 25, and for an object the width 40 into 60, from -10 to
    // 50. Step -18 leaves a height of 2, from 9 to 11.
    struct Case {
        int record, step;
        OutlinePoint topLeft, bottomRight;
    } cases[] = {
        {1, 10, {0, -5}, {40, 25}},     // letter: 1.5 times as high, same width
        {2, 10, {-10, -5}, {50, 25}},   // added object: 1.5 times both ways
        {1, -18, {0, 9}, {40, 11}},     // 0.1 times
    };
    for (const Case& c : cases) {
        Engine.Glyphs[c.record].SizeStep = static_cast<int16_t>(c.step);
        Outline o = Make(box, {6, 2, 2, 3});
        TransformOutline(c.record, o.points, o.count);
        EXPECT_EQ(o.points[0], c.topLeft) << c.record << " " << c.step;
        EXPECT_EQ(o.points[2], c.bottomRight) << c.record << " " << c.step;
    }
}

// With rotation and step at their defaults, negative and very large coordinates must come back
// exactly, without rounding.
TEST_F(GlyphOutline, NoTurnAndNoStepLeavesThePoints) {
    Engine.Glyphs.Redim(-1, 1);
    Outline o = Make({{3, -7}, {100001, 5}}, {6, 3});
    TransformOutline(1, o.points, o.count);
    EXPECT_EQ(Points(o), (std::vector<OutlinePoint>{{3, -7}, {100001, 5}}));
}

class GlyphOutlineOnFonts : public GlyphOutline {
protected:
    FontSurface surface;
    void SetUp() override {
        // The base reset must come first, because it would wipe the font, surface and tables set
        // below.
        GlyphOutline::SetUp();
        Engine.FontName = "Arial";
        // Engine keeps only the address of this member, so the surface has to live as long as
        // captures are made.
        Engine.SurfaceDC = &surface;
        Engine.Glyphs.Redim(-1, 3);
        Engine.GlyphTable.Redim(0, 3);
        const char chars[] = {'O', ' ', 'H'};
        for (int i = 1; i <= 3; ++i) {
            // Entries count from 1 and stand 70 units apart, at x 0, 70 and 140. The fifth value
            // is the colour that the second argument of CaptureOutline must match.
            Engine.GlyphTable[i] = GlyphTableEntry{1, (i - 1) * 70, 0, chars[i - 1], 1, 0};
        }
    }
};

TEST_F(GlyphOutlineOnFonts, CaptureGivesClosedFiguresOfTheEntrysColourOnly) {
    bool drew = false;
    const int32_t n = CaptureOutline(1, 1, drew);
    EXPECT_TRUE(drew);
    ASSERT_GT(n, 10);
    EXPECT_EQ(Engine.OutlineCount, n);
    EXPECT_EQ(Engine.OutlinePoints.Upper(), n);
    EXPECT_EQ(Engine.OutlineTypes[0], 6);
    EXPECT_EQ(Engine.OutlineTypes[n - 1], 3);
    EXPECT_EQ(CaptureOutline(1, 2, drew), 0);
    EXPECT_FALSE(drew);
    // A count of 0 has two causes, and the flag tells them apart: the entry has another colour and
    // was not drawn, or it was drawn but left no outline.
    EXPECT_EQ(CaptureOutline(2, 1, drew), 0);  // the blank
    EXPECT_TRUE(drew);
}

TEST_F(GlyphOutlineOnFonts, OffsetsMoveTheCharacter) {
    const int32_t n = CaptureOutline(3, 1);
    ASSERT_GT(n, 0);
    // Copied by value, because the next capture overwrites the shared list.
    const OutlinePoint first = Engine.OutlinePoints[0];
    Engine.Glyphs[3].OffsetX = 5;
    Engine.Glyphs[3].OffsetY = -7;
    ASSERT_EQ(CaptureOutline(3, 1), n);
    EXPECT_EQ(Engine.OutlinePoints[0], (OutlinePoint{first.X + 5, first.Y - 7}));
}

TEST_F(GlyphOutlineOnFonts, ReorderedLetterStartsNearestTheNeedle) {
    int32_t count = CaptureOutline(1, 1);
    ASSERT_GT(count, 0);
    const int32_t before = count;
    int32_t nx = 1000, ny = 1000;
    // Nearest candidate of the first figure, worked out by hand.
    double best = 1e9;
    OutlinePoint expected;
    // Only the first figure is searched, since it alone decides point 0. The strict comparison
    // keeps the earlier of two equally near points, as the reorder does.
    for (int i = 1; Engine.OutlineTypes[i] != 3; ++i) {
        const double d = std::hypot(Engine.OutlinePoints[i - 1].X - 1000.0, Engine.OutlinePoints[i - 1].Y - 1000.0);
        if (d < best) best = d, expected = Engine.OutlinePoints[i - 1];
    }
    ReorderContours(nx, ny, Engine.OutlinePoints, Engine.OutlineTypes, count);
    EXPECT_EQ(count, before);
    EXPECT_EQ(Engine.OutlinePoints[0], expected);
    // Closing points must follow the new start, or a rotated figure would no longer end where it
    // begins.
    int figureStart = 0;
    for (int i = 0; i < count; ++i) {
        if (Engine.OutlineTypes[i] == 6) figureStart = i;
        if (Engine.OutlineTypes[i] == 3) EXPECT_EQ(Engine.OutlinePoints[i], Engine.OutlinePoints[figureStart]);
    }
}

TEST_F(GlyphOutlineOnFonts, DingbatSquareIsCapturedInItsOwnFontAndReordered) {
    App.DataFolder = testsupport::MakeTempDir();
    const std::string file = testsupport::ProgramDir() + "/Fonts/D050000L.otf";
    Engine.ContentFonts.Redim(0, 1);
    Engine.ContentFonts[1] = ContentFont{"D050000L", file, "", 0};
    // The last value, 1, selects ContentFonts[1], so the character is drawn in that font instead
    // of Engine.FontName.
    Engine.GlyphTable[1] = GlyphTableEntry{-1, 0, 0, 'n', 1, 1};  // the black square
    Engine.Glyphs[1].LineNo = -1;
    int32_t count = CaptureOutline(1, 1);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(Types(Outline{Engine.OutlinePoints, Engine.OutlineTypes, count}), (std::vector<int>{6, 2, 2, 2, 3}));
    // The font was registered only for the drawing.
    EXPECT_EQ(FontFileRegistrations(file), 0);
    EXPECT_FALSE(FileExists(App.DataFolder + "/Fonts.log"));

    int32_t minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    // Four corners are enough, since index 4 repeats the first.
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, Engine.OutlinePoints[i].X), maxX = std::max(maxX, Engine.OutlinePoints[i].X);
        minY = std::min(minY, Engine.OutlinePoints[i].Y), maxY = std::max(maxY, Engine.OutlinePoints[i].Y);
    }
    EXPECT_GT(maxX - minX, 40);
    EXPECT_NEAR(maxX - minX, maxY - minY, 1);
    int32_t nx = maxX + 30, ny = maxY + 30;  // below right of the square
    ReorderContours(nx, ny, Engine.OutlinePoints, Engine.OutlineTypes, count);
    EXPECT_EQ(count, 5);
    // With y growing downwards, a needle below and to the right is nearest to the corner with both
    // largest coordinates, and the closing point has to move there too.
    EXPECT_EQ(Engine.OutlinePoints[0], (OutlinePoint{maxX, maxY}));
    EXPECT_EQ(Engine.OutlinePoints[4], (OutlinePoint{maxX, maxY}));
    EXPECT_EQ(nx, maxX);
    EXPECT_EQ(ny, maxY);
}
