#include "platform/surface.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "common/paint_counter.h"
#include "common/test_support.h"
#include "platform/event_pump.h"
#include "services/app_globals.h"

namespace {

QImage Snapshot(const Surface& s) { return s.Image().copy(); }

int CountColour(const Surface& s, uint32_t colour) {
    int n = 0;
    for (int y = 0; y < s.PixelHeight(); ++y)
        for (int x = 0; x < s.PixelWidth(); ++x) n += s.GetPixel(x, y) == colour;
    return n;
}

}  // namespace

TEST(Surface, PixelRuleRoundsHalfToEvenThenTruncates) {
    struct Case {
        double twips;
        int64_t pixel;
    } cases[] = {{0, 0}, {14, 0}, {15, 1}, {22.5, 1}, {29.5, 2}, {37.5, 2}, {-14, 0}, {-16, -1}, {-30, -2}};
    for (const Case& c : cases) EXPECT_EQ(Surface::TwipsToPixelX(c.twips), c.pixel) << c.twips;
    // Far values are clipped, not overflowed.
    EXPECT_GT(Surface::TwipsToPixelX(1e30), 1000000);
    EXPECT_LT(Surface::TwipsToPixelY(-1e30), -1000000);
}

TEST(Surface, PixelRuleMatchesRoundingByTheLibraryAtEveryScale) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    std::uniform_int_distribution<int64_t> whole(-2000000, 2000000);
    const int saved = App.TwipsPerPixelX;
    for (int per : {15, 12, 1}) {
        App.TwipsPerPixelX = per;
        for (int i = 0; i < 20000; ++i) {
            // plain values, exact halves and values beside them, far values
            double v = any(rng);
            if (i % 4 == 1) v = static_cast<double>(whole(rng)) + 0.5;
            if (i % 4 == 2) v = std::nextafter(static_cast<double>(whole(rng)) + 0.5, 0.0);
            if (i % 4 == 3) v = any(rng) * 1e9;
            const double limited = std::clamp(v, -1e15, 1e15);
            const int64_t expected =
                std::clamp<int64_t>(static_cast<int64_t>(std::nearbyint(limited)) / per, -(int64_t(1) << 28), int64_t(1) << 28);
            ASSERT_EQ(Surface::TwipsToPixelX(v), expected) << v << " at " << per;
        }
    }
    App.TwipsPerPixelX = saved;
}

TEST(Surface, SizeInTwipsAndColourConversions) {
    Surface s;
    s.SetSize(9000, 6000);
    EXPECT_EQ(s.PixelWidth(), 600);
    EXPECT_EQ(s.PixelHeight(), 400);
    EXPECT_FLOAT_EQ(s.Width(), 9000);
    EXPECT_EQ(ColourToPixel(0x00332211), 0xFF112233u);
    EXPECT_EQ(PixelToColour(0xFF112233u), 0x00332211u);
    EXPECT_EQ(s.Image().format(), QImage::Format_RGB32);
    // Raw pixels are BGRx in memory.
    s.SetPixel(0, 0, 0x00332211);
    const uint8_t* bytes = s.Image().constBits();
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
}

TEST(Surface, LineLeavesOutItsLastPixelAndMovesThePosition) {
    Surface s(20, 20);
    s.Line(0, 15, 5 * 15, 15, 0xFFFFFF);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(s.GetPixel(x, 1), 0xFFFFFFu) << x;
    EXPECT_EQ(s.GetPixel(5, 1), 0u);
    EXPECT_FLOAT_EQ(s.CurrentX, 75);
    EXPECT_FLOAT_EQ(s.CurrentY, 15);
    // Relative lines go on from there.
    s.LineStep(0, 45, 0x0000FF);
    EXPECT_EQ(s.GetPixel(5, 1), 0x0000FFu);
    EXPECT_EQ(s.GetPixel(5, 3), 0x0000FFu);
    EXPECT_EQ(s.GetPixel(5, 4), 0u);
    // A line of length 0 draws nothing.
    Surface t(5, 5);
    t.Line(30, 30, 30, 30, 0xFFFFFF);
    EXPECT_EQ(CountColour(t, 0xFFFFFF), 0);
}

TEST(Surface, XorAndInvertFiguresDrawnTwiceRestoreTheImage) {
    Surface s(60, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) s.SetPixel(x, y, static_cast<uint32_t>(x * 4 + y * 1000 + 77));
    const QImage before = Snapshot(s);
    for (int style : {DrawStyleSolid, DrawStyleDot, DrawStyleDashDotDot}) {
        for (int mode : {DrawModeXorPen, DrawModeInvert}) {
            s.DrawMode = mode;
            s.DrawStyle = style;
            for (int round = 0; round < 2; ++round) {
                s.Box(30, 45, 600, 500, 0x808080);
                s.Line(-3000, 10, 5000, 700, 0x808080);
                s.Circle(450, 375, 150, 0x808080);
            }
            EXPECT_EQ(Snapshot(s), before) << "style " << style << " mode " << mode;
        }
    }
}

TEST(Surface, BoxOutlineTouchesEachPixelOnce) {
    Surface s(20, 20);
    s.DrawMode = DrawModeXorPen;
    s.Box(15, 30, 150, 120, 0x808080);  // pixels 1..10 by 2..8
    int n = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool edge = (x >= 1 && x <= 10 && (y == 2 || y == 8)) || (y >= 2 && y <= 8 && (x == 1 || x == 10));
            EXPECT_EQ(s.GetPixel(x, y), edge ? 0x808080u : 0u) << x << "," << y;
            n += edge;
        }
    EXPECT_EQ(n, 2 * 10 + 2 * 5);
}

