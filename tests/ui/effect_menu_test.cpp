// The Effect menu's angle, size and colour entries in an offscreen main window.
#include <QAction>
#include <QLabel>

#include <functional>
#include <string>

#include "engine/generator.h"
#include "services/system_services.h"

#include "ui/main/effect_menu.h"
#include "ui/main_fixture.h"

namespace {

// Calls DeriveEffectMenuState directly, without a window. Each case pairs an effect word and two
// levels with the index of the one entry that must be checked in each menu.
TEST(EffectMenuState, ChecksAndLevelSubmenusFollowTheEffects) {
    struct Case {
        int32_t effectWord;
        int16_t angleLevel, sizeLevel;
        int angle, size, colour;
    };
    // The effect word packs three choices: the low byte is the angle effect, the next byte the
    // size effect and the bits from 16 up the colour mode. So 0x0C0301 gives angle 1, size 3 and
    // colour 12. Zero in a part means entry 0 is the checked one.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {0x000005, -1, 2, 5, 0, 0},
        {0x000600, 2, -1, 0, 6, 0},
        {0x0C0301, 1, 0, 1, 3, 12},
        {0x070000, 0, 0, 0, 0, 7},
    };
    for (const Case& c : cases) {
        const EffectMenuState s = DeriveEffectMenuState(c.effectWord, c.angleLevel, c.sizeLevel);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(s.ASfxChecked[i], i == c.angle) << std::hex << c.effectWord;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(s.SSfxChecked[i], i == c.size) << std::hex << c.effectWord;
        for (int i = 0; i < 13; ++i) EXPECT_EQ(s.CSfxChecked[i], i == c.colour) << std::hex << c.effectWord;
        for (int i = 0; i < 4; ++i) {
            // Levels run from -1 to 2 while the entries run from 0 to 3, so level -1 checks entry
            // 0 and level 2 checks entry 3.
            EXPECT_EQ(s.AlvChecked[i], i - 1 == c.angleLevel);
            EXPECT_EQ(s.SlvChecked[i], i - 1 == c.sizeLevel);
        }
        // A level submenu is open only while its own effect is nonzero. The level itself stays
        // checked either way, as the first case shows with level 0 and no effect.
        EXPECT_EQ(s.AngleLevelEnabled, c.angle > 0);
        EXPECT_EQ(s.SizeLevelEnabled, c.size > 0);
        for (bool e : s.SfxEnabled) EXPECT_TRUE(e);
    }
}

class EffectMenuTest : public MainWindowTest {
protected:
    // The window with "Hello" generated and nothing waiting.
    MainWindow& Ready() {
        MainWindow& w = Load();
        Engine.DesignText = "Hello";
        for (TextBox* t : w.Tx) t->SetText("Hello");
        while (Engine.RequestCount) DropRequest();
        w.RequestRegenerate(false, 0);
        Serve(w);
        // Cleared last, so that a later true can only come from what the test itself triggers.
        App.Modified = false;
        return w;
    }
    void Serve(MainWindow& w) {
        // Calls the timer handler directly instead of waiting for the timer. The limit of ten
        // rounds turns a queue that never empties into a failure rather than a hang.
        for (int i = 0; i < 10 && Engine.RequestCount > 0; ++i) w.Tim_Timer();
        EXPECT_EQ(Engine.RequestCount, 0);
    }
    // Returns the stitches by value, so a list taken before a regeneration can still be compared
    // with the one after it.
    static std::vector<DesignStitch> StitchList() { return Engine.Stitches.Items(); }
};

