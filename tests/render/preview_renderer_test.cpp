#include "services/settings_file.h"
#include "render/preview_renderer.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <set>
#include <vector>

#include "render/rulers.h"
#include "render_test_support.h"
#include "services/app_globals.h"
#include "services/colour_model.h"

using rendertest::CountColour;
using rendertest::SetStitches;
using rendertest::Snapshot;

namespace {
class PreviewRendering : public ::testing::Test {
protected:
    void SetUp() override { rendertest::ResetAll(); }
};
uint32_t Thread(int entry) { return static_cast<uint32_t>(Engine.ThreadPalette[entry].RGB[1]); }
}  // namespace

TEST_F(PreviewRendering, ClearsToBlackOrTilesTheTexture) {
    Surface s(10, 7);
    s.SetBackColor(0xFFFFFF);
    PreparePreview(s);
    EXPECT_EQ(CountColour(s, 0), 70);
    EXPECT_EQ(PreviewRenderer.PreviewGreys[0], 0x404040u);
    EXPECT_EQ(PreviewRenderer.PreviewGreys[3], 0x303030u);

    Surface texture(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) texture.SetPixel(x, y, static_cast<uint32_t>(0x100000 * (x + 1) + 0x10 * (y + 1)));
    Engine.TextureControl = &texture;
    PreparePreview(s);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(s.GetPixel(x, y), texture.GetPixel(x % 3, y % 2)) << x << "," << y;
    EXPECT_EQ(PreviewRenderer.PreviewGreys[0], 0x606060u);
    EXPECT_EQ(PreviewRenderer.PreviewGreys[1], 0x808080u);
    EXPECT_EQ(PreviewRenderer.PreviewGreys[2], 0x909090u);
    EXPECT_EQ(PreviewRenderer.PreviewGreys[3], 0x202020u);
}

TEST_F(PreviewRendering, AxisParallelPlainStitchesAreExactlyTheThreadColour) {
    SetStitches({{-10, -10, 1, 1}, {10, -10, 0, 1}, {10, 10, 0, 2}});
    Surface s(100, 100);  // centre pixel (50, 50); one unit is one pixel
    DrawStitches(s, nullptr, nullptr, nullptr, 1.0f);
    for (int x = 40; x < 60; ++x) EXPECT_EQ(s.GetPixel(x, 40), Thread(1)) << x;
    for (int y = 40; y < 60; ++y) EXPECT_EQ(s.GetPixel(60, y), Thread(2)) << y;
    EXPECT_EQ(s.GetPixel(60, 60), 0u);  // the last pixel is left out
    // The hidden jump drew nothing: only the two stitches are lit.
    EXPECT_EQ(CountColour(s, 0), 100 * 100 - 40);
    EXPECT_TRUE(s.HasPicture());
    EXPECT_EQ(s.Picture(), s.Image());
}

TEST_F(PreviewRendering, JumpsAndTheEndMarkerWhenShown) {
    SetStitches({{-20, 0, 1, 1}});
    Settings.ShowJumps = true;
    Surface s(100, 100);
    DrawStitches(s, nullptr, nullptr, nullptr, 1.0f);
    // The jump line from the centre in the jump grey, dash-dot-dot (gaps).
    const int jumpPixels = CountColour(s, 0x606060);
    EXPECT_GT(jumpPixels, 5);
    EXPECT_LT(jumpPixels, 20);
    // The end marker: the outline of a plus sign around the last point (30, 50).
    std::set<std::pair<int, int>> expected;
    int x = 32, y = 52;
    const int steps[12][2] = {{0, 8}, {-4, 0}, {0, -8}, {-8, 0}, {0, -4}, {8, 0},
                              {0, -8}, {4, 0}, {0, 8},  {8, 0},  {0, 4},  {-8, 0}};
    for (const auto& st : steps) {
        const int n = std::abs(st[0]) + std::abs(st[1]);
        for (int k = 0; k < n; ++k) expected.insert({x + k * (st[0] / n), y + k * (st[1] / n)});
        x += st[0];
        y += st[1];
    }
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 52);
    std::set<std::pair<int, int>> white;
    for (int py = 0; py < 100; ++py)
        for (int px = 0; px < 100; ++px)
            if (s.GetPixel(px, py) == 0xFFFFFF) white.insert({px, py});
    EXPECT_EQ(white, expected);
    EXPECT_EQ(white.size(), 80u);
    EXPECT_FALSE(white.count({30, 50}));  // the plus sign is an outline
}

