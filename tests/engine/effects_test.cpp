// The angle, size and colour effects on the letter records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/design_model.h"
#include "engine/effects.h"

namespace {

// Sets up letter records by hand, without any font, and notes the regenerations that the effects
// ask for instead of running them.
class LetterEffects : public ::testing::Test {
protected:
    void SetUp() override {
        Engine = {};
        Effects = {};
        Effects.RequestRegenerate = [this](bool keep, int resize) { asked.emplace_back(keep, resize); };
        // An upper bound of 0 means that nothing has been generated, and then the angle and size
        // effects return without doing anything.
        Engine.Stitches.Redim(0, 1);  // a generated design
    }
    // The callback holds a pointer to this fixture, so it must not stay in the global Effects once
    // the fixture is gone.
    void TearDown() override { Effects = {}; }

    // Letters whose boxes are centred at the given x, on the given lines, in
    // a design whose half width is halfWidth; record 0 carries the line height.
    static void Letters(const std::vector<std::pair<int, float>>& lineAndCentre, int halfWidth, int lineHeight = 50,
                        const std::string& chars = "") {
        const int n = static_cast<int>(lineAndCentre.size());
        Engine.Glyphs.Redim(-1, n);
        int lines = 0;
        for (int i = 1; i <= n; ++i) {
            GlyphRec& g = Engine.Glyphs[i];
            g.LineNo = static_cast<int16_t>(lineAndCentre[i - 1].first);
            g.Character = chars.empty() ? 'A' : chars[i - 1];
            const float c = lineAndCentre[i - 1].second;
            // Entries 0 and 2 are the left and right edges. Their middle is what places a letter
            // within the design, so the box is made 20 wide around the wanted centre.
            g.Box[0] = static_cast<int32_t>(c - 10);
            g.Box[2] = static_cast<int32_t>(c + 10);
            lines = std::max(lines, static_cast<int>(g.LineNo));
        }
        // Record 0 holds the number of text lines. Counting from 0 keeps the negative lines of
        // added objects out of it.
        Engine.Glyphs[0].LineNo = static_cast<int16_t>(lines);
        Engine.Glyphs[0].OffsetY = static_cast<int16_t>(lineHeight);
        Engine.ObjectRanges[0] = {-halfWidth, -30};
        // The right edge lies 4 nearer to the middle than the left one: halfWidth 100 gives -100
        // to 96. The expected values below use W 100, the larger of the two distances.
        Engine.ObjectRanges[1] = {halfWidth - 4, 30};
    }

