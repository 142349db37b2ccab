// The Edit menu's selection rules and the editing rules on the design
// records, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/design_model.h"
#include "ui/main/edit_commands.h"
#include "ui/main/main_state.h"

namespace {

// Records as a generation leaves them: the border, record 0, one record per
// character of the lines ("/" separates lines), then `objects` added objects.
void SetRecords(const std::string& text, int objects = 0) {
    // Both globals are replaced whole, so selections, effects and the places of the next-word and
    // next-item walks never leak from one test into the next.
    Engine = EngineState{};
    Main = MainState{};
    std::vector<GlyphRec> recs;
    int16_t line = 1;
    for (char c : text) {
        if (c == '/') {
            ++line;
            continue;
        }
        // A blank gets a record like a letter, while "/" gets none and just raises the line
        // number. "abc de/fg hi" gives records 1 to 11, with the blanks at 4 and 9 and f at 7.
        GlyphRec g;
        g.Character = c;
        g.LineNo = line;
        recs.push_back(g);
    }
    // Added objects follow the letters, and a negative line number ties a record to its object:
    // LineNo -k belongs to AddedObjects[k]. With "ab" and three objects, records 3, 4 and 5 carry
    // -1, -2 and -3.
    for (int k = 1; k <= objects; ++k) {
        GlyphRec g;
        g.Character = 'J';
        g.LineNo = static_cast<int16_t>(-k);
        recs.push_back(g);
        Engine.AddedObjects.RedimPreserve(k);
        Engine.AddedObjects[k].Character = 'J';
    }
    // The lower bound is -1 because the border lives there. It and record 0 stay as default
    // records, so they start unselected.
    Engine.Glyphs.Redim(-1, static_cast<int>(recs.size()));
    for (size_t i = 0; i < recs.size(); ++i) Engine.Glyphs[static_cast<int>(i) + 1] = recs[i];
}

// The selection as the worked examples write it: a capital is a selected
// letter, "_" a selected blank, "." an unselected blank, "/" a new line,
// "#"/"o" a selected/unselected added object.
std::string Shown() {
    std::string s;
    int line = 0;
    // The walk starts at record 1, so the border and record 0 never appear in the string and have
    // to be checked directly.
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) {
        const GlyphRec& g = Engine.Glyphs[i];
        if (g.LineNo >= 1) {
            if (line != 0 && g.LineNo != line) s += '/';
            line = g.LineNo;
        }
        const bool sel = g.Selected != 0;
        // The negative line is tested first, otherwise an added object would be printed as its
        // letter J. The cast matters too: toupper is undefined for a negative char, which accented
        // letters can be.
        if (g.LineNo < 0) s += sel ? '#' : 'o';
        else if (g.Character == ' ') s += sel ? '_' : '.';
        else s += sel ? static_cast<char>(std::toupper(static_cast<unsigned char>(g.Character))) : g.Character;
    }
    return s;
}

}  // namespace

// The first text has two words on each line, so rules 7 and 8 agree on it. "abc/de fg" tells them
// apart: 7 counts words through the whole text and takes abc and fg, 8 starts again on each line
// and takes abc and de.
TEST(SelectionRules, WorkedExamples) {
    struct Case { int index; const char* text; const char* result; };
    const Case cases[] = {
        {4, "abc de/fg hi", "AbC.dE/fG.hI"},  {5, "abc de/fg hi", "AbC.De/Fg_Hi"},
        {6, "abc de/fg hi", "AbC_dE/Fg_hI"},  {7, "abc de/fg hi", "ABC.de/FG.hi"},
        {8, "abc de/fg hi", "ABC.de/FG.hi"},  {9, "abc de/fg hi", "ABC_DE/fg.hi"},
        {11, "abc de/fg hi", "Abc.De/Fg.Hi"}, {12, "abc de/fg hi", "ABC_de/FG_hi"},
        {13, "abc de/fg hi", "Abc.dE/fg.hI"}, {8, "abc/de fg", "ABC/DE.fg"},
        {7, "abc/de fg", "ABC/de_FG"},        {0, "abc de/fg hi", "ABC_DE/FG_HI"},
    };
    // The records are made afresh for each case, so every rule starts with nothing selected. Rule
    // 4, for example, counts letters without the blanks and across the lines: a, c, e, g and i are
    // the odd ones.
    for (const Case& c : cases) {
        SetRecords(c.text);
        ApplySelectionRule(c.index);
        EXPECT_EQ(Shown(), c.result) << "Index " << c.index << " on " << c.text;
    }
}

