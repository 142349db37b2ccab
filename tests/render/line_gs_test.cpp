// LineGS: the anti-aliased line's pixel alphas, its caps and blending, the
// binding and write-back, and the spreading of ellipses and arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/surface.h"
#include "render/line_gs.h"

// Forwards to the single-pixel plot and the angle step, so that tests can check them without
// drawing a whole line or circle.
struct LineGSProbe {
    static void Plot(LineGS& g, int x, int y, int alpha) { g.DibPlotPixel(x, y, alpha); }
    static float Step(int radius, int mode) { return LineGS::DibAngleStep(radius, mode); }
};

namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0x0000FF;  // 0x00BBGGRR

// One blended channel: the rule the class follows.
uint32_t Blend(uint32_t pen, uint32_t old, int alpha) {
    // Dividing by 256 instead of 255 loses a little each time: equal channels of 255 blend to 254.
    // Red over white at alpha 127 gives 254 in red and 255 * 128 / 256 = 127 in green and blue, so
    // 0x7F7FFE.
    return alpha > 252 ? pen : (pen * alpha + old * (255 - alpha)) / 256;
}
// The colour a pixel of colour old takes under pen with alpha.
uint32_t Blended(uint32_t pen, uint32_t old, int alpha) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) out |= Blend((pen >> shift) & 255, (old >> shift) & 255, alpha) << shift;
    return out;
}

// A picture with a LineGS bound to it, and a list of the error texts shown. The picture is
// declared before g, so it outlives the object bound to it. The error callback captures this, so a
// Bound must stay where it was built and not be copied.
struct Bound {
    Surface picture;
    LineGS g;
    std::vector<std::string> boxes;
    Bound(int w, int h, uint32_t back = White) : picture(w, h) {
        // The background has to be set before the binding, because DIB copies the pixels as they
        // are at that moment.
        picture.SetBackColor(back);
        g.ErrorBox = [this](const std::string& text) { boxes.push_back(text); };
        g.DIB(&picture, w, h);
    }
    // The buffer's pixel as 0x00BBGGRR.
    uint32_t At(int x, int y) const { return PixelToColour(g.DibPixels[static_cast<size_t>(y * g.DibWidth + x)]); }
};

using AlphaMap = std::map<std::pair<int, int>, int>;

// Every pixel of the buffer has the colour the alpha map gives it over white.
void ExpectAlphas(const Bound& b, const AlphaMap& alphas, uint32_t pen) {
    // The whole buffer is compared, so a stray pixel fails as surely as a missing one. An entry
    // with alpha 0 differs from no entry: plotting at 0 turns white into 0xFEFEFE, while an
    // untouched pixel stays 0xFFFFFF.
    for (int y = 0; y < b.g.DibHeight; ++y)
        for (int x = 0; x < b.g.DibWidth; ++x) {
            auto it = alphas.find({x, y});
            const uint32_t want = it == alphas.end() ? White : Blended(pen, White, it->second);
            EXPECT_EQ(b.At(x, y), want) << "pixel (" << x << ", " << y << ")";
        }
}

}  // namespace

TEST(LineGS, BindingCopiesThePicturesPixelsAndDescribesTheBuffer) {
    Surface picture(7, 4);
    picture.SetBackColor(0x123456);
    picture.SetPixel(2, 3, 0xABCDEF);
    LineGS g;
    g.DIB(&picture, 7, 4);
    EXPECT_TRUE(g.DibLoaded);
    EXPECT_EQ(g.DibHeader.Size, 40u);
    EXPECT_EQ(g.DibHeader.Width, 7);
    // A negative height is the bitmap header's way of saying that the top row comes first.
    EXPECT_EQ(g.DibHeader.Height, -4);
    EXPECT_EQ(g.DibHeader.Planes, 1);
    EXPECT_EQ(g.DibHeader.BitCount, 32);
    EXPECT_EQ(g.DibHeader.Compression, 0u);
    // The size is counted in pixels, 7 x 4, and not in bytes.
    EXPECT_EQ(g.DibHeader.SizeImage, 28u);
    ASSERT_EQ(g.DibPixels.size(), 28u);
    // blue, green, red, fourth byte; top row first, x fastest
    EXPECT_EQ(g.DibPixels[0] & 0xFFFFFFu, 0x563412u);
    // Row 3, column 2 is element 23. Red and blue change places between a colour value and a
    // buffer pixel, so 0xABCDEF is stored as 0xEFCDAB; the mask leaves the fourth byte out.
    EXPECT_EQ(g.DibPixels[3 * 7 + 2] & 0xFFFFFFu, 0xEFCDABu);
}

