#include "services/settings_file.h"
#include "render/rulers.h"

#include <gtest/gtest.h>

#include "common/ruler_labels.h"
#include "render_test_support.h"

using rendertest::Snapshot;

namespace {
class Rulers : public ::testing::Test {
protected:
    void SetUp() override {
        rendertest::ResetAll();
        Settings.RulersMode = 1;
        h.SetPixelSize(1, 60);
        v.SetPixelSize(60, 1);
    }
    // Tick positions of the top row of the horizontal ruler, in pixels.
    std::vector<int> TopRowTicks() const {
        std::vector<int> xs;
        for (int x = 0; x < h.PixelWidth(); ++x)
            if (h.GetPixel(x, 0) == 0) xs.push_back(x);
        return xs;
    }
    Surface h, v;
};
}  // namespace

TEST_F(Rulers, BandOneIsTheInverseOfBandZero) {
    Surface prv(600, 400);
    DrawRulers(prv, &h, &v);
    ASSERT_EQ(h.PixelWidth(), 600);
    ASSERT_GE(h.PixelHeight(), 60);
    ASSERT_EQ(v.PixelHeight(), 400);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 600; ++x)
            ASSERT_EQ(h.GetPixel(x, y + 30), ~h.GetPixel(x, y) & 0xFFFFFFu) << x << "," << y;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(v.GetPixel(x + 30, y), ~v.GetPixel(x, y) & 0xFFFFFFu);
    EXPECT_FLOAT_EQ(Engine.RulerDrawnWidth, 9000);
    EXPECT_FLOAT_EQ(Engine.RulerDrawnHeight, 6000);
    EXPECT_TRUE(h.HasPicture());
}

TEST_F(Rulers, MillimetresAtZoomOne) {
    Surface prv(600, 400);  // 9000 twips wide
    DrawRulers(prv, &h, &v);
    // Ticks 0 to 69 on each side of the centre: 139 positions.
    const std::vector<int> ticks = TopRowTicks();
    EXPECT_EQ(ticks.size(), 139u);
    EXPECT_EQ(ticks.front(), 39);  // 4500 - 69 steps = 588 twips
    EXPECT_EQ(ticks.back(), 560);  // 4500 + 69 steps = 8411.8 twips
    // The centre tick is a long one (250 twips: 16 pixel rows), a millimetre tick short (150: 10).
    for (int y = 0; y < 16; ++y) EXPECT_EQ(h.GetPixel(300, y), 0u) << y;
    EXPECT_EQ(h.GetPixel(300, 16), 0xFFFFFFu);
    EXPECT_EQ(h.GetPixel(303, 9), 0u);
    EXPECT_EQ(h.GetPixel(303, 10), 0xFFFFFFu);
    // The fifth millimetre has a middle tick (200 twips: 13 rows).
    EXPECT_EQ(h.GetPixel(318, 12), 0u);
    EXPECT_EQ(h.GetPixel(318, 13), 0xFFFFFFu);
    // Numbers stand below the long ticks, from row 16 on.
    int ink = 0;
    for (int y = 17; y < 30; ++y)
        for (int x = 290; x < 310; ++x) ink += h.GetPixel(x, y) != 0xFFFFFF;
    EXPECT_GT(ink, 3);
}

TEST_F(Rulers, UnitsSkipsAndNarrowPreviews) {
    struct Case {
        int units;
        float zoom;
        float width;
        size_t ticks;
    } cases[] = {
        // eighths at zoom 2: step 360, skip round(1.35) = 1; half 4500 -> 12 - 1 = 11
        {2, 2.0f, 9000, 23},
        // tenths at zoom 0.75: step 108, skip round(4.5) = 4; half 4500 -> 41 - 4 = 37
        {1, 0.75f, 9000, 75},
        // narrower than two skips: no tick at all
        {0, 1.0f, 900, 0},
    };
    for (const Case& c : cases) {
        Settings.DisplayUnits = static_cast<int16_t>(c.units);
        Engine.ZoomFactor = c.zoom;
        Engine.RulerDrawnWidth = 0;
        Engine.RulerDrawnHeight = 0;
        Surface prv;
        prv.SetSize(c.width, 3000);
        DrawRulers(prv, &h, &v);
        EXPECT_EQ(TopRowTicks().size(), c.ticks) << c.units;
        EXPECT_FLOAT_EQ(Engine.RulerDrawnWidth, c.width);
        EXPECT_EQ(h.PixelWidth(), static_cast<int>(c.width / 15));
    }
}