    // One entry per requested regeneration, in order: the keep flag and the resize value.
    std::vector<std::pair<bool, int>> asked;
};

TEST(EffectMaths, ArcSinAndArcCos) {
    EXPECT_NEAR(ArcSin(0.5f), 3.14159265 / 6, 1e-6);
    EXPECT_NEAR(ArcSin(-0.2f), -0.2013579, 1e-6);
    // At the ends the result must be exactly this constant, which is slightly less than pi, so
    // these lines compare without a tolerance.
    EXPECT_EQ(ArcSin(1), 3.1415925f / 2);
    EXPECT_EQ(ArcSin(-1), -3.1415925f / 2);
    EXPECT_EQ(ArcSin(0), 0.0f);
    EXPECT_EQ(ArcCos(1), 0.0f);
    EXPECT_EQ(ArcCos(-1), 3.1415925f);
    EXPECT_NEAR(ArcCos(0), 3.14159265 / 2, 1e-6);
    EXPECT_NEAR(ArcCos(0.5f), 3.14159265 / 3, 1e-6);
}

TEST_F(LetterEffects, ArcsAndWavesAtMedium) {
    // W 100, line height 50, one line: R = 100 x 2.5 + 50 = 300.
    struct Case {
        int kind;
        int16_t offset[3];
        int16_t turn[3];
    };
    // A letter at 60 moves by 300 - sqrt(300 x 300 - 60 x 60) = 6.06, so 6, and turns by arcsin(60
    // / 300) = 11.5 degrees, so 12. ArcDown reverses both signs. WaveUp takes its left half from
    // ArcUp and its right half from ArcDown, and WaveDown the other way round.
    const Case cases[] = {
        {ArcUp, {6, 0, 6}, {-12, 0, 12}},
        {ArcDown, {-6, 0, -6}, {12, 0, -12}},
        {WaveUp, {6, 0, -6}, {-12, 0, -12}},
        {WaveDown, {-6, 0, 6}, {12, 0, 12}},
    };
    for (const Case& c : cases) {
        Letters({{1, -60}, {1, 0}, {1, 60}}, 100);
        ApplyAngleEffect(c.kind, false);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Engine.Glyphs[i + 1].OffsetY, c.offset[i]) << c.kind << " letter " << i;
            EXPECT_EQ(Engine.Glyphs[i + 1].Rotation, c.turn[i]) << c.kind << " letter " << i;
        }
        // The angle kind sits in the lowest byte of EffectWord.
        EXPECT_EQ(Engine.EffectWord, c.kind);
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(LetterEffects, ALetterBeyondTheRadiusLiesOnIt) {
    // W 100 at Huge (1.5) with line height 0: R = 150.
    Engine.AngleEffectLevel = 2;
    Letters({{1, 400}, {1, -400}}, 100, 0);
    ApplyAngleEffect(ArcUp, false);
    // 400 / 150 is more than 1 and has no arc sine, so the letter is placed at the end of the arc:
    // a quarter turn towards its side, and a shift by the whole radius.
    EXPECT_EQ(Engine.Glyphs[1].Rotation, 90);
    EXPECT_EQ(Engine.Glyphs[2].Rotation, -90);
    EXPECT_EQ(Engine.Glyphs[1].OffsetY, 150);  // -(floor(0 - 150 + 0.5))
    EXPECT_EQ(Engine.Glyphs[2].OffsetY, 150);
}

TEST_F(LetterEffects, EachLineGetsTheRadiusOfTheLineAboveLessOneLineHeight) {
    // Two lines: R = 250 + 2 x 50 = 350 on line 1, 300 on line 2.
    Letters({{1, 60}, {1, 0}, {2, 60}, {2, -60}}, 100);
    ApplyAngleEffect(ArcUp, false);
    EXPECT_EQ(Engine.Glyphs[1].OffsetY, 5);
    EXPECT_EQ(Engine.Glyphs[1].Rotation, 10);
    EXPECT_EQ(Engine.Glyphs[3].OffsetY, 6);  // the first letter of line 2 already uses 300
    EXPECT_EQ(Engine.Glyphs[3].Rotation, 12);
    EXPECT_EQ(Engine.Glyphs[4].Rotation, -12);
}

TEST_F(LetterEffects, ZigzagStepsOverEveryLetterButBlanks) {
    struct Case {
        int16_t level;
        int16_t a;
    };
    // The step grows by 5 per level: 5 x (level + 2).
    for (const Case c : {Case{-1, 5}, Case{0, 10}, Case{1, 15}, Case{2, 20}}) {
        Engine.AngleEffectLevel = c.level;
        Letters({{1, -30}, {1, -10}, {1, 10}, {1, 30}, {2, 0}}, 100, 50, "AB CD");
        Engine.Glyphs[2].Rotation = 7;
        ApplyAngleEffect(Zigzag, false);
        const int16_t expected[5] = {0, c.a, 0, 0, c.a};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Engine.Glyphs[i + 1].OffsetY, expected[i]) << c.level << " letter " << i;
            EXPECT_EQ(Engine.Glyphs[i + 1].Rotation, 0);
        }
    }
}