TEST(SelectionRules, RulesStartFromTheCurrentSelectionOnlyWhereTheyInvert) {
    SetRecords("abc de");
    // Records 2 and 4 are b and the blank. Rule 2 turns every record over, so these two end as the
    // only unselected ones.
    Engine.Glyphs[2].Selected = -1;
    Engine.Glyphs[4].Selected = -1;
    ApplySelectionRule(2);
    EXPECT_EQ(Shown(), "AbC.DE");
    // a pattern rule sets every letter record, whatever it was before
    ApplySelectionRule(4);
    // The d was selected by the inversion and is the fourth letter, so it must be dropped here.
    // That shows the rule clears records as well as setting them.
    EXPECT_EQ(Shown(), "AbC.dE");
}

TEST(SelectionRules, SelectAllTakesLettersOnlyAndDeselectAllTakesEverything) {
    // Records 1 to 4 are a, b, the blank and c; 5 and 6 are the objects.
    SetRecords("ab c", 2);
    Engine.Glyphs[-1].Selected = -1;
    ApplySelectionRule(0);
    EXPECT_EQ(Shown(), "AB_Coo");
    EXPECT_EQ(Engine.Glyphs[-1].Selected, -1);  // the border keeps its state
    EXPECT_EQ(Engine.Glyphs[0].Selected, 0);
    // Select-all left the objects alone, so one is selected by hand, and both walk positions are
    // made nonzero. Otherwise the checks after rule 1 would pass without it doing anything.
    Engine.Glyphs[5].Selected = -1;
    Main.NextWordPos = 3;
    Main.NextItemIndex = 4;
    ApplySelectionRule(1);
    EXPECT_EQ(Shown(), "ab.coo");
    EXPECT_EQ(Engine.Glyphs[-1].Selected, 0);
    EXPECT_EQ(Main.NextWordPos, 0);
    EXPECT_EQ(Main.NextItemIndex, 0);
}

TEST(SelectionRules, VowelsAreExactAndCaseSensitive) {
    SetRecords("Aero");
    ApplySelectionRule(13);
    // Shown() prints the capital A the same way whether it is selected or not, so only the record
    // itself can tell.
    EXPECT_EQ(Engine.Glyphs[1].Selected, 0);  // the capital A
    EXPECT_EQ(Shown(), "AErO");
    // accented vowels of the list and y count; a capital, an i with diaeresis and a consonant do not
    SetRecords("y\xE9\xFC\xEFxE");
    ApplySelectionRule(13);
    // Each escape is one byte and so one record. The escape \xEF ends before the x, which is no
    // hex digit, and the text therefore has six records.
    for (int i : {1, 2, 3}) EXPECT_EQ(Engine.Glyphs[i].Selected, -1) << i;
    for (int i : {4, 5, 6}) EXPECT_EQ(Engine.Glyphs[i].Selected, 0) << i;
}

TEST(SelectionRules, NextWordWalksTheWordsAndStartsAgain) {
    SetRecords("abc de/fg hi");
    // The walk carries its place from one call to the next, so the records are set once before the
    // loop. A line end closes a word just as a blank does, and the fifth call is back at the first
    // word.
    const char* expected[] = {"ABC.de/fg.hi", "abc.DE/fg.hi", "abc.de/FG.hi", "abc.de/fg.HI", "ABC.de/fg.hi"};
    for (const char* e : expected) {
        ApplySelectionRule(14);
        EXPECT_EQ(Shown(), e);
    }
}