TEST(Surface, ABoxGivenFromAnyCornerIsTheSameBox) {
    // Corners (1, 2) and (10, 8) in pixels, given in each of the four orders:
    // bottom-up, right-to-left and both draw what top-down draws.
    const float corners[4][4] = {{15, 30, 150, 120}, {15, 120, 150, 30}, {150, 30, 15, 120}, {150, 120, 15, 30}};
    struct Look {
        int drawStyle;
        int fillStyle;
        bool filledBox;
    };
    for (const Look& look : {Look{DrawStyleSolid, FillStyleTransparent, false},
                             Look{DrawStyleDot, FillStyleTransparent, false},
                             Look{DrawStyleSolid, FillStyleSolid, false},
                             Look{DrawStyleSolid, FillStyleTransparent, true}}) {
        QImage expected;
        for (const auto& c : corners) {
            Surface s(20, 20);
            s.DrawStyle = look.drawStyle;
            s.FillStyle = look.fillStyle;
            s.FillColor = 0x0000FF;
            if (look.filledBox)
                s.FilledBox(c[0], c[1], c[2], c[3], 0x00FF00);
            else
                s.Box(c[0], c[1], c[2], c[3], 0x808080);
            // the current position is the second corner as given
            EXPECT_EQ(s.CurrentX, c[2]);
            EXPECT_EQ(s.CurrentY, c[3]);
            if (expected.isNull()) {
                expected = Snapshot(s);
                if (look.drawStyle != DrawStyleSolid) continue;
                // the top-down box itself: its corners drawn, the pixel outside not
                EXPECT_NE(s.GetPixel(1, 2), 0u);
                EXPECT_NE(s.GetPixel(10, 8), 0u);
                EXPECT_EQ(s.GetPixel(11, 9), 0u);
            }
            EXPECT_EQ(Snapshot(s), expected) << "from " << c[0] << "," << c[1] << " to " << c[2] << "," << c[3]
                                             << " style " << look.drawStyle << " fill " << look.fillStyle
                                             << (look.filledBox ? " filled box" : "");
        }
    }
}

TEST(Surface, DottedAndDashDotDotLinesLeaveGaps) {
    Surface s(60, 3);
    s.DrawStyle = DrawStyleDot;
    s.Line(0, 0, 60 * 15, 0, 0xFFFFFF);
    const int dots = CountColour(s, 0xFFFFFF);
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 40);
    s.DrawStyle = DrawStyleDashDotDot;
    s.Line(0, 30, 60 * 15, 30, 0x00FF00);
    const int dashes = CountColour(s, 0x00FF00);
    EXPECT_GT(dashes, 20);
    EXPECT_LT(dashes, 60);
}

TEST(Surface, HugeCoordinatesAreClipped) {
    Surface s(40, 40);
    s.Line(-1.0e9f, 300, 1.0e9f, 300, 0xFFFFFF);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(s.GetPixel(x, 20), 0xFFFFFFu);
    s.Box(-100000.0f * 15, -100000.0f * 15, 100000.0f * 15, 100000.0f * 15, 0x00FF00);
    s.Circle(1.0e9f, 1.0e9f, 1.0e9f, 0xFF0000);
    s.Line(1.0e20f, -1.0e20f, -1.0e20f, 1.0e20f, 0x0000FF);
    EXPECT_EQ(s.GetPixel(0, 20), 0xFFFFFFu);
}

TEST(Surface, CircleAndFilledShapes) {
    Surface s(21, 21);
    s.Circle(150, 150, 75, 0xFFFFFF);  // radius 5 pixels around (10, 10)
    EXPECT_EQ(s.GetPixel(15, 10), 0xFFFFFFu);
    EXPECT_EQ(s.GetPixel(10, 5), 0xFFFFFFu);
    EXPECT_EQ(s.GetPixel(10, 10), 0u);
    s.FillStyle = FillStyleSolid;
    s.FillColor = 0x0000FF;
    s.Circle(150, 150, 75, 0xFFFFFF);
    EXPECT_EQ(s.GetPixel(10, 10), 0x0000FFu);
    EXPECT_EQ(s.GetPixel(15, 10), 0xFFFFFFu);
    s.FilledBox(0, 0, 30, 30, 0x00FF00);
    EXPECT_EQ(s.GetPixel(2, 2), 0x00FF00u);
    EXPECT_EQ(s.GetPixel(3, 3), 0u);
}