// A line of no length plots nothing at all, not even at alpha 0, which would show as 0xFEFEFE.
TEST(LineGS, ADotDrawsNothing) {
    Bound b(6, 6);
    b.g.LineDIB(2, 2, 2, 2, Red);
    ExpectAlphas(b, {}, Red);
}

TEST(LineGS, LineAlphasCapsAndSideWeights) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        AlphaMap alphas;
    };
    AlphaMap flat5, flat4, diagonal;
    // (1,5)-(5,5): full row 5, rows 4 and 6 at 128 and 127, caps 127 and 0.
    for (int x = 1; x <= 5; ++x) {
        // The middle row is full and the two side rows share 255 between them, 128 + 127 here and
        // 170 + 85 for the shorter line.
        flat5[{x, 5}] = 255;
        flat5[{x, 4}] = 128;
        flat5[{x, 6}] = 127;
    }
    flat5[{0, 5}] = 127;
    flat5[{6, 5}] = 127;
    // These cap pixels are plotted with alpha 0, so they must be in the map although they add no
    // colour.
    flat5[{0, 4}] = 0;
    flat5[{6, 6}] = 0;
    // (1,5)-(4,5): e starts at 1, so the sides share 170 and 85.
    for (int x = 1; x <= 4; ++x) {
        flat4[{x, 5}] = 255;
        flat4[{x, 4}] = 170;
        flat4[{x, 6}] = 85;
    }
    flat4[{0, 5}] = 127;
    flat4[{5, 5}] = 127;
    flat4[{0, 4}] = 0;
    flat4[{5, 6}] = 0;
    // (0,0)-(4,4) is steep: each row 128, 255, 127; the end caps 85 and 127
    // (the start's lie outside the picture).
    for (int k = 0; k <= 4; ++k) {
        // For k = 0 the left neighbour would be at x = -1, outside the picture.
        if (k > 0) diagonal[{k - 1, k}] = 128;
        diagonal[{k, k}] = 255;
        diagonal[{k + 1, k}] = 127;
    }
    diagonal[{5, 5}] = 85;
    diagonal[{4, 5}] = 127;
    const Case cases[] = {{"flat 1-5", 1, 5, 5, 5, flat5}, {"flat 1-4", 1, 5, 4, 5, flat4},
                          {"diagonal", 0, 0, 4, 4, diagonal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh white buffer, as ExpectAlphas assumes white under every pixel.
        Bound b(9, 9);
        b.g.LineDIB(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2),
                    static_cast<int16_t>(c.y2), Red);
        ExpectAlphas(b, c.alphas, Red);
        EXPECT_TRUE(b.boxes.empty());
    }
}

TEST(LineGS, BlendingDividesBy256AndOnlyAbove252SetsThePen) {
    Bound b(4, 1);
    LineGSProbe::Plot(b.g, 0, 0, 0);  // the pen is black: 255 x 255 \ 256
    EXPECT_EQ(b.At(0, 0), 0xFEFEFEu);
    b.g.SetRGBComponents(0x0080FF);
    // 253 is the lowest alpha that sets the pen colour exactly. At 252 the blend gives 0x0280FE:
    // red 65025 / 256 = 254, green 33021 / 256 = 128 and blue 765 / 256 = 2.
    LineGSProbe::Plot(b.g, 1, 0, 253);
    EXPECT_EQ(b.At(1, 0), 0x0080FFu);
    LineGSProbe::Plot(b.g, 2, 0, 252);
    EXPECT_EQ(b.At(2, 0), Blended(0x0080FF, White, 252));
    EXPECT_NE(b.At(2, 0), 0x0080FFu);
    const uint32_t fourth = b.g.DibPixels[1] & 0xFF000000u;
    EXPECT_EQ(fourth, 0xFF000000u);  // the fourth byte stays as read
    // In a buffer of 4 x 1 these three points would index elements -1, 4 and 4, all outside it, so
    // the plot has to drop them.
    LineGSProbe::Plot(b.g, -1, 0, 255);  // outside: skipped
    LineGSProbe::Plot(b.g, 4, 0, 255);
    LineGSProbe::Plot(b.g, 0, 1, 255);
    EXPECT_EQ(b.At(3, 0), White);
}