TEST(SelectionRules, NextWordEndsAtAnAddedObjectAndLeavesTheBorder) {
    SetRecords("abc de/fg hi", 1);
    Engine.Glyphs[-1].Selected = -1;
    const char* expected[] = {"ABC.de/fg.hio", "abc.DE/fg.hio", "abc.de/FG.hio", "abc.de/fg.HIo", "ABC.de/fg.hio"};
    // The object is record 12, right after the last word. It ends that word without joining it,
    // and the next call goes back to abc instead of selecting the object.
    for (const char* e : expected) {
        ApplySelectionRule(14);
        EXPECT_EQ(Shown(), e);
        EXPECT_EQ(Engine.Glyphs[-1].Selected, -1);
    }
}

TEST(SelectionRules, NextWordOnABlankSelectsNothingAndMovesPastIt) {
    SetRecords("ab  cd");
    // The records are a, b, two blanks, c and d. The first call gets past the first blank, the
    // second finds the other one and leaves nothing selected, and the third reaches c at record 5.
    ApplySelectionRule(14);
    EXPECT_EQ(Shown(), "AB..cd");
    ApplySelectionRule(14);
    EXPECT_EQ(Shown(), "ab..cd");
    ApplySelectionRule(14);
    EXPECT_EQ(Shown(), "ab..CD");
}

TEST(SelectionRules, NextItemSkipsBlanksAndRecordZeroAndReachesAStitchedBorder) {
    SetRecords("abc de", 1);
    std::vector<int> walk;
    for (int k = 0; k < 7; ++k) {
        ApplySelectionRule(15);
        walk.push_back(Main.NextItemIndex);
        int selected = 0;
        // Counting from -1 also catches a selection left on the border or on record 0. Each step
        // must leave exactly one record selected, the one NextItemIndex names.
        for (int i = -1; i <= Engine.Glyphs.Upper(); ++i) selected += Engine.Glyphs[i].Selected != 0;
        EXPECT_EQ(selected, 1);
        EXPECT_NE(Engine.Glyphs[Main.NextItemIndex].Selected, 0);
    }
    // Record 4 is the blank and is passed over, and record 7 is the object. The border has no
    // stitches yet, so 7 is followed by 1.
    EXPECT_EQ(walk, (std::vector<int>{1, 2, 3, 5, 6, 7, 1}));

    // with a stitched border the walk reaches it after the last record, then record 1
    Engine.Glyphs[-1].PartCount[0] = 12;
    // The walk is set back to e, the last letter, so that three calls are enough to pass the end.
    Main.NextItemIndex = 6;
    walk.clear();
    for (int k = 0; k < 3; ++k) {
        ApplySelectionRule(15);
        walk.push_back(Main.NextItemIndex);
    }
    EXPECT_EQ(walk, (std::vector<int>{7, -1, 1}));
    EXPECT_EQ(Engine.Glyphs[0].Selected, 0);
}

