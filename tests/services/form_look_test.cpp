/*
 * Pins down the small rules behind a form's look by comparing each answer with a worked value:
 * codes read from tags, the star mark, list scrolling, frame and caption sizes, and colours. The
 * tests are independent of each other, though the caption test takes its scale from the global
 * App.
 */
#include "services/app_globals.h"
#include "services/form_look.h"

#include <gtest/gtest.h>

namespace {

TEST(FormLookRules, TagCaptionCode) {
    struct Case {
        const char* tag;
        bool caption;
        int16_t code;
    } cases[] = {
        {"1004", true, 0x1004}, {"1004+", true, 0x1004}, {"7106*", true, 0x7106}, {"71+06", true, 0x7106},
        {"7106*+", true, 0x7106}, {"0fff", true, 0x0FFF}, {"+", false, 0}, {"*", false, 0}, {"", false, 0},
        {"*1004", false, 0}, {"FFFF", true, -1},
    };
    for (const Case& c : cases) {
        int16_t code = 0;
        EXPECT_EQ(TagCaptionCode(c.tag, code), c.caption) << c.tag;
        // The code is checked for accepted tags only. FFFF is one of them and wraps to -1 in 16
        // bits.
        if (c.caption) EXPECT_EQ(code, c.code) << c.tag;
    }
}

TEST(FormLookRules, MarkedTag) {
    EXPECT_EQ(MarkedTag("7106", false), "7106*");
    EXPECT_EQ(MarkedTag("7106*", false), "7106*");
    EXPECT_EQ(MarkedTag("7106*", true), "7106");
    EXPECT_EQ(MarkedTag("7106*x*", true), "7106");
    EXPECT_EQ(MarkedTag("", false), "*");
}

TEST(FormLookRules, ListKeepsANeighbourOfTheSelectionInView) {
    // 20 entries, 5 rows visible from entry 3.
    EXPECT_EQ(NewTopRow(7, 3, 5, 20), 4);
    // Entry 3 is the first visible row, so the top moves up to 2. In the next cases -1 means no
    // scrolling.
    EXPECT_EQ(NewTopRow(3, 3, 5, 20), 2);
    EXPECT_EQ(NewTopRow(5, 3, 5, 20), -1);
    EXPECT_EQ(NewTopRow(0, 0, 5, 20), -1);
    EXPECT_EQ(NewTopRow(20, 16, 5, 20), -1);  // not below the number of entries
}

TEST(FormLookRules, FocusFrameLiesTwoPixelsOutside) {
    const PixelRect r = FocusFrameRect(150, 300, 435, 210);  // 10, 20, 29 x 14 pixels
    EXPECT_EQ(r, (PixelRect{8, 18, 8 + 29 + 4, 18 + 14 + 4}));
}

TEST(FormLookRules, ExtraCaptionHeight) {
    EXPECT_EQ(ExtraCaptionHeightFor(18), 0);
    EXPECT_EQ(ExtraCaptionHeightFor(22), 4 * App.TwipsPerPixelY);
}

TEST(FormLookRules, QtColours) {
    EXPECT_EQ(QtRgbOf(0x404000), 0xFF004040u);
    EXPECT_EQ(QtRgbOf(0xFFC0C0), 0xFFC0C0FFu);
}

}  // namespace