TEST_F(PreviewRendering, OnlyTheZeroRecordClearsAndDrawsNothingElse) {
    Settings.ShowBoundingBox = true;
    Settings.StitchDotMode = 1;
    Settings.RulersMode = 1;
    Engine.ObjectRanges[0] = {-10, -10};
    Engine.ObjectRanges[1] = {10, 10};
    Surface s(60, 60), h(60, 60), v(60, 60);
    s.SetBackColor(0x123456);
    s.MakePersistent();
    Engine.RulerMarkX = 5;
    DrawStitches(s, nullptr, &h, &v, 1.0f);
    EXPECT_EQ(CountColour(s, 0), 3600);
    EXPECT_FALSE(s.HasPicture());
    // The cleared picture lost the main window's ruler mark with the rest: the
    // mark is known gone, so the next pointer move draws no stray line.
    EXPECT_FLOAT_EQ(Engine.RulerMarkX, 100000);
    EXPECT_EQ(Engine.ZoomFactor, 1.0f);
}

TEST_F(PreviewRendering, MarksDesignBoxAndDefaults) {
    struct Case {
        int dotMode;
        float factor;
        float radius;
    } cases[] = {{5, 1.0f, 30}, {5, 2.0f, 45}, {11, 1.0f, 45}, {2, 1.0f, 15}};
    for (const Case& c : cases) {
        rendertest::ResetAll();
        SetStitches({{0, 0, 0, 1}});
        Settings.StitchDotMode = static_cast<int16_t>(c.dotMode);
        Surface s(100, 100);
        DrawStitches(s, nullptr, nullptr, nullptr, c.factor);
        // The mark at the centre reaches radius r (twips) and no further.
        const int rp = static_cast<int>(c.radius) / 15;
        const int kind = c.dotMode & 3;
        if (kind == 1) {
            EXPECT_EQ(s.GetPixel(50 + rp, 50), 0x808080u) << c.dotMode;
            EXPECT_EQ(s.GetPixel(50 + rp + 1, 50), 0u);
        } else if (kind == 2) {
            EXPECT_EQ(s.GetPixel(50 + rp, 50 + rp), 0x808080u);
            EXPECT_EQ(s.GetPixel(50 + rp, 50), 0x808080u);
        } else {
            EXPECT_EQ(s.GetPixel(50 - rp, 50 - rp), 0x808080u);
            EXPECT_EQ(s.GetPixel(50 + rp - 1, 50 - rp + 1), 0x808080u);
        }
    }
    // ZoomFactor 0 is drawn as 1 and stays 1; ShadeWidth and SimDelay get their defaults.
    rendertest::ResetAll();
    Engine.ZoomFactor = 0;
    SetStitches({{10, 0, 0, 1}});
    Settings.ShowBoundingBox = true;
    Engine.ObjectRanges[0] = {0, -5};
    Engine.ObjectRanges[1] = {10, 5};
    Surface s(100, 100);
    DrawStitches(s, nullptr, nullptr, nullptr, 1.0f);
    EXPECT_EQ(Engine.ZoomFactor, 1.0f);
    EXPECT_EQ(Engine.ShadeWidth, 2);
    EXPECT_EQ(Settings.SimDelay, 50);
    EXPECT_EQ(s.GetPixel(50, 45), 0x404040u);  // box corner, dotted
    // The magnifier's box is twice as large.
    Surface g(200, 200);
    DrawStitches(g, nullptr, nullptr, nullptr, 2.0f);
    EXPECT_EQ(g.GetPixel(100, 90), 0x404040u);
    EXPECT_EQ(g.GetPixel(100, 110), 0x404040u);  // the bottom-left corner, 20 pixels down
}