TEST(EditRules, MovesRotationsAndScalesKeepTheirBounds) {
    SetRecords("ab");
    Engine.Glyphs[1].Selected = -1;
    Engine.Glyphs[-1].Selected = -1;
    // Y grows downwards, so a move down adds to OffsetY. The later move up by 25 takes it from 10
    // to -15 and leaves X as it was.
    EditSelected(7, 10);  // down and right
    EXPECT_EQ(Engine.Glyphs[1].OffsetX, 10);
    EXPECT_EQ(Engine.Glyphs[1].OffsetY, 10);
    EXPECT_EQ(Engine.Glyphs[-1].OffsetX, 10);  // the border moves with the pad
    EXPECT_EQ(Engine.Glyphs[2].OffsetX, 0);
    EditSelected(1, 25);  // up
    EXPECT_EQ(Engine.Glyphs[1].OffsetX, 10);
    EXPECT_EQ(Engine.Glyphs[1].OffsetY, -15);
    // an offset stops at the 16-bit range
    Engine.Glyphs[1].OffsetX = 32760;
    EditSelected(4, 25);
    // 32760 + 25 is 32785, which would wrap to -32751 if it were stored in 16 bits without the
    // limit.
    EXPECT_EQ(Engine.Glyphs[1].OffsetX, 32767);

    Engine.Glyphs[1].Rotation = 90;
    Engine.Glyphs[1].SizeStep = 18;
    // Buttons 9 and 11 raise rotation and size, 8 and 10 lower them. At 90 and 18 the raise has no
    // effect; at -90 and -18 neither has the lowering.
    EditSelected(9, 1);
    EditSelected(11, 1);
    EXPECT_EQ(Engine.Glyphs[1].Rotation, 90);
    EXPECT_EQ(Engine.Glyphs[1].SizeStep, 18);
    EditSelected(8, 1);
    EditSelected(10, 1);
    EXPECT_EQ(Engine.Glyphs[1].Rotation, 89);
    EXPECT_EQ(Engine.Glyphs[1].SizeStep, 17);
    Engine.Glyphs[1].Rotation = -90;
    Engine.Glyphs[1].SizeStep = -18;
    EditSelected(8, 1);
    EditSelected(10, 1);
    EXPECT_EQ(Engine.Glyphs[1].Rotation, -90);
    EXPECT_EQ(Engine.Glyphs[1].SizeStep, -18);
    EXPECT_EQ(Engine.Glyphs[-1].Rotation, 0);  // rotation and scale leave the border alone
}

TEST(EditRules, StyleButtonsSetTheBorderNibbleAndTheLetterStyle) {
    struct Case { int index; int letterStyle; int borderNibble; };
    const Case cases[] = {{12, 0, 0}, {13, 1, 0}, {14, 2, 0}, {15, 3, 1}, {16, 4, 1}, {17, 5, 2}, {18, 6, 1}};
    for (const Case& c : cases) {
        SetRecords("a");
        Engine.Glyphs[1].Selected = -1;
        Engine.Glyphs[-1].Selected = -1;
        // Starting from low bits 7 shows that the old style is cleared before the new one is set.
        // Button 17 must turn 0x17 into 0x12, where merely adding bits would leave 0x17.
        Engine.BorderOptions = 0x10 | 7;  // deformation allowed, outline style 7
        EditSelected(c.index, 1);
        EXPECT_EQ(Engine.Glyphs[1].Style, c.letterStyle) << c.index;
        EXPECT_EQ(Engine.BorderOptions, 0x10 + c.borderNibble) << c.index;
        // The border's style is kept in BorderOptions, so its record stays at 0 even while it is
        // selected.
        EXPECT_EQ(Engine.Glyphs[-1].Style, 0);
    }
}

TEST(EditRules, OtherStylesSetLetterStyleAndBorderLowBits) {
    SetRecords("ab");
    Engine.Glyphs[2].Selected = -1;
    Engine.Glyphs[-1].Selected = -1;
    Engine.BorderOptions = 0x10 | 1;
    // One choice is stored under three numbers: 5 in StitchStyle, 11 in the selected letter and 7
    // in the border's low bits, with the 0x10 bit kept.
    StyleSelected(5);
    EXPECT_EQ(Engine.StitchStyle, 5);
    EXPECT_EQ(Engine.Glyphs[2].Style, 11);
    EXPECT_EQ(Engine.Glyphs[1].Style, 0);
    EXPECT_EQ(Engine.BorderOptions, 0x10 | 7);
}