TEST(Surface, PersistentPictureComesBackOnClsAndClearPictureDropsIt) {
    Surface s(10, 10);
    s.SetBackColor(0x202020);
    EXPECT_EQ(s.GetPixel(3, 3), 0x202020u);
    s.PSet(45, 45, 0xFFFFFF);
    s.MakePersistent();
    s.PSet(60, 60, 0x00FF00);
    s.Cls();
    EXPECT_EQ(s.GetPixel(3, 3), 0xFFFFFFu);
    EXPECT_EQ(s.GetPixel(4, 4), 0x202020u);
    EXPECT_FLOAT_EQ(s.CurrentX, 0);
    s.ClearPicture();
    EXPECT_FALSE(s.HasPicture());
    EXPECT_EQ(s.GetPixel(3, 3), 0x202020u);

    // ClearAll: the three steps in one, from a drawing with a picture.
    s.PSet(45, 45, 0xFFFFFF);
    s.MakePersistent();
    s.CurrentX = 90;
    s.ClearAll(0x000080);
    EXPECT_FALSE(s.HasPicture());
    EXPECT_EQ(s.GetPixel(3, 3), 0x000080u);
    EXPECT_FLOAT_EQ(s.CurrentX, 0);
    s.Cls();
    EXPECT_EQ(s.GetPixel(3, 3), 0x000080u);  // the back colour stays
}

TEST(Surface, BlockCopiesWithEachRasterOperation) {
    Surface a(4, 1), b(4, 1);
    for (int x = 0; x < 4; ++x) {
        a.SetPixel(x, 0, 0x0F0F0F);
        b.SetPixel(x, 0, 0x33FF00);
    }
    struct Case {
        RasterOp op;
        uint32_t expected;
    } cases[] = {{RasterOp::SrcCopy, 0x33FF00},
                 {RasterOp::SrcAnd, 0x030F00},
                 {RasterOp::SrcPaint, 0x3FFF0F},
                 {RasterOp::NotSrcCopy, 0xCC00FF},
                 {RasterOp::SrcInvert, 0x3CF00F}};
    for (const Case& c : cases) {
        Surface d(4, 1);
        d.BitBlt(0, 0, 4, 1, a, 0, 0, RasterOp::SrcCopy);
        d.BitBlt(1, 0, 2, 1, b, 0, 0, c.op);
        EXPECT_EQ(d.GetPixel(0, 0), 0x0F0F0Fu);
        EXPECT_EQ(d.GetPixel(1, 0), c.expected);
        EXPECT_EQ(d.GetPixel(2, 0), c.expected);
        EXPECT_EQ(d.GetPixel(3, 0), 0x0F0F0Fu);
    }
    // Copies within one surface read the source before writing.
    Surface s(5, 1);
    for (int x = 0; x < 5; ++x) s.SetPixel(x, 0, static_cast<uint32_t>(x + 1));
    s.BitBlt(1, 0, 4, 1, s, 0, 0, RasterOp::SrcCopy);
    EXPECT_EQ(s.GetPixel(1, 0), 1u);
    EXPECT_EQ(s.GetPixel(4, 0), 4u);
    // Out of range parts are clipped away.
    s.BitBlt(-10, -10, 100, 100, a, -3, 0, RasterOp::SrcCopy);
    EXPECT_EQ(s.GetPixel(-1, 0), InvalidColour);
    EXPECT_EQ(s.GetPixel(5, 0), InvalidColour);
}

TEST(Surface, HalftoneStretchScales) {
    Surface src(2, 2), dst(8, 8);
    src.SetBackColor(0xFFFFFF);
    dst.StretchBlt(0, 0, 8, 8, src, 0, 0, 2, 2, RasterOp::SrcCopy);
    EXPECT_EQ(CountColour(dst, 0xFFFFFF), 64);
    Surface half(4, 4);
    dst.FilledBox(0, 0, 3 * 15, 7 * 15, 0);  // left half black
    half.StretchBlt(0, 0, 4, 4, dst, 0, 0, 8, 8, RasterOp::SrcCopy);
    EXPECT_EQ(half.GetPixel(0, 0), 0u);
    EXPECT_EQ(half.GetPixel(3, 3), 0xFFFFFFu);
}

TEST(Surface, GouraudFillInterpolatesTheVertexColours) {
    Surface s(40, 40);
    TriVertex v[3];
    v[0] = {0, 0, 0xFF00, 0, 0, 0};
    v[1] = {40, 0, 0, 0, 0, 0};
    v[2] = {0, 40, 0, 0, 0, 0};
    GradientTriangleMesh m{0, 1, 2};
    ASSERT_TRUE(GradientFill(s, v, 3, &m, 1));
    const uint32_t nearCorner = s.GetPixel(0, 0);
    const uint32_t middle = s.GetPixel(10, 10);
    EXPECT_GE(nearCorner & 0xFF, 240u);
    EXPECT_GT(middle & 0xFF, 60u);
    EXPECT_LT(middle & 0xFF, 200u);
    EXPECT_EQ(s.GetPixel(35, 35), 0u);  // outside the triangle
    // A uniform triangle fills with exactly its colour.
    for (TriVertex& t : v) t.Red = 0x8000, t.Green = 0x4000, t.Blue = 0xFF00;
    Surface u(40, 40);
    GradientFill(u, v, 3, &m, 1);
    EXPECT_EQ(u.GetPixel(5, 5), 0xFF4080u);
    GradientTriangleMesh bad{0, 1, 3};
    EXPECT_FALSE(GradientFill(u, v, 3, &bad, 1));
    // Far-off vertices are clipped.
    TriVertex far[3] = {{-2000000000, -2000000000, 0, 0, 0, 0}, {2000000000, 0, 0, 0, 0, 0}, {0, 2000000000, 0, 0, 0, 0}};
    EXPECT_TRUE(GradientFill(u, far, 3, &m, 1));
}