TEST_F(EffectMenuTest, EachEntrySetsItsOwnChoiceAndIsCheckedForIt) {
    MainWindow& w = Ready();
    int sounds = 0;
    SystemServices.SoundPlayer = [&](const std::string&, bool) { ++sounds; };
    Settings.SoundsOn = true;
    // What each menu's entry i chooses, read back from the design.
    struct Menu {
        const char* name;
        MenuArray* entries;
        int count;
        // Returns the entry index that the design's present state stands for; the level readers
        // add 1 because levels start at -1.
        std::function<int()> chosen;
    };
    const Menu menus[] = {
        {"angle", &w.m_ASfx, 6, [] { return static_cast<int>(Engine.EffectWord & 0xFF); }},
        {"angle level", &w.m_Alv, 4, [] { return Engine.AngleEffectLevel + 1; }},
        {"size", &w.m_SSfx, 7, [] { return static_cast<int>((Engine.EffectWord >> 8) & 0xFF); }},
        {"size level", &w.m_Slv, 4, [] { return Engine.SizeEffectLevel + 1; }},
        {"colour", &w.m_CSfx, 13, [] { return static_cast<int>(Engine.EffectWord >> 16); }},
    };
    EXPECT_EQ(w.m_CSfx.size(), 13u);
    for (const Menu& m : menus) {
        for (auto& [index, action] : *m.entries) {
            if (index >= 98) continue;  // the separator and the level submenu
            EXPECT_TRUE(action->isEnabled()) << m.name << " " << index;
            EXPECT_TRUE(action->isCheckable()) << m.name << " " << index;
        }
        // From the last entry down, so that every entry changes the choice.
        for (int i = m.count - 1; i >= 0; --i) {
            SCOPED_TRACE(std::string(m.name) + " entry " + std::to_string(i));
            App.Modified = false;
            sounds = 0;
            m.entries->at(i)->trigger();
            EXPECT_EQ(m.chosen(), i);
            EXPECT_TRUE(App.Modified);
            EXPECT_EQ(sounds, 1);
            // Each effect's loop ends on entry 0, so the level loop after it runs with that effect
            // off and changes the level alone.
            Serve(w);
            // Triggering a checkable action toggles its own mark in Qt, so the marks are compared
            // only after the menu has been refreshed from the design.
            w.RefreshEffectMenu();
            for (int j = 0; j < m.count; ++j) EXPECT_EQ(m.entries->at(j)->isChecked(), j == i) << j;
        }
    }
}

TEST_F(EffectMenuTest, AnArcAndAColourModeChangeTheStitchesAndTheStatusLine) {
    MainWindow& w = Ready();
    const std::vector<DesignStitch> flat = StitchList();
    const QString flatStatus = w.Rpt->text();
    EXPECT_TRUE(flatStatus.contains("1 colour,")) << flatStatus.toStdString();

    // Zeroed here so that the count below covers the arc alone and not the generation done by
    // Ready.
    w.GenerationCount = 0;
    w.m_ASfx[1]->trigger();  // Arc up
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(Engine.EffectWord & 0xFF, 1);
    // Asserted, because the next line reads the waiting request at the queue's read position.
    ASSERT_EQ(Engine.RequestCount, 1);
    EXPECT_TRUE(Engine.RequestQueue[Engine.RequestRead].KeepRecords);
    Serve(w);
    EXPECT_EQ(w.GenerationCount, 2);  // the effect is applied to the fresh boxes and stitched again
    EXPECT_NE(StitchList(), flat);
    // The outer letters sink and turn, the middle one stays.
    EXPECT_GT(Engine.Glyphs[1].OffsetY, 0);
    EXPECT_LT(Engine.Glyphs[1].Rotation, 0);
    EXPECT_GT(Engine.Glyphs[5].OffsetY, 0);
    EXPECT_GT(Engine.Glyphs[5].Rotation, 0);

    w.m_CSfx[3]->trigger();  // alternate two colours letter by letter
    Serve(w);
    // Colour mode 3 sits above bit 16 and the arc's 1 is still in the low byte, so choosing a
    // colour leaves the angle effect alone.
    EXPECT_EQ(Engine.EffectWord, 0x030001);
    const QString status = w.Rpt->text();
    EXPECT_TRUE(status.contains("2 colours,")) << status.toStdString();
    EXPECT_EQ(Engine.GlyphTable[1].ColourSlot, 1);
    EXPECT_EQ(Engine.GlyphTable[2].ColourSlot, 2);

    w.RefreshEffectMenu();
    EXPECT_TRUE(w.m_ASfx[1]->isChecked());
    EXPECT_FALSE(w.m_ASfx[0]->isChecked());
    EXPECT_TRUE(w.m_ASfx[99]->isEnabled());
    EXPECT_FALSE(w.m_SSfx[99]->isEnabled());
    EXPECT_TRUE(w.m_CSfx[3]->isChecked());
    EXPECT_TRUE(w.m_Alv[1]->isChecked());  // Medium, the level a new design starts with

    // None lays the letters flat again.
    w.m_ASfx[0]->trigger();
    // Both choices are made before anything is served, so the requests they leave are worked off
    // together.
    w.m_CSfx[0]->trigger();
    Serve(w);
    EXPECT_EQ(Engine.EffectWord, 0);
    EXPECT_EQ(Engine.Glyphs[1].OffsetY, 0);
    EXPECT_EQ(Engine.Glyphs[1].Rotation, 0);
    EXPECT_TRUE(w.Rpt->text().contains("1 colour,"));
}

