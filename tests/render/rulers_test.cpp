#include "services/settings_file.h"
#include "render/rulers.h"
#include "render/preview_renderer.h"

#include <gtest/gtest.h>

#include "common/ruler_labels.h"
#include "render_test_support.h"

#include <map>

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
    // Draws both rulers for prv from scratch, in units at zoom.
    void DrawRulersAfresh(Surface& prv, int units, float zoom) {
        Settings.DisplayUnits = static_cast<int16_t>(units);
        Engine.ZoomFactor = zoom;
        Engine.RulerDrawnWidth = Engine.RulerDrawnHeight = 0;
        DrawRulers(prv, &h, &v);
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
        Surface prv;
        prv.SetSize(c.width, 3000);
        DrawRulersAfresh(prv, c.units, c.zoom);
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
                Surface prv(size.w, size.h);
                DrawRulersAfresh(prv, units, zoom);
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

namespace {
// A number printed alone as the left ruler prints it, its top at pixel row 0.
struct LeftNumber {
    std::vector<uint32_t> pixels;  // row * Across + column
    int rows = 0;
    int first = 1 << 30, last = -1;  // ink columns
    int top = 1 << 30, bottom = -1;  // ink rows
    static constexpr int Across = 240;
};
// The centre's number is printed twice on the same place.
LeftNumber PrintLeftNumber(const Surface& ruler, const std::string& text, int times) {
    LeftNumber n;
    n.rows = static_cast<int>(ruler.TextHeight(text) / 15) + 4;
    Surface ref(LeftNumber::Across, n.rows);
    ref.ClearAll(0xFFFFFF);
    ref.Font = ruler.Font;
    ref.ForeColor = 0;
    for (int i = 0; i < times; ++i) {
        ref.CurrentX = 235;
        ref.CurrentY = 0;
        ref.Print(text);
    }
    for (int y = 0; y < n.rows; ++y)
        for (int x = 0; x < LeftNumber::Across; ++x) {
            const uint32_t c = ref.GetPixel(x, y);
            n.pixels.push_back(c);
            if (c != 0xFFFFFFu) {
                n.first = std::min(n.first, x), n.last = std::max(n.last, x);
                n.top = std::min(n.top, y), n.bottom = std::max(n.bottom, y);
            }
        }
    return n;
}
}  // namespace

TEST_F(Rulers, TheLeftRulersWidestNumberIsDrawnWholeOnAHugeDesign) {
    // A design of metres fits the preview only at a small zoom: the left
    // ruler's numbers run to three and four digits ("200", "1000"). Each
    // stands whole in the ruler's first band and comes out whole on the preview.
    const struct {
        int w, h;
    } sizes[] = {{1570, 850}, {600, 400}};
    const float zooms[] = {0.05f, 0.03f, 0.01f, 0.005f, 0.002f};
    int widestDigits = 0;
    std::map<std::string, LeftNumber> printed;
    for (const auto& size : sizes)
        for (int units = 0; units <= 2; ++units)
            for (float zoom : zooms) {
                Surface prv(size.w, size.h);
                DrawRulersAfresh(prv, units, zoom);
                const std::string where = "units " + std::to_string(units) + " zoom " + std::to_string(zoom) +
                                          " height " + std::to_string(size.h);
                const int band = v.PixelWidth() / 2;
                ASSERT_GE(band, 30) << where;
                // The preview of a design with the rulers laid over it, and without them.
                rendertest::SetStitches({{-100, -60, 1, 1}, {100, 60, 0, 2}});
                DrawStitches(prv, nullptr, &h, &v, 1.0f);
                Surface bare(size.w, size.h);
                DrawStitches(bare, nullptr, nullptr, nullptr, 1.0f);
                const double centre = size.h * 7.5, unit = WholeUnitTwips(units, zoom);
                // Rows with number ink right of the ticks, in runs: one run, one number.
                std::vector<std::pair<int, int>> runs;
                for (int y = 0; y < v.PixelHeight(); ++y) {
                    bool ink = false;
                    for (int x = 15; x < band && !ink; ++x) ink = v.GetPixel(x, y) != 0xFFFFFFu;
                    if (!ink) continue;
                    if (!runs.empty() && y - runs.back().second < 3) runs.back().second = y;
                    else runs.push_back({y, y});
                }
                int labels = 0;
                for (const auto& [runTop, runBottom] : runs) {
                    if (runTop == 0 || runBottom == v.PixelHeight() - 1) continue;  // cut by an end
                    const double middle = (runTop + runBottom + 1) * 0.5 * 15;
                    const long reach = static_cast<long>(std::ceil(300 / unit)) + 1;
                    const long near = std::lround((middle - centre) / unit);
                    bool found = false;
                    for (long k = near - reach; k <= near + reach && !found; ++k) {
                        const std::string text = std::to_string(std::labs(k));
                        const std::string key = text + (k == 0 ? "+" : "");
                        auto it = printed.find(key);
                        if (it == printed.end()) it = printed.emplace(key, PrintLeftNumber(v, text, k == 0 ? 2 : 1)).first;
                        const LeftNumber& n = it->second;
                        const int64_t origin =
                            Surface::TwipsToPixelY(static_cast<float>(centre + k * unit - v.TextHeight(text) / 2));
                        if (n.last < 0 || origin + n.top > runTop || origin + n.bottom < runBottom) continue;
                        // The number's whole print, every column of it, is what the band holds.
                        bool same = true;
                        for (int y = std::max(0, n.top - 1); y <= n.bottom + 1 && y < n.rows && same; ++y) {
                            const int64_t at = origin + y;
                            if (at < 0 || at >= v.PixelHeight()) continue;
                            for (int x = 15; x < LeftNumber::Across && same; ++x) {
                                const uint32_t want = n.pixels[static_cast<size_t>(y) * LeftNumber::Across + x];
                                const uint32_t got = x < band ? v.GetPixel(x, static_cast<int>(at)) : 0xFFFFFFu;
                                same = got == want;
                            }
                        }
                        if (!same) continue;
                        found = true;
                        ++labels;
                        widestDigits = std::max(widestDigits, static_cast<int>(text.size()));
                        // On the preview its black ink is white, and around it the preview shows.
                        for (int y = n.top; y <= n.bottom; ++y)
                            for (int x = n.first; x <= n.last; ++x) {
                                const uint32_t ink = n.pixels[static_cast<size_t>(y) * LeftNumber::Across + x];
                                const int py = static_cast<int>(origin + y);
                                if (ink == 0u || ink == 0xFFFFFFu)
                                    ASSERT_EQ(prv.GetPixel(x, py), ink == 0 ? 0xFFFFFFu : bare.GetPixel(x, py))
                                        << where << ": " << text << " on the preview at " << x;
                            }
                    }
                    EXPECT_TRUE(found) << where << ": the number ink of rows " << runTop << "-" << runBottom
                                       << " is no whole number of its place";
                }
                EXPECT_GE(labels, 3) << where;
            }
    EXPECT_GE(widestDigits, 4);
}