namespace {

// The fill's rule stated pixel by pixel: a pixel whose centre lies inside the
// triangle or on an edge takes each channel interpolated from the corners and
// rounded half up to a byte.
QImage ReferenceFill(int width, int height, uint32_t background, const TriVertex& a, const TriVertex& b,
                     const TriVertex& c) {
    // Pixel by pixel: a pixel centre is inside when its three weights (the
    // signed areas opposite each corner) agree with the triangle's
    // orientation; each channel is the weights over the area times the
    // corners' channels, summed in floating point, over 256, rounded half up.
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(0xFF000000u | background);
    auto clampC = [](int64_t v) { return std::clamp<int64_t>(v, -(int64_t(1) << 28), int64_t(1) << 28) * 2; };
    const int64_t ax = clampC(a.x), ay = clampC(a.y), bx = clampC(b.x), by = clampC(b.y), cx = clampC(c.x),
                  cy = clampC(c.y);
    const int64_t area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (area == 0) return img;
    const double inv = 1.0 / static_cast<double>(area);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int64_t px = 2 * x + 1, py = 2 * y + 1;
            const int64_t wa = (cx - bx) * (py - by) - (cy - by) * (px - bx);
            const int64_t wb = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
            const int64_t wc = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
            const bool inside = area > 0 ? (wa >= 0 && wb >= 0 && wc >= 0) : (wa <= 0 && wb <= 0 && wc <= 0);
            if (!inside) continue;
            const double fa = wa * inv, fb = wb * inv, fc = wc * inv;
            auto byte = [&](uint16_t ca, uint16_t cb, uint16_t cc) {
                const double v = fa * ca + fb * cb + fc * cc;
                return static_cast<uint32_t>(std::clamp(static_cast<int>(v / 256.0 + 0.5), 0, 255));
            };
            img.setPixel(x, y, 0xFF000000u | (byte(a.Red, b.Red, c.Red) << 16) |
                                   (byte(a.Green, b.Green, c.Green) << 8) | byte(a.Blue, b.Blue, c.Blue));
        }
    return img;
}

}  // namespace

TEST(Surface, GouraudFillMatchesThePixelByPixelRule) {
    std::mt19937 rng(12345);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto channel = [&] { return static_cast<uint16_t>(coord(0, 255) * 256); };
    for (int round = 0; round < 600; ++round) {
        // Mostly stitch-sized triangles, some spanning or leaving the picture,
        // a few degenerate, a few far beyond the coordinate limit.
        const int spread = round % 3 == 0 ? 80 : (round % 3 == 1 ? 12 : 4);
        const int ox = coord(-20, 60), oy = coord(-20, 50);
        TriVertex v[3];
        for (TriVertex& t : v) t = {ox + coord(-spread, spread), oy + coord(-spread, spread), channel(), channel(), channel(), 0};
        if (round % 50 == 7) v[2] = v[1];
        if (round % 97 == 3) v[0].x = -2000000000, v[1].y = 2000000000;
        Surface s(64, 48);
        s.SetBackColor(0x102030);
        s.Cls();
        GradientTriangleMesh m{0, 1, 2};
        ASSERT_TRUE(GradientFill(s, v, 3, &m, 1));
        const QImage expected = ReferenceFill(64, 48, 0x302010, v[0], v[1], v[2]);
        ASSERT_EQ(s.Image(), expected) << "round " << round;
    }
    // Long thin triangles, as a shaded stitch makes them: two ends of a stitch
    // and a point one or two pixels beside its middle, at every slope.
    for (int round = 0; round < 400; ++round) {
        const int x1 = coord(-10, 100), y1 = coord(-10, 60), x2 = coord(-10, 100), y2 = coord(-10, 60);
        TriVertex v[3] = {{x1, y1, channel(), channel(), channel(), 0},
                          {x2, y2, channel(), channel(), channel(), 0},
                          {(x1 + x2) / 2 + coord(-2, 2), (y1 + y2) / 2 + coord(-2, 2), channel(), channel(), channel(), 0}};
        Surface s(96, 56);
        s.SetBackColor(0x102030);
        s.Cls();
        GradientTriangleMesh m{0, 1, 2};
        ASSERT_TRUE(GradientFill(s, v, 3, &m, 1));
        ASSERT_EQ(s.Image(), ReferenceFill(96, 56, 0x302010, v[0], v[1], v[2])) << "thin round " << round;
    }
}