TEST_F(EffectMenuTest, EveryColourModeCanBeChosen) {
    MainWindow& w = Ready();
    for (int mode = 0; mode <= 12; ++mode) {
        w.m_CSfx[mode]->trigger();
        Serve(w);
        EXPECT_EQ(Engine.EffectWord >> 16, mode);
        // Element 0 holds the number of colour entries, which the status line must show with the
        // singular for exactly 1.
        const int entries = Engine.ColourSequence[0];
        EXPECT_TRUE(w.Rpt->text().contains(QString(entries == 1 ? "%1 colour," : "%1 colours,").arg(entries)))
            << mode << ": " << w.Rpt->text().toStdString();
        // the letters take as many colour slots as the mode offers, and no more
        for (int i = 1; i <= 5; ++i) EXPECT_LE(Engine.GlyphTable[i].ColourSlot, mode == 0 ? 7 : ColourModeSlotCount(mode));
        w.RefreshEffectMenu();
        for (int i = 0; i <= 12; ++i) EXPECT_EQ(w.m_CSfx[i]->isChecked(), i == mode) << mode;
    }
}

TEST_F(EffectMenuTest, LevelsApplyAgainOnlyWhileTheirEffectIsSet) {
    MainWindow& w = Ready();
    w.m_Alv[3]->trigger();  // Huge, without an angle effect: only the level
    EXPECT_EQ(Engine.AngleEffectLevel, 2);
    // With no angle effect set there is nothing to regenerate, yet the design still counts as
    // modified.
    EXPECT_EQ(Engine.RequestCount, 0);
    EXPECT_TRUE(App.Modified);

    w.m_SSfx[3]->trigger();  // Variable size <>
    Serve(w);
    // Copied out, since the next regeneration rewrites the glyph's size step.
    const int16_t middleMedium = Engine.Glyphs[3].SizeStep;
    EXPECT_GT(middleMedium, 0);
    w.m_Slv[3]->trigger();  // Huge
    EXPECT_EQ(Engine.SizeEffectLevel, 2);
    // The same kind of choice now queues a request, because a size effect is set.
    ASSERT_EQ(Engine.RequestCount, 1);
    Serve(w);
    EXPECT_GT(Engine.Glyphs[3].SizeStep, middleMedium);
    w.RefreshEffectMenu();
    EXPECT_TRUE(w.m_Slv[3]->isChecked());
    EXPECT_TRUE(w.m_SSfx[99]->isEnabled());
    EXPECT_TRUE(w.m_Alv[3]->isChecked());
    EXPECT_FALSE(w.m_ASfx[99]->isEnabled());
}

}  // namespace

namespace {

// A border from the program's Shapes folder, and one that cannot be read.
TEST_F(EffectMenuTest, OnlyABorderThatIsStitchedCountsAsAColour) {
    MainWindow& w = Ready();
    ASSERT_TRUE(w.Rpt->text().contains("1 colour,"));
    Engine.ShapeFileName = "_MISSING.txt";
    w.RequestRegenerate(true, 0);
    Serve(w);
    // A border that cannot be read has its name cleared during generation, and the colour count
    // stays at 1.
    EXPECT_EQ(Engine.ShapeFileName, "");
    EXPECT_TRUE(w.Rpt->text().contains("1 colour,")) << w.Rpt->text().toStdString();
    EXPECT_EQ(Engine.ColourSequence[0], 1);  // the colour entries every export writes

    Engine.ShapeFileName = "_circle.TXT";  // found whatever its letter case
    w.RequestRegenerate(true, 0);
    Serve(w);
    EXPECT_EQ(Engine.ShapeFileName, "_circle.TXT");
    // The border is held at glyph index -1, apart from the letters, which start at 1.
    EXPECT_GT(Engine.Glyphs[-1].PartCount[0], 0);
    EXPECT_TRUE(w.Rpt->text().contains("2 colours,")) << w.Rpt->text().toStdString();
    EXPECT_EQ(Engine.ColourSequence[0], 2);
}

}  // namespace