TEST_F(LetterEffects, SizeKindsAtHuge) {
    Engine.SizeEffectLevel = 2;  // A = 18
    struct Case {
        int kind;
        int16_t steps[5];
    };
    // Kinds 1 and 2 run straight from one edge to the other: at -50 of 100, half of 18 is 9. Kinds
    // 3 and 4 turn round in the middle, so they pass 0 at half way. On a first line, kinds 5 and 6
    // equal 3 and 4.
    const Case cases[] = {
        {1, {-18, -9, 0, 9, 18}}, {2, {18, 9, 0, -9, -18}}, {3, {-18, 0, 18, 0, -18}},
        {4, {18, 0, -18, 0, 18}}, {5, {-18, 0, 18, 0, -18}}, {6, {18, 0, -18, 0, 18}},
    };
    for (const Case& c : cases) {
        Letters({{1, -100}, {1, -50}, {1, 0}, {1, 50}, {1, 100}}, 100);
        ApplySizeEffect(c.kind, false);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Engine.Glyphs[i + 1].SizeStep, c.steps[i]) << c.kind << " letter " << i;
        // The size kind sits in the second byte of EffectWord, hence the shift by 8.
        EXPECT_EQ(Engine.EffectWord, c.kind << 8);
    }
}

TEST_F(LetterEffects, AlternatingSizeKindsTurnLineByLine) {
    Engine.SizeEffectLevel = 2;
    Letters({{1, 0}, {1, 100}, {2, 0}, {3, 0}, {3, 100}}, 100);
    ApplySizeEffect(5, false);
    const int16_t five[5] = {18, -18, -18, 18, -18};  // <> then >< then <>
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Engine.Glyphs[i + 1].SizeStep, five[i]) << i;
    // This runs on top of the steps of kind 5. Exact opposites come out because a step is set, not
    // added to the old one.
    ApplySizeEffect(6, false);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Engine.Glyphs[i + 1].SizeStep, -five[i]) << i;
}

TEST_F(LetterEffects, SizeStepsFollowTheLevel) {
    struct Case {
        int16_t level;
        int16_t middle;
    };
    // A letter in the middle gets the full step under kind 3, so this reads the step of each level
    // directly. The levels are not evenly spaced: 6, 9, 12, then 18.
    for (const Case c : {Case{-1, 6}, Case{0, 9}, Case{1, 12}, Case{2, 18}}) {
        Engine.SizeEffectLevel = c.level;
        Letters({{1, 0}}, 100);
        ApplySizeEffect(3, false);
        EXPECT_EQ(Engine.Glyphs[1].SizeStep, c.middle) << c.level;
    }
}

TEST_F(LetterEffects, ADesignWithoutWidthHasEveryLetterInTheMiddle) {
    Letters({{1, 0}, {1, 0}}, 0);
    // Letters leaves -4 here for a half width of 0, so the edge is set by hand to get a width of
    // exactly 0. Dividing a position by that width has no result; the letter counts as central,
    // with the full 9 under kind 3 and 0 under kind 1.
    Engine.ObjectRanges[1].X = 0;
    ApplySizeEffect(3, false);
    EXPECT_EQ(Engine.Glyphs[1].SizeStep, 9);
    ApplySizeEffect(1, false);
    EXPECT_EQ(Engine.Glyphs[2].SizeStep, 0);
}