TEST_F(PreviewRendering, ShadedLookUsesItsOwnTableAndPutsTheLookBack) {
    SetStitches({{20, 0, 0, 3}});
    Settings.Effect3D = 1;
    // The swatches' shared table is left as a swatch painter left it.
    SetGradientColors(0, 0, 0);
    SetGradientColors(1, 0xFFFFFF, 0);
    Surface s(100, 100);
    DrawStitches(s, nullptr, nullptr, nullptr, 1.0f);
    EXPECT_EQ(Settings.Effect3D, 1);
    EXPECT_EQ(PreviewRenderer.PreviewShades.GradEnabled, 0);
    EXPECT_EQ(GradFill.GradEnabled, 1);
    EXPECT_EQ(GradFill.GradColours.Upper(), 1);
    // The band covers rows 48..52 along the stitch, lighter than its dark edge colour.
    const uint32_t dark = MixColours(Thread(3), 0, 11);
    EXPECT_NE(s.GetPixel(55, 50), 0u);
    EXPECT_NE(s.GetPixel(55, 48), 0u);
    EXPECT_EQ(s.GetPixel(55, 46), 0u);
    EXPECT_NE(s.GetPixel(55, 50), dark);
    // The slow redraw draws plain lines and gives the look back.
    App.NeedleSimRunning = true;
    Surface p(100, 100);
    DrawStitches(p, nullptr, nullptr, nullptr, 1.0f);
    App.NeedleSimRunning = false;
    EXPECT_EQ(Settings.Effect3D, 1);
    EXPECT_EQ(p.GetPixel(55, 50), Thread(3));
    EXPECT_EQ(p.GetPixel(55, 49), 0u);
}

TEST_F(PreviewRendering, TheMagnifierLeavesTheHoverStateAlone) {
    SetStitches({{20, 0, 0, 1}});
    Engine.HoverObject = 2;
    ObjectFrames.SelectionState[0].X = 3;
    Surface glass(200, 200);
    DrawStitches(glass, nullptr, nullptr, nullptr, 2.0f);
    EXPECT_EQ(Engine.HoverObject, 2);
    EXPECT_EQ(ObjectFrames.SelectionState[0].X, 3);
    Surface prv(100, 100);
    DrawStitches(prv, nullptr, nullptr, nullptr, 1.0f);
    EXPECT_EQ(Engine.HoverObject, 0);
    EXPECT_EQ(ObjectFrames.SelectionState[0].X, -100000);
}