TEST(Surface, ThinLinesMatchThePixelByPixelRule) {
    // Pixel k of a line from p1 to p2 (last pixel left out) steps k along the
    // major axis and (2 k minor + major) div (2 major) along the other; the
    // pen pattern decides which k are drawn.
    struct Pattern { int style; std::vector<int> runs; };
    const Pattern patterns[] = {{DrawStyleSolid, {}},
                                {DrawStyleDot, {3, 3}},
                                {DrawStyleDashDotDot, {9, 3, 3, 3, 3, 3}},
                                {DrawStyleDash, {18, 6}},
                                {DrawStyleDashDot, {9, 6, 3, 6}}};
    const int modes[] = {DrawModeCopyPen, DrawModeXorPen, DrawModeInvert};
    std::mt19937 rng(777);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 450; ++round) {
        const Pattern& pat = patterns[round % 5];
        const int mode = modes[(round / 5) % 3];
        Surface s(50, 40);
        s.SetBackColor(0x123456);
        s.Cls();
        QImage expected = s.Image().copy();
        s.DrawStyle = pat.style;
        s.DrawMode = mode;
        const int x1 = coord(-30, 80), y1 = coord(-30, 70), x2 = coord(-30, 80), y2 = coord(-30, 70);
        const uint32_t colour = 0x00A0B0C0;
        s.Line(x1 * 15.0f, y1 * 15.0f, x2 * 15.0f, y2 * 15.0f, colour);

        const int64_t dx = x2 - x1, dy = y2 - y1, adx = std::llabs(dx), ady = std::llabs(dy);
        const int64_t n = std::max(adx, ady), amaj = n, amin = std::min(adx, ady);
        const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        int period = 0;
        for (int r : pat.runs) period += r;
        for (int64_t k = 0; k < n; ++k) {
            if (period) {
                int pos = static_cast<int>(k % period);
                size_t run = 0;
                while (pos >= pat.runs[run]) pos -= pat.runs[run++];
                if (run % 2) continue;
            }
            const int64_t minor = (2 * k * amin + amaj) / (2 * amaj);
            const int64_t x = adx >= ady ? x1 + k * sx : x1 + sx * minor;
            const int64_t y = adx >= ady ? y1 + sy * minor : y1 + k * sy;
            if (x < 0 || y < 0 || x >= 50 || y >= 40) continue;
            const uint32_t old = expected.pixel(static_cast<int>(x), static_cast<int>(y));
            const uint32_t pen = 0xFFC0B0A0u;
            const uint32_t now = mode == DrawModeInvert ? (~old | 0xFF000000u)
                                 : mode == DrawModeXorPen ? ((old ^ pen) | 0xFF000000u) : pen;
            expected.setPixel(static_cast<int>(x), static_cast<int>(y), now);
        }
        ASSERT_EQ(s.Image(), expected) << "round " << round << " from " << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
}

TEST(Surface, PrintAndTextMeasures) {
    Surface s(200, 60);
    s.SetBackColor(0xFFFFFF);
    s.ForeColor = 0;
    const float w = s.TextWidth("12");
    const float h = s.TextHeight("12");
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_FLOAT_EQ(s.TextHeight("1\r\n2"), 2 * h);
    EXPECT_GT(s.TextWidth("1234"), w);
    s.CurrentX = 150;
    s.CurrentY = 150;
    s.Print("88");
    EXPECT_GT(200 * 60 - CountColour(s, 0xFFFFFF), 5);
    EXPECT_FLOAT_EQ(s.CurrentY, 150 + h);
    EXPECT_FLOAT_EQ(s.CurrentX, 0);
}

TEST(Surface, SavePictureWritesAWindowsBitmap) {
    Surface s(7, 5);
    s.SetBackColor(0x123456);
    s.SetPixel(2, 3, 0x00FF00);
    const std::string path = testsupport::MakeTempDir() + "/pic.bmp";
    ASSERT_TRUE(s.SavePicture(path));
    const std::string bytes = testsupport::ReadAll(path);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    QImage back(QString::fromStdString(path));
    ASSERT_EQ(back.width(), 7);
    EXPECT_EQ(back.pixel(2, 3) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, 0x563412u);
    EXPECT_FALSE(s.SavePicture(testsupport::MakeTempDir() + "/no/such/folder/x.bmp"));
}

TEST(Surface, RedrawSwitchPumpsPendingEvents) {
    Surface s(4, 4);
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    s.SetRedraw(false);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(s.RedrawOn());
    s.SetRedraw(true);
    EXPECT_TRUE(s.RedrawOn());
    // a picture drawn where nobody sees it yet may skip the pump
    ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    s.SetPumpOnRedraw(false);
    s.SetRedraw(false);
    s.SetRedraw(true);
    EXPECT_FALSE(ran);
    s.SetPumpOnRedraw(true);
    s.SetRedraw(false);
    EXPECT_TRUE(ran);
    s.SetRedraw(true);
}

TEST(Surface, FreezingAShownViewKeepsNoCopyForTheStrokesAfter) {
    QWidget parent;
    parent.resize(100, 100);
    Surface s(50, 40);
    SurfaceView view(&s, &parent);
    parent.show();
    s.SetBackColor(0x102030);
    s.SetRedraw(false);
    EXPECT_TRUE(s.Image().isDetached());  // drawing now writes in place, no whole-picture copy
    s.PSet(150, 150, 0xFFFFFF);
    s.SetRedraw(true);
    EXPECT_EQ(s.GetPixel(10, 10), 0xFFFFFFu);
}