TEST_F(LetterEffects, KindNoneClearsOnlyItsOwnFieldsAndByte) {
    Letters({{1, -60}, {1, 60}}, 100);
    Engine.Glyphs[1].OffsetX = 4;
    // bits 24 and up belong to neither byte and go whenever a byte is written
    Engine.EffectWord = 0x010A0203;
    ApplyAngleEffect(ArcUp, false);
    ApplySizeEffect(1, false);
    ASSERT_NE(Engine.Glyphs[2].OffsetY, 0);
    ASSERT_NE(Engine.Glyphs[2].SizeStep, 0);
    ApplyAngleEffect(AngleNone, false);
    // The angle byte is cleared, the size byte holds the 1 set above, and the colour byte 0x0A has
    // come through all three calls.
    EXPECT_EQ(Engine.EffectWord, 0x000A0100);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(Engine.Glyphs[i].OffsetY, 0);
        EXPECT_EQ(Engine.Glyphs[i].Rotation, 0);
        EXPECT_NE(Engine.Glyphs[i].SizeStep, 0);
    }
    EXPECT_EQ(Engine.Glyphs[1].OffsetX, 4);
    ApplyAngleEffect(ArcDown, false);
    ApplySizeEffect(0, false);
    EXPECT_EQ(Engine.EffectWord, 0x000A0002);
    EXPECT_EQ(Engine.Glyphs[1].SizeStep, 0);
    EXPECT_NE(Engine.Glyphs[1].OffsetY, 0);
}

TEST_F(LetterEffects, TheBorderRecordZeroAndAddedObjectsAreLeftAlone) {
    Letters({{1, -60}, {-1, 60}}, 100);
    Engine.Glyphs[-1].OffsetY = 11;
    ApplyAngleEffect(ArcUp, false);
    ApplySizeEffect(4, false);
    EXPECT_EQ(Engine.Glyphs[-1].OffsetY, 11);
    // In record 0 this field is the line height. Shifting it like a letter would change the radius
    // of the next effect.
    EXPECT_EQ(Engine.Glyphs[0].OffsetY, 50);
    EXPECT_EQ(Engine.Glyphs[2].OffsetY, 0);
    EXPECT_EQ(Engine.Glyphs[2].Rotation, 0);
    EXPECT_EQ(Engine.Glyphs[2].SizeStep, 0);
    EXPECT_NE(Engine.Glyphs[1].OffsetY, 0);
}

TEST_F(LetterEffects, NothingHappensBeforeTheFirstGeneration) {
    Letters({{1, -60}}, 100);
    Engine.Stitches.Redim(0, 0);
    Engine.EffectWord = 0x30000;
    ApplyAngleEffect(ArcUp, true);
    ApplySizeEffect(3, true);
    EXPECT_EQ(Engine.EffectWord, 0x30000);
    EXPECT_EQ(Engine.Glyphs[1].OffsetY, 0);
    EXPECT_EQ(Engine.Glyphs[1].SizeStep, 0);
    EXPECT_TRUE(asked.empty());
}

TEST_F(LetterEffects, ColourEffectSetsTheModeAndKeepsTheOtherBytes) {
    Engine.EffectWord = 0x0B0305;
    SetColourEffect(12, false);
    EXPECT_EQ(Engine.EffectWord, 0x0C0305);
    SetColourEffect(0, false);
    EXPECT_EQ(Engine.EffectWord, 0x000305);
    // 13 is refused before anything is written, and the flag then asks for no regeneration either.
    SetColourEffect(13, true);  // not a colour mode: nothing changes
    EXPECT_EQ(Engine.EffectWord, 0x000305);
    EXPECT_TRUE(asked.empty());
}

TEST_F(LetterEffects, TheRegenerateFlagAsksForOneRegenerationThatKeepsTheRecords) {
    Letters({{1, -60}}, 100);
    ApplyAngleEffect(WaveUp, true);
    ApplySizeEffect(2, true);
    SetColourEffect(4, true);
    ASSERT_EQ(asked.size(), 3u);
    // The effects live in the glyph records, so the regeneration has to keep them; building fresh
    // records would lose the shifts and steps just set.
    for (const auto& a : asked) EXPECT_EQ(a, std::make_pair(true, 0));
    ApplyAngleEffect(9, true);  // not an angle effect
    EXPECT_EQ(asked.size(), 3u);
    // Colour 4, size 2 and angle 3, one byte each; the refused angle kind 9 has not replaced the
    // 3.
    EXPECT_EQ(Engine.EffectWord, 0x040203);
}

}  // namespace