TEST_F(PreviewRendering, RulersAreLaidOverByAndThenOr) {
    SetStitches({{-100, -60, 1, 1}, {100, 60, 0, 2}, {-100, 60, 0, 4}});
    Settings.ShowJumps = true;
    Surface bare(300, 200);
    DrawStitches(bare, nullptr, nullptr, nullptr, 1.0f);

    Settings.RulersMode = 1;
    Surface prv(300, 200), h, v;
    h.SetPixelSize(1, 60);
    v.SetPixelSize(60, 1);
    DrawRulers(prv, &h, &v);
    Engine.RulerMarkX = 7;
    Engine.RulerMarkY = 8;
    DrawStitches(prv, nullptr, &h, &v, 1.0f);
    EXPECT_FLOAT_EQ(Engine.RulerMarkX, 100000);
    EXPECT_FLOAT_EQ(Engine.RulerMarkY, 100000);
    QImage expected = bare.Image().copy();
    auto combine = [&](int x, int y, uint32_t band0, uint32_t band1) {
        uint32_t* p = reinterpret_cast<uint32_t*>(expected.scanLine(y)) + x;
        *p = ((*p & band0) | band1) | 0xFF000000u;
    };
    const uint32_t* hb = reinterpret_cast<const uint32_t*>(h.Image().constBits());
    const int hs = h.StridePixels();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 300; ++x) combine(x, y, hb[y * hs + x], hb[(y + 30) * hs + x]);
    const uint32_t* vb = reinterpret_cast<const uint32_t*>(v.Image().constBits());
    const int vs = v.StridePixels();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 30; ++x) combine(x, y, vb[y * vs + x], vb[y * vs + x + 30]);
    EXPECT_EQ(prv.Image(), expected);
    // The ticks come out white over the dark preview.
    EXPECT_EQ(prv.GetPixel(150, 0), 0xFFFFFFu);

    // Rulers given but switched off: nothing laid over, marks kept.
    Settings.RulersMode = 0;
    Engine.RulerMarkX = 7;
    Surface off(300, 200);
    DrawStitches(off, nullptr, &h, &v, 1.0f);
    EXPECT_EQ(off.Image(), bare.Image());
    EXPECT_FLOAT_EQ(Engine.RulerMarkX, 7);
}

TEST_F(PreviewRendering, FarOffStitchesAreClipped) {
    SetStitches({{100000, 100000, 0, 1}, {-100000, 5, 0, 2}, {3.0e9f, -3.0e9f, 0, 1}});
    Settings.StitchDotMode = 3;
    Settings.ShowBoundingBox = true;
    Surface s(50, 50);
    DrawStitches(s, nullptr, nullptr, nullptr, 4.0f);
    EXPECT_GT(50 * 50 - CountColour(s, 0), 0);
}

TEST_F(PreviewRendering, ASwatchPaintedDuringTheDrawingCannotChangeItsShades) {
    SetStitches({{20, 0, 0, 1}, {20, 20, 0, 2}});
    Settings.Effect3D = 2;
    Surface undisturbed(100, 100);
    DrawStitches(undisturbed, nullptr, nullptr, nullptr, 1.0f);
    // A swatch repaint that runs while the drawing lets pending events run.
    bool painted = false;
    QTimer::singleShot(0, [&] {
        Surface swatch(29, 14);
        SetGradientColors(0, 0, 0);
        SetGradientColors(1, 0xFFFFFF, 0);
        DrawShadedSegment(swatch, 0, 105, 435, 105, 1, 6, ShadeRope);
        painted = true;
    });
    Surface prv(100, 100);
    DrawStitches(prv, nullptr, nullptr, nullptr, 1.0f);
    EXPECT_TRUE(painted);
    EXPECT_EQ(prv.Image(), undisturbed.Image());
    EXPECT_EQ(GradFill.GradEnabled, 1);
}

namespace {
// FNV-1a over the picture's pixel rows.
uint64_t PictureDigest(const Surface& s) {
    uint64_t h = 1469598103934665603ull;
    const QImage& img = s.Image();
    for (int y = 0; y < img.height(); ++y) {
        const uchar* row = img.constScanLine(y);
        for (int i = 0; i < img.width() * 4; ++i) h = (h ^ row[i]) * 1099511628211ull;
    }
    return h;
}

// A look of the preview, and the digest of its picture that the
// stitch-by-stitch drawing gave.
struct LookDigest {
    int16_t effect, dots;
    bool jumps;
    float factor;
    uint64_t digest;
};

// Draws the design's stitches into the picture in that look.
void DrawInLook(Surface& s, const LookDigest& look) {
    Settings.Effect3D = look.effect;
    Settings.StitchDotMode = look.dots;
    Settings.ShowJumps = look.jumps;
    DrawStitches(s, nullptr, nullptr, nullptr, look.factor);
}
}  // namespace