TEST(EditRules, DeletingTwoAdjacentSelectedObjectsDeletesBoth) {
    SetRecords("ab", 3);  // records 3, 4, 5 are objects 1, 2, 3
    Engine.AddedObjects[1].Character = 'P';
    Engine.AddedObjects[2].Character = 'Q';
    Engine.AddedObjects[3].Character = 'R';
    Engine.Glyphs[1].Selected = -1;  // a selected letter is not deleted
    Engine.Glyphs[3].Selected = -1;
    Engine.Glyphs[4].Selected = -1;
    // When record 3 goes, record 4 slides into its place, and a loop that simply stepped on would
    // miss it. The three different characters show which object survives.
    EditSelected(20, 1);
    ASSERT_EQ(Engine.Glyphs.Upper(), 3);
    ASSERT_EQ(Engine.AddedObjects.Upper(), 1);
    EXPECT_EQ(Engine.AddedObjects[1].Character, 'R');
    // R was object 3 in record 5 and is now object 1 in record 3. Its line number must follow from
    // -3 to -1, or the record would point past the end of AddedObjects.
    EXPECT_EQ(Engine.Glyphs[3].LineNo, -1);
    EXPECT_EQ(Engine.Glyphs[3].Selected, 0);
    EXPECT_EQ(Engine.Glyphs[1].LineNo, 1);

    // the last two records, so the bound shrinks under the loop
    SetRecords("ab", 2);
    Engine.Glyphs[3].Selected = -1;
    Engine.Glyphs[4].Selected = -1;
    EditSelected(20, 1);
    // The upper bound falls from 4 to 2 during the deletion, so a bound read once before the loop
    // would run past the end.
    EXPECT_EQ(Engine.Glyphs.Upper(), 2);
    EXPECT_EQ(Engine.AddedObjects.Upper(), 0);
}

TEST(EditRules, EffectMasks) {
    // a move of a selected letter clears the angle and size effects, keeps the colour mode
    SetRecords("ab", 1);
    Engine.EffectWord = 0x050302;
    // Each byte of the effect word is a separate effect. A move clears the two low bytes of
    // 0x050302 and leaves 0x050000; a swatch clears the third and leaves 0x000302.
    Engine.Glyphs[1].Selected = -1;
    EditSelected(4, 1);
    EXPECT_EQ(Engine.EffectWord, 0x050000);
    // a colour swatch clears the colour mode, keeps the arc
    Engine.EffectWord = 0x050302;
    ColourSelected(3);
    EXPECT_EQ(Engine.EffectWord, 0x000302);
    EXPECT_EQ(Engine.Glyphs[1].ColourSlot, 3);
    // only an added object or the border selected: the effects stay
    Engine.Glyphs[1].Selected = 0;
    Engine.Glyphs[3].Selected = -1;
    Engine.Glyphs[-1].Selected = -1;
    Engine.EffectWord = 0x050302;
    EditSelected(4, 1);
    ColourSelected(6);
    EXPECT_EQ(Engine.EffectWord, 0x050302);
    EXPECT_EQ(Engine.Glyphs[3].ColourSlot, 6);
    // The border's colour goes to Engine.BorderColour and not into its record, which is why
    // ColourSlot stays 0 below.
    EXPECT_EQ(Engine.BorderColour, 6);
    EXPECT_EQ(Engine.Glyphs[-1].ColourSlot, 0);
    // style buttons never touch the effects
    Engine.Glyphs[1].Selected = -1;
    EditSelected(15, 1);
    EXPECT_EQ(Engine.EffectWord, 0x050302);
}

TEST(EditRules, ResetsClearTheirFieldAndAllEffectsWhenALetterIsSelected) {
    SetRecords("ab", 1);
    for (int i = -1; i <= 3; ++i) {
        GlyphRec& g = Engine.Glyphs[i];
        g.OffsetX = g.OffsetY = 4;
        g.Rotation = 5;
        g.SizeStep = 6;
        g.Style = 7;
    }
    Engine.Glyphs[-1].Selected = -1;
    Engine.EffectWord = 0x010101;
    // Argument 0 clears both offsets of the selected records. Record 1 is not selected and keeps
    // its 4.
    ResetSelectedProperties(0);
    EXPECT_EQ(Engine.Glyphs[-1].OffsetX, 0);
    EXPECT_EQ(Engine.Glyphs[-1].OffsetY, 0);
    EXPECT_EQ(Engine.Glyphs[1].OffsetX, 4);
    EXPECT_EQ(Engine.EffectWord, 0x010101);  // only the border: the effects stay
    Engine.Glyphs[3].Selected = -1;          // an added object is a record from 1 on
    // A selected object is enough to clear the effects here, unlike a move or a colour, which
    // leave them alone when no letter is selected.
    ResetSelectedProperties(1);
    ResetSelectedProperties(2);
    ResetSelectedProperties(3);
    EXPECT_EQ(Engine.Glyphs[3].Rotation, 0);
    EXPECT_EQ(Engine.Glyphs[3].SizeStep, 0);
    EXPECT_EQ(Engine.Glyphs[3].Style, 0);
    EXPECT_EQ(Engine.Glyphs[2].Style, 7);
    EXPECT_EQ(Engine.EffectWord, 0);
}