// The low byte is red and the third byte blue, so 0x336699 splits into red 0x99, green 0x66 and
// blue 0x33.
TEST(LineGS, PenComponentsOfAColour) {
    LineGS g;
    g.SetRGBComponents(0x336699);
    EXPECT_EQ(g.PenColour, 0x336699u);
    EXPECT_EQ(g.PenR, 0x99);
    EXPECT_EQ(g.PenG, 0x66);
    EXPECT_EQ(g.PenB, 0x33);
    g.SetRGBComponents(0xFF000000u | 0x336699);  // not a system colour we know: its plain part
    g.SetRGBComponents(0);
    EXPECT_EQ(g.PenR + g.PenG + g.PenB, 0);
}

// Points beyond the edge are dropped one by one while the rest of the line is still drawn. The
// start cap at x = 1 keeps its usual 127, and the second line's end cap stops at -1, -1, still
// outside.
TEST(LineGS, ALineLeavingThePictureDrawsItsInsidePixels) {
    Bound b(5, 5);
    b.g.LineDIB(2, 2, 40, 2, Red);
    b.g.LineDIB(-30, -30, -2, -2, Red);  // wholly outside
    for (int x = 2; x < 5; ++x) EXPECT_EQ(b.At(x, 2), Red) << x;
    EXPECT_EQ(b.At(1, 2), Blended(Red, White, 127));
    EXPECT_EQ(b.At(0, 0), White);
}

TEST(LineGS, ThePictureChangesOnlyWhenWrittenBackAndReleaseUnbinds) {
    Bound b(8, 8);
    b.g.LineDIB(1, 1, 6, 1, Red);
    // The line is in the buffer by now, but the picture is unchanged until Array2Pic.
    EXPECT_EQ(b.picture.GetPixel(3, 1), White);
    // The argument decides what follows the copy: false keeps the binding for more drawing, true
    // releases it.
    b.g.Array2Pic(false);
    EXPECT_EQ(b.picture.GetPixel(3, 1), Red);
    EXPECT_TRUE(b.g.DibLoaded);
    b.g.LineDIB(1, 6, 6, 6, Red);  // still bound
    b.g.Array2Pic(true);
    EXPECT_EQ(b.picture.GetPixel(3, 6), Red);
    EXPECT_FALSE(b.g.DibLoaded);
    EXPECT_TRUE(b.boxes.empty());

    // Unbound: every drawing call shows the box and draws nothing; the write-back does nothing.
    b.picture.SetPixel(3, 3, White);
    b.g.LineDIB(0, 3, 7, 3, Red);
    b.g.CircleDIB(4, 4, 2, 2, Red, 0);
    b.g.ArcDIB(4, 4, 2, 2, 0, 90, Red, 0);
    b.g.Array2Pic(true);
    // Three boxes for four calls: the line, the circle and the arc each report once, and the
    // write-back stays silent.
    EXPECT_EQ(b.boxes, (std::vector<std::string>{"DIB error", "DIB error", "DIB error"}));
    EXPECT_EQ(b.picture.GetPixel(3, 3), White);

    LineGS fresh;  // never bound
    std::string shown;
    fresh.ErrorBox = [&](const std::string& text) { shown = text; };
    fresh.LineDIB(0, 0, 3, 3, Red);
    EXPECT_EQ(shown, "DIB error");
}