// A fixed random design drawn in each look, with points, jumps, far-off
// stitches and colour entries outside the sequence, must give the very
// pictures that the straightforward drawing code gave (digests stored from it).
TEST_F(PreviewRendering, PicturesStayThoseOfTheReferenceDrawing) {
    uint32_t seed = 20261219;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const int n = 4000;
    Engine.Stitches.Redim(0, n);
    for (int i = 1; i <= n; ++i) {
        DesignStitch& d = Engine.Stitches[i];
        const float range = i % 97 == 0 ? 6000.0f : 240.0f;
        d.X = (static_cast<float>(next() % 20001) / 10000.0f - 1.0f) * range;
        d.Y = (static_cast<float>(next() % 20001) / 10000.0f - 1.0f) * range * 0.7f;
        d.Kind = next() % 10 == 0 ? 1 : 0;
        d.ColourSlot = static_cast<uint8_t>(next() % 10);
    }
    Engine.ColourSequence.Redim(0, 8);
    const int sequence[9] = {0, 3, 1, 7, 2, 9, 5, 6, 4};
    for (int i = 0; i <= 8; ++i) Engine.ColourSequence[i] = static_cast<int16_t>(sequence[i]);
    const LookDigest looks[] = {{0, 1, true, 1.0f, 17253672098090721148ull},
                          {1, 0, false, 1.0f, 13252383253911019579ull},
                          {2, 4 | 2, true, 1.0f, 1302283829872704157ull},
                          {2, 3, false, 2.0f, 1854158420466321501ull}};
    for (const LookDigest& look : looks) {
        Surface s(420, 310);
        DrawInLook(s, look);
        EXPECT_EQ(PictureDigest(s), look.digest) << "look " << look.effect << " at " << look.factor;
    }
}

// A long wandering design that leaves the picture on every side for
// hundreds of stitches at a time, and comes back across each edge, drawn in
// each look and at the magnifier's powers: the pictures must stay those the
// stitch-by-stitch drawing gave (digests stored from it).
TEST_F(PreviewRendering, DesignsMostlyOffThePictureStayTheSame) {
    uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const int n = 30000;
    Engine.Stitches.Redim(0, n);
    float x = 0, y = 0, vx = 0, vy = 0;
    for (int i = 1; i <= n; ++i) {
        // a slow drift with small steps, so runs of stitches stay off or on together
        vx = vx * 0.98f + (static_cast<float>(next() % 2001) / 1000.0f - 1.0f) * 1.5f;
        vy = vy * 0.98f + (static_cast<float>(next() % 2001) / 1000.0f - 1.0f) * 1.5f;
        x = std::clamp(x + vx, -900.0f, 900.0f);
        y = std::clamp(y + vy, -700.0f, 700.0f);
        DesignStitch& d = Engine.Stitches[i];
        d.X = x;
        d.Y = y;
        d.Kind = next() % 23 == 0 ? 1 : 0;
        d.ColourSlot = static_cast<uint8_t>(next() % 9);
        if (i % 4999 == 0) d.X = (i % 2 ? 1 : -1) * 3.0e9f;  // far beyond, and back
    }
    Engine.ColourSequence.Redim(0, 8);
    for (int i = 0; i <= 8; ++i) Engine.ColourSequence[i] = static_cast<int16_t>(1 + (i * 3) % 7);
    const LookDigest looks[] = {{0, 0, false, 1.0f, 11261620921672373640ull}, {0, 1, true, 1.0f, 668510740663699170ull},
                          {1, 0, false, 1.0f, 17933971575958423030ull}, {2, 4 | 2, true, 1.0f, 17156216191493848277ull},
                          {2, 3, false, 2.0f, 17748304069650617854ull}, {2, 0, false, 4.0f, 6572868758587838690ull},
                          {0, 0, true, 4.0f, 677357312604762160ull}};
    for (const LookDigest& look : looks) {
        Surface s(300, 220);
        DrawInLook(s, look);
        EXPECT_EQ(PictureDigest(s), look.digest) << "look " << look.effect << " at " << look.factor;
    }
}