TEST(EditRules, AdjustButtonsKeepTheirBounds) {
    Engine = EngineState{};
    // The table points into Engine, so one loop can set, press and read different fields. Most
    // buttons are pressed at their limit, where nothing may change, and also from inside the
    // range, where they move one step.
    struct Case { int index; float* value; float start; float expected; };
    const Case cases[] = {
        {0, &Engine.LetterHeight, 0.025f, 0.025f}, {0, &Engine.LetterHeight, 1.0f, 0.975f},
        {1, &Engine.LetterHeight, 15.0f, 15.0f},   {1, &Engine.LetterHeight, 0.8f, 0.825f},
        {2, &Engine.LineSpacing, 0.5f, 0.5f},      {3, &Engine.LineSpacing, 2.0f, 2.0f},
        {3, &Engine.LineSpacing, 1.0f, 1.05f},     {6, &Engine.WidthFactor, 0.5f, 0.5f},
        {7, &Engine.WidthFactor, 3.0f, 3.0f},      {7, &Engine.WidthFactor, 1.0f, 1.1f},
        {8, &Engine.BorderSize, 1.0f, 1.0f},       {9, &Engine.BorderSize, 4.0f, 4.0f},
        {9, &Engine.BorderSize, 1.15f, 1.19999993f},  // the single nearest 1.15f + 0.05
    };
    for (const Case& c : cases) {
        *c.value = c.start;
        AdjustDesign(c.index);
        // the sum is taken in double and stored as single
        EXPECT_EQ(*c.value, c.expected) << "Btn " << c.index << " from " << c.start;
    }
    // Letter spacing runs from -5 to 20 in whole steps: button 4 lowers it, button 5 raises it.
    Engine.LetterSpacing = -5;
    AdjustDesign(4);
    EXPECT_EQ(Engine.LetterSpacing, -5);
    Engine.LetterSpacing = 20;
    AdjustDesign(5);
    EXPECT_EQ(Engine.LetterSpacing, 20);
    AdjustDesign(4);
    EXPECT_EQ(Engine.LetterSpacing, 19);

    // Button 13 goes round the three alignments, from 2 back to 0 and then to 1.
    Engine.TextAlignment = 2;
    AdjustDesign(13);
    EXPECT_EQ(Engine.TextAlignment, 0);
    AdjustDesign(13);
    EXPECT_EQ(Engine.TextAlignment, 1);
    AdjustDesign(11);
    AdjustDesign(12);
    EXPECT_TRUE(Engine.FontItalic);
    EXPECT_TRUE(Engine.FontBold);
    AdjustDesign(11);
    EXPECT_FALSE(Engine.FontItalic);
}

TEST(EditRules, AddedObjectPositionRoundsHalvesToEven) {
    // The products are 2.5, 3.5 and -2.5, and each goes to the even neighbour: 2, 4 and -2.
    // Rounding halves away from zero would give 3, 4 and -3.
    EXPECT_EQ(AddedObjectPosition(0.5f, 5), 2);
    EXPECT_EQ(AddedObjectPosition(0.5f, 7), 4);
    EXPECT_EQ(AddedObjectPosition(0.5f, -5), -2);
    EXPECT_EQ(AddedObjectPosition(0.8f, 10), 8);
    EXPECT_EQ(AddedObjectPosition(15.0f, 2147483647), 2147483647);  // kept within 32 bits
}