TEST(Surface, ViewFollowsTheSurfaceAndReportsTwips) {
    QWidget parent;
    parent.resize(400, 300);
    Surface s;
    SurfaceView view(&s, &parent);
    s.Move(150, 300, 1500, 750);
    EXPECT_EQ(view.geometry(), QRect(10, 20, 100, 50));
    s.SetVisible(false);
    EXPECT_TRUE(view.isHidden());
    float gotX = 0, gotY = 0;
    int gotButton = 0;
    QObject::connect(&view, &SurfaceView::MouseDown, [&](int button, int, float x, float y) {
        gotButton = button;
        gotX = x;
        gotY = y;
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 6), QPointF(4, 6), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    EXPECT_EQ(gotButton, 1);
    EXPECT_FLOAT_EQ(gotX, 60);
    EXPECT_FLOAT_EQ(gotY, 90);
    s.SetMousePointer(MousePointerCustom);
    EXPECT_EQ(s.MousePointer(), MousePointerCustom);
    EXPECT_EQ(view.surface(), &s);
}

TEST(Surface, SystemColoursAreTranslated) {
    EXPECT_EQ(TranslateColour(0x01123456), 0x123456u);
    EXPECT_EQ(TranslateColour(0x800000FF), 0u);  // unknown system colour
    const uint32_t face = TranslateColour(0x8000000F);
    EXPECT_EQ(face & 0xFF000000u, 0u);
}

TEST(Surface, TheViewShowsEveryRowOfThePicture) {
    QWidget parent;
    parent.resize(400, 300);
    Surface s(301, 203);  // taller than a band of rows, not a multiple of one
    SurfaceView view(&s, &parent);
    s.SetBackColor(0x102030);
    for (int y = 0; y < 203; ++y) s.SetPixel(y % 301, y, static_cast<uint32_t>(0x010203 * (y % 80)));
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), s.Image().size());
    EXPECT_EQ(shown, s.Image());
    // a part repainted alone shows that part
    QImage part(100, 90, QImage::Format_RGB32);
    part.fill(Qt::white);
    view.render(&part, QPoint(), QRegion(40, 70, 100, 90));
    EXPECT_EQ(part, s.Image().copy(40, 70, 100, 90));
}

TEST(Surface, LinesBeyondAnEdgeDrawWhatTheirEndPixelsDraw) {
    // Ends a fraction of a pixel either side of each edge: a line passed over
    // as lying beyond an edge must draw exactly what the line between its end
    // pixels draws.
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> near(-40.0f, 40.0f);
    const float w = 30 * 15, h = 20 * 15;
    for (int round = 0; round < 4000; ++round) {
        const int side = round % 4;
        auto end = [&](float& x, float& y) {
            x = side == 0 ? near(rng) : (side == 1 ? w + near(rng) : std::uniform_real_distribution<float>(-60, w + 60)(rng));
            y = side == 2 ? near(rng) : (side == 3 ? h + near(rng) : std::uniform_real_distribution<float>(-60, h + 60)(rng));
        };
        float x1, y1, x2, y2;
        end(x1, y1);
        end(x2, y2);
        Surface fromTwips(30, 20), fromPixels(30, 20);
        fromTwips.Line(x1, y1, x2, y2, 0xFFFFFF);
        auto px = [](float t) { return static_cast<float>(Surface::TwipsToPixelX(t) * 15); };
        auto py = [](float t) { return static_cast<float>(Surface::TwipsToPixelY(t) * 15); };
        fromPixels.Line(px(x1), py(y1), px(x2), py(y2), 0xFFFFFF);
        ASSERT_EQ(fromTwips.Image(), fromPixels.Image()) << x1 << "," << y1 << " " << x2 << "," << y2;
        EXPECT_EQ(fromTwips.CurrentX, x2);
        EXPECT_EQ(fromTwips.CurrentY, y2);
    }
}

namespace {
// A control that counts its paints.
class CountingWidget : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};
}  // namespace

// The redraw switch lets pending events run, but not the window's repaints:
// a control changed before the drawing paints once the caller is back in the
// event loop, not inside the switch; the picture's own view paints when the
// redraw comes on, and once only.
TEST(Surface, TheRedrawSwitchHoldsRepaintsBackUntilTheEventLoop) {
    QWidget window;
    window.resize(200, 120);
    auto* label = new CountingWidget(&window);
    label->setGeometry(120, 0, 60, 30);
    Surface s(100, 100);
    SurfaceView view(&s, &window);
    testsupport::PaintCounter counter;
    int& viewPaints = counter.count;
    view.installEventFilter(&counter);
    window.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    label->paints = 0;
    viewPaints = 0;

    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    label->update();
    s.SetEnabled(false);
    s.SetRedraw(false);
    EXPECT_TRUE(ran);  // other pending events still run
    EXPECT_EQ(label->paints, 0);
    EXPECT_EQ(viewPaints, 0);
    s.PSet(150, 150, 0xFFFFFF);
    s.SetRedraw(true);
    s.SetEnabled(true);
    s.MakePersistent();
    EXPECT_EQ(viewPaints, 1);  // switching the redraw on shows the picture at once
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(label->paints, 1);  // nothing held back is lost, nor painted twice
    EXPECT_EQ(viewPaints, 1);
    // And the window goes on repainting as before.
    label->update();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(label->paints, 2);
}