// Runs of stitches just beyond each edge, a fraction of a pixel to a few
// pixels out, where a mark, a band or the last pixel of a line can still
// reach in; some runs start with a stitch from inside the picture.
TEST_F(PreviewRendering, RunsJustBeyondAnEdgeStayTheSame) {
    const LookDigest looks[] = {{0, 0, true, 1.0f, 2690584923453421962ull},     {0, 1, false, 1.0f, 16082752106920041995ull},
                          {0, 2 | 4, false, 1.0f, 15822674289727590701ull}, {0, 3, false, 1.0f, 16814388693540667156ull},
                          {1, 0, false, 1.0f, 15384581890818150993ull},     {2, 0, true, 1.0f, 99246644318020438ull},
                          {2, 1, false, 2.0f, 459277507336811085ull},       {1, 2, false, 4.0f, 12603244987951933708ull}};
    const int w = 120, h = 90;
    for (const LookDigest& look : looks) {
        // The edges in design units at this power (one unit is 15 f twips).
        const float unit = 15.0f * look.factor;
        const float halfW = w * 15 * 0.5f / unit, halfH = h * 15 * 0.5f / unit;
        std::vector<DesignStitch> list{{0, 0, 0, 0}};
        auto pad = [&](int to) {  // inside stitches up to an index
            while (static_cast<int>(list.size()) < to) list.push_back({0, 0, 0, 1});
        };
        const float distances[] = {0.05f, 0.5f, 0.95f, 1.02f, 1.5f, 2.1f, 3.0f, 4.2f, 5.5f, 8.0f};
        int k = 0;
        for (int edge = 0; edge < 4; ++edge) {
            for (float d : distances) {
                for (bool fromInside : {false, true}) {
                    ++k;
                    // from inside: the first stitch out starts a run of 64
                    pad((static_cast<int>(list.size()) / 64 + 1) * 64 - (fromInside ? 0 : 5));
                    // beyond the edge by d pixels of the picture, in design units
                    const float out = d * 15 / unit;
                    for (int j = 0; j < 140; ++j) {
                        const float along = (static_cast<float>(j % 29) / 14.0f - 1.0f) * 0.8f;
                        const float wobble = static_cast<float>(j % 3) * 0.1f / look.factor;
                        float x = 0, y = 0;
                        switch (edge) {
                        case 0: x = -halfW - out - wobble; y = along * halfH; break;
                        case 1: x = halfW + out + wobble; y = along * halfH; break;
                        case 2: y = -halfH - out - wobble; x = along * halfW; break;
                        default: y = halfH + out + wobble; x = along * halfW; break;
                        }
                        list.push_back({x, y, static_cast<uint8_t>((j + k) % 17 == 0 ? 1 : 0),
                                        static_cast<uint8_t>(1 + (j / 7 + k) % 7)});
                    }
                }
            }
        }
        Engine.Stitches.Redim(0, static_cast<int>(list.size()) - 1);
        for (size_t i = 0; i < list.size(); ++i) Engine.Stitches[static_cast<int>(i)] = list[i];
        Surface s(w, h);
        DrawInLook(s, look);
        EXPECT_EQ(PictureDigest(s), look.digest) << "look " << look.effect << " dots " << look.dots << " at "
                                                 << look.factor << " lit " << w * h - CountColour(s, 0);
    }
}