// The step shrinks as the radius grows, which keeps the points about equally far apart along the
// curve: 0.534 / 10 = 0.0534 for radius 10 in mode 1. The sign of the radius does not matter, and
// 0 counts as 1, which avoids a division by zero. Modes 0 and 3 take steps twice as long as mode
// 1.
TEST(LineGS, AngleStepByModeAndRadius) {
    EXPECT_FLOAT_EQ(LineGSProbe::Step(10, 1), 0.05340707f);
    EXPECT_FLOAT_EQ(LineGSProbe::Step(-10, 0), 0.10681413f);
    EXPECT_FLOAT_EQ(LineGSProbe::Step(0, 1), 0.5340707f);
    EXPECT_FLOAT_EQ(LineGSProbe::Step(0, 3), 1.0681413f);
}

TEST(LineGS, CircleIsSymmetricAboutItsCentreAndLiesOnItsRadius) {
    const int cx = 20, cy = 20, r = 10;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Bound b(41, 41);
        b.g.CircleDIB(cx, cy, r, r, Red, mode);
        int changed = 0;
        // The loop stops at 39 because the mirror of 40 would be -1, outside the buffer.
        for (int y = 1; y < 40; ++y)
            for (int x = 1; x < 40; ++x) {
                const bool hit = b.At(x, y) != White;
                // The centre lies on the corner between pixels 19 and 20, so x mirrors to 39 - x:
                // column 10 pairs with column 29.
                EXPECT_EQ(hit, b.At(2 * cx - 1 - x, y) != White) << x << "," << y;
                EXPECT_EQ(hit, b.At(x, 2 * cy - 1 - y) != White) << x << "," << y;
                if (!hit) continue;
                ++changed;
                // Half a pixel is added to measure from the pixel's middle. The rightmost pixel,
                // 29, 20, is about 9.51 from the centre; the tolerance of 1.6 leaves room for the
                // soft side pixels.
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                EXPECT_NEAR(d, r, 1.6) << x << "," << y;
            }
        // Without a minimum count, a circle that drew nothing would pass the symmetry checks.
        EXPECT_GT(changed, 40);
        EXPECT_EQ(b.At(cx, cy), White);
        // The extremes are uneven around 20, at 10 and 29, because of the same half-pixel centre.
        for (auto [x, y] : {std::pair{cx + r - 1, cy}, {cx - r, cy}, {cx, cy + r - 1}, {cx, cy - r}})
            EXPECT_NE(b.At(x, y), White) << x << "," << y;
    }
}

TEST(LineGS, ArcsRunFromBelowTheCentreClockwiseAndWrapPastTheEnd) {
    const int cx = 20, cy = 20, r = 10;
    // Looks at a block of 3 x 3 pixels, since the curve's outermost pixel can lie one short of
    // centre plus radius, at 29 and not 30.
    auto touched = [&](const Bound& b, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (b.At(x + dx, y + dy) != White) return true;
        return false;
    };
    Bound quarter(41, 41);
    quarter.g.ArcDIB(cx, cy, r, r, 0, 90, Red, 1);
    EXPECT_TRUE(touched(quarter, cx, cy + r));   // 0: straight below
    EXPECT_TRUE(touched(quarter, cx + r, cy));   // 90: to the right
    EXPECT_FALSE(touched(quarter, cx - r, cy));
    EXPECT_FALSE(touched(quarter, cx, cy - r));
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            if (quarter.At(x, y) != White) {
                // The quarter must stay to the right of and below the centre; 2 pixels are allowed
                // for the line's width and caps at its ends.
                EXPECT_GE(x, cx - 2);
                EXPECT_GE(y, cy - 2);
            }

    // With the start greater than the end, the arc runs on past 360: from the left at 270, through
    // the bottom at 0, to the right at 90. The top, at 180, stays untouched.
    Bound wrapped(41, 41);  // 270 to 90 goes on through 360
    wrapped.g.ArcDIB(cx, cy, r, r, 270, 90, Red, 1);
    EXPECT_TRUE(touched(wrapped, cx - r, cy));
    EXPECT_TRUE(touched(wrapped, cx, cy + r));
    EXPECT_TRUE(touched(wrapped, cx + r, cy));
    EXPECT_FALSE(touched(wrapped, cx, cy - r));
}