// The fill's record lists exactly the pixels it set, with their values, in
// the order set: filled over two different backgrounds, the pixels that
// differ are the unset ones, and replaying the list over the second
// background gives the first picture. A fill setting more than the record
// holds says so.
TEST(Surface, TheFillRecordListsThePixelsItSets) {
    std::mt19937 rng(4242);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto channel = [&] { return static_cast<uint16_t>(coord(0, 255) * 256); };
    for (int round = 0; round < 300; ++round) {
        const int spread = round % 3 == 0 ? 30 : 5;
        TriVertex v[6];
        for (TriVertex& t : v)
            t = {coord(-5, 45) + coord(-spread, spread), coord(-5, 35) + coord(-spread, spread), channel(), channel(),
                 channel(), 0};
        const GradientTriangleMesh m[2] = {{0, 1, 2}, {3, 4, 5}};
        Surface a(40, 30), b(40, 30);
        a.SetBackColor(0x000000);
        b.SetBackColor(0xFFFFFF);
        GradientFillRecord record;
        ASSERT_TRUE(GradientFill(a, v, 6, m, 2, &record));
        ASSERT_TRUE(GradientFill(b, v, 6, m, 2));
        QImage replayed(40, 30, QImage::Format_RGB32);
        replayed.fill(0xFFFFFFFFu);
        if (record.Overflowed) {
            EXPECT_EQ(record.Count, GradientFillRecord::Capacity);
            continue;
        }
        for (int i = 0; i < record.Count; ++i) {
            const GradientFillRecord::Pixel& p = record.Pixels[i];
            ASSERT_TRUE(p.X >= 0 && p.X < 40 && p.Y >= 0 && p.Y < 30);
            replayed.setPixel(p.X, p.Y, p.Value);
        }
        ASSERT_EQ(replayed, b.Image()) << "round " << round;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (a.Image().pixel(x, y) != b.Image().pixel(x, y)) {
                    ASSERT_EQ(b.Image().pixel(x, y), 0xFFFFFFFFu) << "an unlisted pixel was set";
                }
            }
        }
    }
    // A triangle over the whole picture sets more pixels than a record holds.
    Surface big(64, 64);
    TriVertex whole[3] = {{0, 0, 0, 0, 0, 0}, {200, 0, 0, 0, 0, 0}, {0, 200, 0, 0, 0, 0}};
    const GradientTriangleMesh one{0, 1, 2};
    GradientFillRecord record;
    ASSERT_TRUE(GradientFill(big, whole, 3, &one, 1, &record));
    EXPECT_TRUE(record.Overflowed);
}