// The magnifier draws only the part of its picture that its frame shows: a
// drawing clipped to a rectangle, with the coordinates of the whole picture,
// must give inside it exactly the pixels of the whole drawing and leave each
// pixel outside it alone, in every look, band width, stitch mark, pen and
// power, for clips anywhere (the edges, one pixel, beyond the picture).
TEST_F(PreviewRendering, AClippedDrawingIsTheWholeDrawingCut) {
    const int w = 180, h = 130;
    uint32_t seed = 30;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<DesignStitch> list{{0, 0, 0, 0}};
    float x = 0, y = 0;
    for (int i = 1; i <= 5000; ++i) {
        // short satin-like zigzags wandering over and beyond the picture, with
        // long moves now and then
        const bool far = i % 150 == 0;
        x = std::clamp(x + (static_cast<float>(next() % 2001) / 1000.0f - 1.0f) * (far ? 60.0f : 4.0f), -70.0f, 70.0f);
        y = std::clamp(y + (static_cast<float>(next() % 2001) / 1000.0f - 1.0f) * (far ? 45.0f : 3.0f), -50.0f, 50.0f);
        list.push_back({x, y, static_cast<uint8_t>(next() % 19 == 0 ? 1 : 0), static_cast<uint8_t>(next() % 9)});
    }
    // Points a fraction of a pixel to a pixel either side of the top-left
    // corner at each power, where the pixel rule truncates toward zero.
    for (float f : {1.0f, 2.0f, 4.0f}) {
        const float ox = -w * 0.5f / f, oy = -h * 0.5f / f;  // the picture's corner in design units
        for (float d : {-1.4f, -1.0f, -0.6f, -0.5f, -0.4f, -0.05f, 0.0f, 0.05f, 0.5f, 1.0f, 1.6f})
            for (float e : {-0.6f, 0.0f, 0.4f, 1.1f}) list.push_back({ox + d / f, oy + e / f, 0, static_cast<uint8_t>(3)});
    }
    // Runs of stitches just beyond each edge of one clip at each power, a
    // fraction of a pixel to a few pixels out, where a mark, a band or the last
    // pixel of a line can still reach in; each starts a run of 64.
    const QRect target(60, 40, 61, 37);
    for (float f : {1.0f, 2.0f, 4.0f}) {
        auto unitsX = [&](float px) { return (px - w * 0.5f) / f; };
        auto unitsY = [&](float py) { return (py - h * 0.5f) / f; };
        const float distances[] = {0.05f, 0.5f, 0.95f, 1.02f, 1.5f, 2.1f, 3.0f, 4.2f, 5.5f, 8.0f};
        for (int edge = 0; edge < 4; ++edge) {
            for (float d : distances) {
                while (list.size() % 64 != 0)
                    list.push_back({unitsX(target.center().x()), unitsY(target.center().y()), 0, 2});
                for (int j = 0; j < 140; ++j) {
                    const float along = static_cast<float>(j % 29) / 28.0f;
                    const float wobble = static_cast<float>(j % 3) * 0.1f;
                    float px = 0, py = 0;
                    switch (edge) {
                    case 0: px = target.left() - d - wobble; py = target.top() + along * target.height(); break;
                    case 1: px = target.left() + target.width() + d + wobble; py = target.top() + along * target.height(); break;
                    case 2: py = target.top() - d - wobble; px = target.left() + along * target.width(); break;
                    default: py = target.top() + target.height() + d + wobble; px = target.left() + along * target.width(); break;
                    }
                    list.push_back({unitsX(px), unitsY(py), static_cast<uint8_t>(j % 17 == 0 ? 1 : 0),
                                    static_cast<uint8_t>(1 + (j / 7 + edge) % 7)});
                }
            }
        }
    }
    Engine.Stitches.Redim(0, static_cast<int>(list.size()) - 1);
    for (size_t i = 0; i < list.size(); ++i) Engine.Stitches[static_cast<int>(i)] = list[i];
    Engine.ColourSequence.Redim(0, 8);
    for (int i = 0; i <= 8; ++i) Engine.ColourSequence[i] = static_cast<int16_t>(1 + (i * 5) % 7);
    Engine.ObjectRanges[0] = {-40, -30};
    Engine.ObjectRanges[1] = {40, 35};

    Surface texture(7, 5);
    for (int ty = 0; ty < 5; ++ty)
        for (int tx = 0; tx < 7; ++tx) texture.SetPixel(tx, ty, static_cast<uint32_t>(0x0B0907 * (tx + 2 * ty)));
    struct Look {
        int16_t effect, dots;
        int shadeWidth, pen;
        bool jumps, box, textured;
        float factor;
    };
    const Look looks[] = {{0, 0, 2, 1, false, false, false, 2.0f}, {0, 1, 2, 1, true, true, false, 2.0f},
                          {0, 2 | 4, 2, 1, true, false, true, 4.0f}, {0, 3, 2, 3, false, false, false, 2.0f},
                          {1, 0, 2, 1, false, false, false, 2.0f}, {1, 1, 5, 1, true, true, true, 4.0f},
                          {2, 0, 2, 1, false, false, false, 2.0f}, {2, 0, 1, 1, true, false, false, 4.0f},
                          {2, 2, 7, 1, false, true, false, 2.0f},  {2, 8 | 3, 12, 1, true, false, true, 1.0f},
                          {3, 0, 4, 1, false, false, false, 2.0f}};
    std::vector<QRect> clips = {{0, 0, w, h},          {0, 0, 1, 1},        {0, 0, 20, 14},       {1, 1, 19, 13},
                                {w - 25, h - 18, 25, 18}, {w - 1, 0, 1, h},   {0, h - 1, w, 1},     {60, 40, 61, 37},
                                {-30, -20, 50, 40},    {w - 10, h - 10, 50, 50}, {w, 0, 30, 30},    {0, 0, 0, 0},
                                target,                target.adjusted(1, 1, -1, -1), target.adjusted(-1, -1, 1, 1)};
    for (int i = 0; i < 14; ++i) {
        const int cx = static_cast<int>(next() % w), cy = static_cast<int>(next() % h);
        clips.emplace_back(cx, cy, 1 + static_cast<int>(next() % 70), 1 + static_cast<int>(next() % 50));
    }
    const uint32_t untouched = 0x123456;
    for (const Look& look : looks) {
        Settings.Effect3D = look.effect;
        Settings.StitchDotMode = look.dots;
        Settings.ShowJumps = look.jumps;
        Settings.ShowBoundingBox = look.box;
        Engine.ShadeWidth = static_cast<int16_t>(look.shadeWidth);
        Engine.TextureControl = look.textured ? &texture : nullptr;
        const std::string name = "look " + std::to_string(look.effect) + " dots " + std::to_string(look.dots) +
                                 " band " + std::to_string(look.shadeWidth) + " at " + std::to_string(look.factor);
        Surface whole(w, h);
        whole.DrawWidth = look.pen;
        DrawStitches(whole, nullptr, nullptr, nullptr, look.factor);
        const QImage all = Snapshot(whole);
        ASSERT_GT(w * h - CountColour(whole, PixelToColour(all.pixel(0, h / 2))), 500) << name;
        for (const QRect& clip : clips) {
            Surface cut(w, h);
            cut.ClearAll(untouched);
            cut.DrawWidth = look.pen;
            cut.SetClip(clip.x(), clip.y(), clip.width(), clip.height());
            DrawStitches(cut, nullptr, nullptr, nullptr, look.factor);
            cut.ClearClip();
            const QImage got = Snapshot(cut);
            int wrongInside = 0, wrongOutside = 0;
            for (int py = 0; py < h; ++py)
                for (int px = 0; px < w; ++px) {
                    if (clip.contains(px, py))
                        wrongInside += got.pixel(px, py) != all.pixel(px, py);
                    else
                        wrongOutside += got.pixel(px, py) != ColourToPixel(untouched);
                }
            EXPECT_EQ(wrongInside, 0) << name << " clip " << clip.x() << "," << clip.y() << " " << clip.width() << "x"
                                      << clip.height();
            EXPECT_EQ(wrongOutside, 0) << name << " clip " << clip.x() << "," << clip.y();
        }
    }
    Engine.TextureControl = nullptr;
}
