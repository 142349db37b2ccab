// A whole generation drawn into a preview: the lettering comes out in its
// thread's shades on the letters and leaves the background black elsewhere.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "services/settings_file.h"
#include "common/test_support.h"
#include "engine/generator.h"
#include "ui/main/generation_driver.h"
#include "render_test_support.h"
#include "services/colour_model.h"

namespace {

// Generates twice because the glyph records have to exist before a style can be put on them. The
// first call fills Engine.Glyphs, the loop sets style 3 on each entry from 1 to Upper(), and the
// second call, with its flag true, runs with those styles in place.
void GenerateSatin(Surface& prv, const std::string& text) {
    GenerateDesign(&prv, text, nullptr, nullptr, false, 0x1006, nullptr, nullptr);
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) Engine.Glyphs[i].Style = 3;
    GenerateDesign(&prv, text, nullptr, nullptr, true, 0x1006, nullptr, nullptr);
}

}  // namespace

TEST(GeneratedDesign, HelloShadedCoversTheLettersAndLeavesTheBackground) {
    // Engine and Settings are globals shared with other tests, so they are reset before this
    // test's own values go in.
    rendertest::ResetAll();
    Engine.FontName = "Liberation Sans";
    Engine.LetterHeight = 0.8f;
    Settings.AutoZoomOn = true;
    Settings.Effect3D = 2;
    Surface prv(600, 400);
    GenerateSatin(prv, "Hello");
    ASSERT_EQ(Engine.Glyphs.Upper(), 5);
    ASSERT_GT(Engine.StitchCount, 100);
    EXPECT_FALSE(Engine.Generating);

    // The picture goes through a file and is read back with QImage, so the pixels checked are
    // those that SavePicture wrote.
    const std::string path = testsupport::MakeTempDir() + "/hello.bmp";
    ASSERT_TRUE(prv.SavePicture(path));
    const QImage saved(QString::fromStdString(path));
    ASSERT_EQ(saved.width(), 600);
    ASSERT_EQ(saved.height(), 400);

    // Design unit -> pixel, as the preview draws it.
    const double unit = Engine.LetterHeight * Engine.ZoomFactor;  // pixels per design unit
    // Design coordinates are relative to the middle of the 600 x 400 picture, so 0, 0 falls on
    // pixel 300, 200.
    auto px = [&](double u) { return static_cast<int>(std::floor(u * unit + 300)); };
    auto py = [&](double v) { return static_cast<int>(std::floor(v * unit + 200)); };
    const int margin = 4;  // the band's half-width and rounding
    std::vector<QRect> boxes;
    for (int i = 1; i <= 5; ++i) {
        const int32_t* b = Engine.Glyphs[i].Box;
        // A first coordinate still at 100000 marks a box that no stitch has reached; it would give
        // a useless rectangle below.
        ASSERT_NE(b[0], 100000) << "letter " << i << " has stitches";
        // QRect built from two points includes both corners, so the margin widens the box by 4
        // pixels on each side.
        boxes.emplace_back(QPoint(px(b[0]) - margin, py(b[1]) - margin), QPoint(px(b[2]) + margin, py(b[3]) + margin));
    }
    // Every lit pixel is a shade between the thread's dark tone and the thread colour.
    const uint32_t thread = static_cast<uint32_t>(Engine.ThreadPalette[7].RGB[1]);
    const uint32_t dark = static_cast<uint32_t>(MixColours(static_cast<int32_t>(thread), 0, 11));
    // The two tones may come in either order in a channel, and 2 levels either way are allowed for
    // rounding.
    auto between = [](int v, int a, int b) { return v >= std::min(a, b) - 2 && v <= std::max(a, b) + 2; };
    std::vector<int> lit(5, 0);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 600; ++x) {
            const QRgb p = saved.pixel(x, y);
            const bool black = (p & 0xFFFFFF) == 0;
            int inBox = -1;
            // Where the margins of neighbouring letters overlap, the later letter gets the pixel.
            for (int i = 0; i < 5; ++i)
                if (boxes[i].contains(x, y)) inBox = i;
            if (inBox < 0) {
                // An assertion stops at the first stray pixel instead of reporting thousands.
                ASSERT_TRUE(black) << "background at " << x << "," << y;
                continue;
            }
            // Black inside a box is allowed, since a letter does not fill its rectangle.
            if (black) continue;
            ++lit[inBox];
            // QRgb holds red in its high colour byte but the thread colour holds it in the low
            // one, so the channels are matched one by one.
            ASSERT_TRUE(between(qRed(p), thread & 0xFF, dark & 0xFF) &&
                        between(qGreen(p), (thread >> 8) & 0xFF, (dark >> 8) & 0xFF) &&
                        between(qBlue(p), (thread >> 16) & 0xFF, (dark >> 16) & 0xFF))
                << "colour " << std::hex << p << " at " << std::dec << x << "," << y;
        }
    }
    for (int i = 0; i < 5; ++i) {
        const int area = boxes[i].width() * boxes[i].height();
        // Multiplying avoids a fraction: a box of 60 x 100 pixels needs more than 1200 lit ones.
        EXPECT_GT(lit[i] * 5, area) << "letter " << i + 1 << " covers a fifth of its box";
    }
}
