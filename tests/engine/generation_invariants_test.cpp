// A real text in a shipped lettering font, generated in every stitch style by
// both application methods, must give a well-formed stitch list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "services/settings_file.h"
#include "common/test_support.h"
#include "engine/design_model.h"
#include "engine/generator.h"
#include "platform/font_resources.h"
#include "platform/font_surface.h"
#include "services/app_globals.h"

namespace {

class GenerationInvariants : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RegisterFontFile(FontFile())); }
    static void TearDownTestSuite() { UnregisterFontFile(FontFile()); }
    static std::string FontFile() { return testsupport::ProgramDir() + "/Fonts/URWGothic-Book.otf"; }
};

void ExpectWellFormed(int style, int method) {
    SCOPED_TRACE("style " + std::to_string(style) + ", method " + std::to_string(method));
    const auto& st = Engine.Stitches;
    const int32_t top = st.Upper();
    ASSERT_GT(top, 10);

    // Counts match the list; the closing jump at the end is not counted.
    int32_t stitches = 0, jumps = 0;
    for (int32_t i = 0; i < top; ++i) (st[i].Kind == 0 ? stitches : jumps)++;
    EXPECT_EQ(Engine.StitchCount, stitches);
    EXPECT_EQ(Engine.JumpCount, jumps);
    EXPECT_EQ(st[top].Kind, 1);
    EXPECT_EQ(st[top].ColourSlot, st[top - 1].ColourSlot);

    // Every coordinate is finite and inside the measured box (which rounds to whole units).
    const auto& r = Engine.ObjectRanges;
    EXPECT_LT(r[0].X, r[1].X);
    EXPECT_LT(r[0].Y, r[1].Y);
    for (int32_t i = 0; i <= top; ++i) {
        ASSERT_TRUE(std::isfinite(st[i].X) && std::isfinite(st[i].Y)) << i;
        ASSERT_GE(st[i].X, r[0].X - 0.5f) << i;
        ASSERT_LE(st[i].X, r[1].X + 0.5f) << i;
        ASSERT_GE(st[i].Y, r[0].Y - 0.5f) << i;
        ASSERT_LE(st[i].Y, r[1].Y + 0.5f) << i;
    }
    // Centred on the origin.
    EXPECT_LE(std::abs(r[0].X + r[1].X), 1);
    EXPECT_LE(std::abs(r[0].Y + r[1].Y), 1);

    // Colour entries run 1, 2, ... without a gap and every one is used.
    const int entries = Engine.ColourSequence[0];
    ASSERT_GE(entries, 1);
    EXPECT_EQ(st[0].ColourSlot, 1);
    for (int32_t i = 1; i < top; ++i) {
        const int step = st[i].ColourSlot - st[i - 1].ColourSlot;
        ASSERT_TRUE(step == 0 || step == 1) << i;
    }
    EXPECT_EQ(st[top - 1].ColourSlot, entries);
    for (int e = 1; e <= entries; ++e) EXPECT_EQ(Engine.ColourSequence[e], 7);
    const bool twoRuns = style == 4 || style == 5;
    EXPECT_EQ(entries, twoRuns ? (method == 0 ? 3 * 5 : 3) : 1);

    // Every figure starts with a jump: the list does, every block does, and a
    // run never stitches across from one figure to the next.
    EXPECT_EQ(st[0].Kind, 1);
    for (int g = 1; g <= 5; ++g) {
        const GlyphRec& rec = Engine.Glyphs[g];
        EXPECT_EQ(rec.Character, "Hello"[g - 1]);
        ASSERT_GT(rec.PartCount[0], 0);
        for (int p = 0; p < 3; ++p) {
            if (rec.PartCount[p] == 0) continue;
            ASSERT_LE(rec.PartStart[p] + rec.PartCount[p], top);
            EXPECT_EQ(st[rec.PartStart[p]].Kind, 1) << "letter " << g << " part " << p;
            for (int32_t i = rec.PartStart[p]; i < rec.PartStart[p] + rec.PartCount[p]; ++i)
                ASSERT_EQ(st[i].ColourSlot, rec.PartColour[p]);
        }
        EXPECT_EQ(rec.PartCount[1] > 0, twoRuns);
        EXPECT_GE(rec.Box[0], r[0].X);
        EXPECT_LE(rec.Box[2], r[1].X);
        EXPECT_GE(rec.Box[1], r[0].Y);
        EXPECT_LE(rec.Box[3], r[1].Y);
    }
    if (style <= 2) {
        for (int32_t i = 1; i < top; ++i) ASSERT_FALSE(st[i].Kind == 1 && st[i - 1].Kind == 1) << i;
    }
    EXPECT_GT(Engine.ThumbWidth, Engine.ThumbHeight);
}

TEST_P(GenerationInvariants, HelloInEveryStyle) {
    const int method = GetParam();
    FontSurface surface;
    surface.ScaleWidth = 9000;
    surface.ScaleHeight = 6000;
    for (int style = 0; style <= 14; ++style) {
        Engine = {};
    Settings = {};
        App.TwipsPerPixelX = 15;
        App.TwipsPerPixelY = 15;
        Engine.FontName = "URW Gothic";
        Settings.RulersMode = 1;
        Settings.ApplicationMethod = static_cast<int16_t>(method);
        BuildDezozudud(surface, "Hello", 1050);
        if (style == 0) {
            EXPECT_EQ(surface.ResolvedFamily(), "URW Gothic");
        }
        for (int g = 1; g <= 5; ++g) Engine.Glyphs[g].Style = static_cast<int16_t>(style);
        Engine.KeepGlyphRecords = true;
        BuildDezozudud(surface, "Hello", 1050);
        ExpectWellFormed(style, method);
    }
}

INSTANTIATE_TEST_SUITE_P(BothMethods, GenerationInvariants, ::testing::Values(0, 1));

}  // namespace
