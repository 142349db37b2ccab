#include "services/settings_file.h"
#include "render/rulers.h"

#include <gtest/gtest.h>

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