TEST_F(Rulers, RebuiltOnlyWhenTheSizeChangesAndOnlyWithRulers) {
    Surface prv(600, 400);
    DrawRulers(prv, &h, &v);
    const QImage first = Snapshot(h);
    h.PSet(15, 15, 0x00FF00);  // a change a rebuild would wipe
    const QImage marked = Snapshot(h);
    DrawRulers(prv, &h, &v);
    EXPECT_EQ(Snapshot(h), marked);
    Engine.RulerDrawnWidth = 0;
    DrawRulers(prv, &h, &v);
    EXPECT_EQ(Snapshot(h), first);

    Settings.RulersMode = 0;
    Engine.RulerDrawnWidth = 0;
    DrawRulers(prv, &h, &v);
    EXPECT_FLOAT_EQ(Engine.RulerDrawnWidth, 0);
    Settings.RulersMode = 1;
    DrawRulers(prv, &h, nullptr);
    EXPECT_FLOAT_EQ(Engine.RulerDrawnWidth, 0);
}

namespace {
// One centimetre (millimetres) or one inch (both inch units) along a ruler, in twips.
double WholeUnitTwips(int units, double zoom) { return units == 0 ? zoom * 566.929133858268 : zoom * 1440; }
}  // namespace

TEST_F(Rulers, NumbersReadTheWholeUnitsFromTheCentre) {
    // The centre reads 0, the first centimetre 1 and so on: each number is
    // compared with the ruler font's own print of the expected digits.
    Surface prv(600, 400);
    DrawRulers(prv, &h, &v);
    const std::vector<rulertest::Run> top = rulertest::NumberRuns(h, true);
    const std::vector<rulertest::Run> left = rulertest::NumberRuns(v, false);
    // 0 in the middle, 1 to 6 (top) and 1 to 4 (left) on each side
    EXPECT_EQ(top.size(), 13u);
    EXPECT_EQ(left.size(), 9u);
    EXPECT_EQ(rulertest::CheckNumbers(h, true, 4500, WholeUnitTwips(0, 1)), "");
    EXPECT_EQ(rulertest::CheckNumbers(v, false, 3000, WholeUnitTwips(0, 1)), "");
    // the middle run is the one under the centre tick (pixel 300)
    bool centre = false;
    for (const rulertest::Run& r : top) centre |= r.first <= 300 && r.last >= 299;
    EXPECT_TRUE(centre);
}

TEST_F(Rulers, NumbersNeverTouchAndTicksNeverFillTheBandAtAnyZoom) {
    // The View menu's zooms and the small zooms that fit to window gives a long
    // text, on the designed preview and on a maximised one.
    const float zooms[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f,
                           0.4f, 0.3f, 0.2f, 0.1f, 0.05f, 0.02f, 0.01f, 4.5f, 8.0f};
    const struct {
        int w, h;
    } sizes[] = {{600, 400}, {1570, 850}};
    for (const auto& size : sizes)
        for (int units = 0; units <= 2; ++units)
            for (float zoom : zooms) {
                Settings.DisplayUnits = static_cast<int16_t>(units);
                Engine.ZoomFactor = zoom;
                Engine.RulerDrawnWidth = Engine.RulerDrawnHeight = 0;
                Surface prv(size.w, size.h);
                DrawRulers(prv, &h, &v);
                const std::string where =
                    "units " + std::to_string(units) + " zoom " + std::to_string(zoom) + " width " + std::to_string(size.w);
                const double unit = WholeUnitTwips(units, zoom);
                EXPECT_EQ(rulertest::CheckNumbers(h, true, size.w * 7.5, unit), "") << where;
                EXPECT_EQ(rulertest::CheckNumbers(v, false, size.h * 7.5, unit), "") << where;
                EXPECT_LT(rulertest::TickBandFill(h, true), 0.55) << where;
                EXPECT_LT(rulertest::TickBandFill(v, false), 0.55) << where;
                // each ruler reaches out to its ends: the outermost tick lies
                // within the skip (about 40 pixels) and two steps of the edge
                const int reach = 100 + static_cast<int>(2 * unit / 8 / 15);
                const std::vector<int> ticks = TopRowTicks();
                ASSERT_FALSE(ticks.empty()) << where;
                EXPECT_LT(ticks.front(), reach) << where;
                int lowest = v.PixelHeight();
                for (int y = 0; y < v.PixelHeight(); ++y)
                    if (v.GetPixel(0, y) == 0) {
                        lowest = y;
                        break;
                    }
                EXPECT_LT(lowest, reach) << where;
                // numbers there are, except where a whole unit is wider than the half ruler
                if (unit * 2 < size.w * 7.5) EXPECT_GE(rulertest::NumberRuns(h, true).size(), 3u) << where;
            }
}