// A clip drops pixels and moves none: every figure, fill, copy and erase drawn
// with a clip sets, inside it, the very pixels it sets without one, from the
// same coordinates (negative ones near 0 included, where the pixel rule
// truncates toward zero), and leaves each pixel outside it as it was.
TEST(Surface, AClippedDrawingIsTheWholeDrawingCutToTheClip) {
    const int w = 64, h = 48;
    Surface source(13, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) source.SetPixel(x, y, static_cast<uint32_t>(x * 0x1503 + y * 0x2A0011));
    auto triangles = [](Surface& s, std::initializer_list<std::array<int32_t, 6>> list) {
        for (const auto& t : list) {
            TriVertex v[3] = {{t[0], t[1], 0xFF00, 0x2000, 0x1000, 0},
                              {t[2], t[3], 0x0100, 0xC000, 0x8000, 0},
                              {t[4], t[5], 0x7F00, 0x0000, 0xFF00, 0}};
            const GradientTriangleMesh m{0, 1, 2};
            GradientFill(s, v, 3, &m, 1);
        }
    };
    struct Op {
        const char* name;
        std::function<void(Surface&)> draw;
    };
    const Op ops[] = {
        {"thin lines", [](Surface& s) {
             const float ends[] = {-30, -23, -22.5f, -16, -15, -7.5f, -7, 0, 7.4f, 14, 15, 22.5f, 490, 959, 961, 1100};
             for (float a : ends)
                 for (float b : ends) s.Line(a, b * 0.7f, 960 - b, 730 - a, static_cast<uint32_t>(a * 977 + b));
         }},
        {"patterned and xor lines", [](Surface& s) {
             s.DrawStyle = DrawStyleDashDotDot;
             for (int i = 0; i < 12; ++i) s.Line(-20.0f + i * 7, -8, 900 - i * 61, 700 + i, 0x00FF00);
             s.DrawStyle = DrawStyleDot;
             s.DrawMode = DrawModeXorPen;
             for (int i = 0; i < 12; ++i) s.Line(1000, -16.0f + i * 60, -14, 300 - i * 9, 0x3070F0);
             s.DrawMode = DrawModeInvert;
             s.DrawStyle = DrawStyleSolid;
             s.Line(-7, -7, 959, 719, 0);
         }},
        {"wide lines", [](Surface& s) {
             s.DrawWidth = 4;
             for (int i = 0; i < 6; ++i) s.Line(-40.0f + i * 90, -20, 400 + i * 100, 740 - i * 30, 0xC0C0C0);
         }},
        {"boxes", [](Surface& s) {
             s.Box(-16, -7, 465, 333, 0x0000FF);
             s.DrawStyle = DrawStyleDot;
             s.Box(950, 700, 14, 22, 0x00FFFF);
             s.FillStyle = FillStyleSolid;
             s.FillColor = 0x804020;
             s.DrawStyle = DrawStyleSolid;
             s.Box(120, 90, 800, 600, 0xFFFFFF);
             s.FilledBox(-22.5f, 300, 200, 1000, 0x102030);
         }},
        {"circles and points", [](Surface& s) {
             s.Circle(-7, -7, 160, 0xFF00FF);
             s.FillStyle = FillStyleSolid;
             s.FillColor = 0x00A0A0;
             s.Circle(480, 360, 300, 0xFFFF00);
             s.Circle(955, 715, 90, 0x0000FF);
             for (int i = 0; i < 40; ++i) s.PSet(-16.0f + i * 25, -16.0f + i * 19, 0xFFFFFF);
             for (int i = 0; i < 40; ++i) s.SetPixel(i * 2 - 3, 47 - i, 0x777777);
         }},
        {"gradient triangles", [&](Surface& s) {
             triangles(s, {{-3, -2, 5, 1, 0, 4}, {-40, -30, 70, 10, 20, 60}, {63, 47, 30, 2, 1, 40},
                           {10, 10, 14, 12, 11, 15}, {62, 0, 66, 3, 60, 5}, {-1000000, -5, 1000000, 20, 31, 2000000}});
         }},
        {"block copies", [&](Surface& s) {
             s.BitBlt(-4, -3, 13, 9, source, 0, 0, RasterOp::SrcCopy);
             s.BitBlt(20, 15, 13, 9, source, 0, 0, RasterOp::SrcInvert);
             s.BitBlt(55, 41, 13, 9, source, 0, 0, RasterOp::SrcAnd);
             s.BitBlt(2, 30, 13, 9, source, 0, 0, RasterOp::SrcPaint);
             s.StretchBlt(-6, 10, 39, 27, source, 0, 0, 13, 9, RasterOp::SrcCopy);
         }},
        {"erasing over the persistent picture", [](Surface& s) {
             s.Line(0, 0, 960, 720, 0xFFFFFF);
             s.MakePersistent();
             s.Line(0, 720, 960, 0, 0x00FF00);
             s.Cls();
             s.SetBackColor(0x404040);
         }},
        {"clearing everything", [](Surface& s) {
             s.ClearAll(0x2F2F2F);
             s.Line(-15, 100, 700, 100, 0xFFFFFF);
         }},
        {"text", [](Surface& s) {
             s.CurrentX = -20;
             s.CurrentY = -10;
             s.ForeColor = 0xFFFFFF;
             s.Print("Clipped text\r\nsecond line");
         }},
    };
    std::vector<QRect> clips = {{0, 0, w, h},  {0, 0, 1, 1},      {1, 1, 10, 7},   {w - 1, h - 1, 1, 1},
                                {20, 13, 17, 9}, {-5, -5, 12, 9}, {w - 3, 0, 10, h}, {0, h - 2, w, 2},
                                {30, 0, 1, h},  {0, 0, 0, 0},     {70, 50, 5, 5}};
    std::mt19937 rng(5);
    for (int i = 0; i < 12; ++i) {
        const int x = static_cast<int>(rng() % w), y = static_cast<int>(rng() % h);
        clips.emplace_back(x, y, 1 + static_cast<int>(rng() % (w - x)), 1 + static_cast<int>(rng() % (h - y)));
    }
    // The same noise under both drawings, so that a pixel left alone is told from one drawn.
    auto noise = [&](Surface& s) {
        std::mt19937 fill(11);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) s.SetPixel(x, y, fill() & 0xFFFFFF);
    };
    for (const Op& op : ops) {
        Surface whole(w, h);
        noise(whole);
        const QImage before = Snapshot(whole);
        op.draw(whole);
        const QImage all = Snapshot(whole);
        int changed = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) changed += all.pixel(x, y) != before.pixel(x, y);
        EXPECT_GT(changed, 20) << op.name;  // the figure draws something to compare
        for (const QRect& clip : clips) {
            Surface cut(w, h);
            noise(cut);
            cut.SetClip(clip.x(), clip.y(), clip.width(), clip.height());
            op.draw(cut);
            cut.ClearClip();
            const QImage got = Snapshot(cut);
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool inside = clip.contains(x, y);
                    wrong += got.pixel(x, y) != (inside ? all : before).pixel(x, y);
                }
            EXPECT_EQ(wrong, 0) << op.name << " clip " << clip.x() << "," << clip.y() << " " << clip.width() << "x"
                                << clip.height();
        }
    }
    // The clip keeps to the image as it is resized, and clearing it draws everywhere again.
    Surface s(10, 10);
    s.SetClip(2, 2, 20, 20);
    EXPECT_EQ(s.DrawBounds().Right, 10);
    s.SetPixelSize(30, 30);
    EXPECT_EQ(s.DrawBounds().Right, 22);
    s.ClearClip();
    EXPECT_FALSE(s.Clipped());
    EXPECT_EQ(s.DrawBounds().Right, 30);
    EXPECT_EQ(s.DrawBounds().Left, 0);
}

// Inside a tick of the main timer the event loop paints as soon as the tick
// returns: a picture shown there more than once (the redraw switched on, then
// refreshed with frames over it) is painted once, after the tick, showing the
// last drawing. Outside a tick a refresh still paints at once.
TEST(Surface, InsideATickTheViewPaintsOnceAfterTheTick) {
    QWidget window;
    window.resize(200, 120);
    Surface s(100, 100);
    SurfaceView view(&s, &window);
    testsupport::PaintCounter counter;
    view.installEventFilter(&counter);
    window.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

    for (int round = 0; round < 2; ++round) {
        counter.count = 0;
        {
            TickScope tick;
            s.SetRedraw(false);
            s.PSet(150 + round * 15, 150, 0xFFFFFF);
            s.SetRedraw(true);
            s.Refresh();
            s.Refresh();
            EXPECT_EQ(counter.count, 0) << round;  // nothing is painted inside the tick
        }
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(counter.count, 1) << round;
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.pixel(10 + round, 10) & 0xFFFFFF, 0xFFFFFFu) << round;
    }
    counter.count = 0;
    s.Refresh();
    EXPECT_EQ(counter.count, 1);  // outside a tick: at once
}
