// The menu-state table as a pure function of the design and the settings.
#include <gtest/gtest.h>

#include <memory>

#include "engine/design_model.h"
#include "services/settings_file.h"
#include "ui/main/main_state.h"
#include "ui/main/menu_state.h"

namespace {

// Checks the table that ComputeMenuState builds from a design, the settings and a few flags,
// without opening a window. The fixture holds these three inputs; a test changes one and asks
// again, and each question computes the table anew, so no result is carried over from an earlier
// state. Rows are found by element name, index and property. A missing row means that the table
// leaves that property alone, which is a different answer from false, and some tests check for
// exactly that.
constexpr auto Enabled = StateProperty::Enabled;
constexpr auto Checked = StateProperty::Checked;
constexpr auto Visible = StateProperty::Visible;

class MenuStateTest : public ::testing::Test {
protected:
    // The design pointer is null until this runs. flags_ needs no reset here, because the test
    // framework builds a new fixture object for each test.
    void SetUp() override {
        design_ = std::make_unique<EngineState>();
        settings_ = SettingsState{};
    }
    // A design of the text with one letter record per character (blanks included)
    // on the given number of lines.
    void Letters(const std::string& text, int lines = 1) {
        design_->DesignText = text;
        // The bounds run from -1 to the text length: -1 is the border, 0 the record of the whole
        // text, and the letters start at 1. "Hi" gives records -1 to 2; an empty text gives no
        // letter records.
        design_->Glyphs.Redim(-1, static_cast<int>(text.size()));
        design_->Glyphs[0].LineNo = static_cast<int16_t>(lines);
        for (int i = 1; i <= static_cast<int>(text.size()); ++i) {
            design_->Glyphs[i].Character = text[i - 1];
            design_->Glyphs[i].LineNo = 1;
        }
    }
    MenuState State() { return ComputeMenuState(*design_, settings_, flags_); }
    // A missing row fails the test here and then reads as false, so EXPECT_FALSE(Get(...)) cannot
    // pass merely because the row is absent. To check that a row is absent, ask State().Value
    // directly.
    bool Get(const char* element, int index, StateProperty p) {
        const std::optional<bool> v = State().Value(element, index, p);
        EXPECT_TRUE(v.has_value()) << element << "(" << index << ")";
        return v.value_or(false);
    }
    std::unique_ptr<EngineState> design_;
    SettingsState settings_;
    MenuStateFlags flags_;
};

TEST_F(MenuStateTest, EmptyTextHidesEditViewAndEffectButKeepsFileOptionsAndHelp) {
    design_->DesignText = " \r\n ";  // nothing left once cleaned
    for (const char* m : {"m_Edit", "m_View", "m_Effect"}) EXPECT_FALSE(Get(m, 0, Visible)) << m;
    for (const char* m : {"m_File", "m_Option", "m_Help"}) EXPECT_TRUE(Get(m, 0, Enabled)) << m;
    // File, Options and Help are never hidden
    for (const char* m : {"m_File", "m_Option", "m_Help"}) EXPECT_FALSE(State().Value(m, 0, Visible)) << m;
    // The same three menus must come back once there is text, without a new fixture.
    Letters("Hi");
    for (const char* m : {"m_Edit", "m_View", "m_Effect"}) EXPECT_TRUE(Get(m, 0, Visible)) << m;
}

TEST_F(MenuStateTest, NoRecordsDisablesWhatNeedsADesign) {
    design_->DesignText = "Hi";  // text typed, nothing generated yet
    // An upper bound of 0 leaves the border and record 0 but no letter, which is how a text that
    // has not been generated looks.
    design_->Glyphs.Redim(-1, 0);
    // One list serves both passes, so exactly the entries found disabled without letters must be
    // enabled with them.
    const struct { const char* element; int index; } needDesign[] = {
        {"m_Fil", 0}, {"m_Fil", 4}, {"m_Fil", 52}, {"m_Fil", 81}, {"sr", 0}, {"Spd", 0}, {"Prv", 0}};
    for (const auto& e : needDesign) EXPECT_FALSE(Get(e.element, e.index, Enabled)) << e.element << e.index;
    Letters("Hi");
    for (const auto& e : needDesign) EXPECT_TRUE(Get(e.element, e.index, Enabled)) << e.element << e.index;
}

TEST_F(MenuStateTest, SaveNeedsARealNameAndUnsavedChanges) {
    Letters("Hi");
    struct Case {
        std::string name;
        bool modified;
        bool enabled;
    };
    // An empty name and the untitled marker block saving even with changes pending; a real name
    // still needs Modified to be set.
    const Case cases[] = {{"", true, false},
                          {UntitledMarker, true, false},
                          {"/home/u/a.ovn", false, false},
                          {"/home/u/a.ovn", true, true}};
    for (const Case& c : cases) {
        flags_.Modified = c.modified;
        settings_.ProjectFile = c.name;
        // Only one of the two names is filled at a time, which shows that entry 3 depends on
        // ProjectFile and entry 51 on ExportFile, neither standing in for the other.
        settings_.ExportFile.clear();
        EXPECT_EQ(Get("m_Fil", 3, Enabled), c.enabled) << c.name << c.modified;
        EXPECT_FALSE(Get("m_Fil", 51, Enabled));
        settings_.ExportFile = c.name;
        settings_.ProjectFile.clear();
        EXPECT_EQ(Get("m_Fil", 51, Enabled), c.enabled) << c.name << c.modified;
        EXPECT_FALSE(Get("m_Fil", 3, Enabled));
    }
    // an emptied design keeps its names: the project can be saved, nothing exported
    design_->Glyphs.Redim(-1, 0);
    flags_.Modified = true;
    settings_.ProjectFile = "/home/u/a.ovn";
    settings_.ExportFile = "/home/u/a";
    EXPECT_TRUE(Get("m_Fil", 3, Enabled));
    EXPECT_FALSE(Get("m_Fil", 51, Enabled));
}

TEST_F(MenuStateTest, AdjustButtonsFollowTheText) {
    struct Case {
        std::string text;
        int lines;
        int16_t autoScale;
        bool height, lineSpacing, letterSpacing, wordSpacing;
    };
    // The "A B" row is the only one with AutoScale set and the only one with text whose height
    // buttons are off. Letter spacing needs more than one character. Word spacing needs a blank:
    // the line break in the fourth row does not count as one.
    const Case cases[] = {
        {"A", 1, 0, true, false, false, false},
        {"AB", 1, 0, true, false, true, false},
        {"A B", 1, 3, false, false, true, true},
        {"A\r\nB", 2, 0, true, true, true, false},
        {"", 0, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        Letters(c.text, c.lines);
        design_->AutoScale = c.autoScale;
        for (int i : {0, 1}) EXPECT_EQ(Get("Btn", i, Enabled), c.height) << c.text;
        for (int i : {2, 3}) EXPECT_EQ(Get("Btn", i, Enabled), c.lineSpacing) << c.text;
        for (int i : {4, 5}) EXPECT_EQ(Get("Btn", i, Enabled), c.letterSpacing) << c.text;
        for (int i : {6, 7}) EXPECT_EQ(Get("Btn", i, Enabled), c.wordSpacing) << c.text;
        for (int i = 10; i <= 13; ++i) EXPECT_EQ(Get("Btn", i, Enabled), !c.text.empty()) << c.text;
    }
}

TEST_F(MenuStateTest, BorderSizeButtonsNeedOnlyABorderShape) {
    // No text and a running needle are both set on purpose: neither may keep these buttons off
    // once a shape name is there.
    design_->DesignText.clear();
    flags_.NeedleSimRunning = true;
    EXPECT_FALSE(Get("Btn", 8, Enabled));
    design_->ShapeFileName = "_Oval.txt";
    EXPECT_TRUE(Get("Btn", 8, Enabled));
    EXPECT_TRUE(Get("Btn", 9, Enabled));
}

TEST_F(MenuStateTest, BorderOnlySelectionOffersMovesStylesAndSwatchesButNotRotationOrScale) {
    Letters("Hi");
    design_->ShapeFileName = "_Oval.txt";
    // Selected holds -1 for a selected record and 0 for one that is not. Index -1 is the border's
    // record, so no letter is selected here.
    design_->Glyphs[-1].Selected = -1;
    for (int i = 0; i <= 7; ++i) EXPECT_TRUE(Get("Mv", i, Enabled)) << i;
    for (int i : {12, 15, 17, 19}) EXPECT_TRUE(Get("Mv", i, Enabled)) << i;
    // Together with the two loops above, this list covers each Mv index from 0 to 20 once.
    for (int i : {8, 9, 10, 11, 13, 14, 16, 18, 20}) EXPECT_FALSE(Get("Mv", i, Enabled)) << i;
    EXPECT_TRUE(Get("Mvc", 0, Enabled));
    EXPECT_TRUE(Get("imEdit", 0, Enabled));
    for (int i = 0; i <= 6; ++i) EXPECT_TRUE(Get("Col", i, Enabled)) << i;
    EXPECT_TRUE(Get("m_Sel", 51, Enabled));
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Get("m_Prp", i, Enabled)) << i;
    // m_Prp(0) has no row: it stays as designed
    EXPECT_FALSE(State().Value("m_Prp", 0, Enabled).has_value());

    design_->Glyphs[-1].Selected = 0;
    for (int i = 0; i <= 20; ++i) EXPECT_FALSE(Get("Mv", i, Enabled)) << i;
    for (int i = 0; i <= 6; ++i) EXPECT_FALSE(Get("Col", i, Enabled)) << i;
}

TEST_F(MenuStateTest, DeleteOnlyWhenTheSelectionHoldsAddedObjectsAlone) {
    Letters("Hi");
    // "Hi" fills records 1 and 2; the array grows by one and the letters must stay, since the
    // cases below select record 1.
    design_->Glyphs.RedimPreserve(3);
    design_->Glyphs[3].LineNo = -1;  // added object 1
    struct Case {
        bool letter, object, border;
        bool deleteEnabled;
    };
    // Delete is on only in the first row: one selected letter or a selected border beside the
    // object is enough to turn it off.
    const Case cases[] = {{false, true, false, true},
                          {true, true, false, false},
                          {false, true, true, false},
                          {true, false, false, false},
                          {false, false, false, false}};
    for (const Case& c : cases) {
        design_->Glyphs[1].Selected = c.letter ? -1 : 0;
        design_->Glyphs[3].Selected = c.object ? -1 : 0;
        design_->Glyphs[-1].Selected = c.border ? -1 : 0;
        EXPECT_EQ(Get("Mv", 20, Enabled), c.deleteEnabled) << c.letter << c.object << c.border;
    }
}

TEST_F(MenuStateTest, ZoomEntriesAreDisabledUnderFitToWindow) {
    Letters("Hi");
    // The check mark must stay on entry 4 in both passes: fitting to the window disables the
    // entries but does not move the choice, and entry 51 shows the fit with its own check.
    settings_.ZoomIndex = 4;
    for (bool fit : {false, true}) {
        settings_.AutoZoomOn = fit;
        for (int i = 0; i <= 8; ++i) {
            EXPECT_EQ(Get("m_Zoom", i, Enabled), !fit) << i;
            EXPECT_EQ(Get("m_Zoom", i, Checked), i == 4) << i;
        }
        EXPECT_EQ(Get("m_Zoom", 51, Checked), fit);
    }
}

TEST_F(MenuStateTest, SlowRedrawLeavesTheViewMenuAndItsNeedleEntries) {
    Letters("Hi");
    // Mv and Col are off without any selection, so a letter is selected to make the checks at the
    // end of this test depend on the running needle.
    design_->Glyphs[1].Selected = -1;
    flags_.NeedleSimRunning = true;
    for (const char* m : {"m_File", "m_Edit", "m_Effect", "m_Option", "m_Help", "imFont", "Fnt"})
        EXPECT_FALSE(Get(m, 0, Enabled)) << m;
    EXPECT_TRUE(Get("m_View", 0, Enabled));
    for (int i : {0, 1, 2, 3, 11, 12, 18, 19, 20, 21}) EXPECT_FALSE(Get("m_Shw", i, Enabled)) << i;
    // the three needle entries keep their state (6 follows ShowNeedle only)
    EXPECT_FALSE(State().Value("m_Shw", 5, Enabled).has_value());
    EXPECT_FALSE(State().Value("m_Shw", 7, Enabled).has_value());
    EXPECT_TRUE(Get("m_Shw", 6, Enabled));
    // Entry 6 is the one needle entry with a row of its own, and it must follow this setting even
    // during the slow redraw.
    settings_.ShowNeedle = false;
    EXPECT_FALSE(Get("m_Shw", 6, Enabled));
    // a selection offers nothing while the needle runs; the slow-redraw button stays
    EXPECT_FALSE(Get("Mv", 0, Enabled));
    EXPECT_FALSE(Get("Col", 0, Enabled));
    EXPECT_TRUE(Get("sr", 0, Enabled));
}

TEST_F(MenuStateTest, StitchPointChecksSplitMarkAndSize) {
    struct Case {
        int16_t mode;
        int mark, size;
    };
    // The mode packs two choices: the remainder by 4 is the mark, and the quotient plus 10 is the
    // size entry. Mode 5 is 1 + 4 * 1, so mark 1 and entry 11; mode 11 is 3 + 4 * 2, so mark 3 and
    // entry 12.
    for (const Case& c : {Case{0, 0, 10}, Case{3, 3, 10}, Case{5, 1, 11}, Case{11, 3, 12}, Case{8, 0, 12}}) {
        settings_.StitchDotMode = c.mode;
        for (int i = 0; i <= 3; ++i) EXPECT_EQ(Get("m_ShwSP", i, Checked), i == c.mark) << c.mode << " " << i;
        for (int i = 10; i <= 12; ++i) EXPECT_EQ(Get("m_ShwSP", i, Checked), i == c.size) << c.mode << " " << i;
    }
}

TEST_F(MenuStateTest, MagnifierChecksFollowTheFlagBits) {
    struct Case {
        int16_t flags;
        int mode;
        bool position, power;
    };
    // The low two bits are the mode, 4 is the position flag and 8 the power flag. 13 = 8 + 4 + 1
    // gives mode 1 with both flags; 11 = 8 + 3 gives mode 3 with power alone.
    for (const Case& c : {Case{0, 0, false, false}, Case{6, 2, true, false}, Case{13, 1, true, true},
                          Case{11, 3, false, true}}) {
        settings_.MagGlassFlags = c.flags;
        for (int i = 0; i <= 3; ++i) EXPECT_EQ(Get("m_Glass", i, Checked), i == c.mode) << c.flags;
        EXPECT_EQ(Get("m_Glass", 5, Checked), c.position) << c.flags;
        EXPECT_EQ(Get("m_Glass", 6, Checked), c.power) << c.flags;
    }
}

TEST_F(MenuStateTest, OneCheckPerChoiceAndTheOptionFlags) {
    settings_.RulersMode = 2;
    settings_.DisplayUnits = 1;
    settings_.StartupMode = 2;
    settings_.EmbedThumbnail = 4;
    settings_.Effect3D = 1;
    // Unlike the other choices in this test, this one is stored in the design and not in the
    // settings.
    design_->AutoScale = 3;
    settings_.ShowHotKeys = true;
    // Off between two options that are on, so confusing m_Opt 2 with either neighbour would fail
    // the test.
    settings_.SoundsOn = false;
    settings_.ControlFocus = true;
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(Get("m_Rulers", i, Checked), i == 2);
        EXPECT_EQ(Get("m_Units", i, Checked), i == 1);
        EXPECT_EQ(Get("m_StrUp", i, Checked), i == 2);
        EXPECT_EQ(Get("m_3D", i, Checked), i == 1);
    }
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(Get("m_EmbCr", i, Checked), i == 4);
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(Get("m_AuScl", i, Checked), i == 3);
    EXPECT_TRUE(Get("m_Opt", 1, Checked));
    EXPECT_FALSE(Get("m_Opt", 2, Checked));
    EXPECT_TRUE(Get("m_Opt", 3, Checked));
}

TEST_F(MenuStateTest, TheLanguageOfTheSettingsIsChecked) {
    const std::vector<std::string> captions = {"Deutsch", "English", "Testish"};
    // The flags keep only a pointer to the list, so it has to live as long as the table is
    // computed from them.
    flags_.LanguageCaptions = &captions;
    settings_.LanguageName = "Testish";
    EXPECT_FALSE(Get("m_Lang", 0, Checked));
    EXPECT_FALSE(Get("m_Lang", 1, Checked));
    EXPECT_TRUE(Get("m_Lang", 2, Checked));
    // There is a row for each caption and none after the last: three captions give indices 0 to 2.
    EXPECT_FALSE(State().Value("m_Lang", 3, Checked).has_value());
}

TEST_F(MenuStateTest, ToolbarImagesAreRedrawnBetweenTheAdjustButtonsAndTheEditPanel) {
    const MenuState s = State();
    // Position 0 also stands for "not found". If the redraw row or the edit panel row were
    // missing, one of the comparisons at the end would fail.
    size_t tools = 0, lastButton = 0, firstEdit = 0;
    for (size_t i = 0; i < s.Rows.size(); ++i) {
        const std::string e = s.Rows[i].Element;
        if (s.Rows[i].Property == StateProperty::RefreshToolButtons) tools = i;
        if (e == "Btn") lastButton = i;
        if (e == "imEdit" && firstEdit == 0) firstEdit = i;
    }
    // The toolbar images are drawn from the enabled state of the buttons, so their row has to come
    // after the last Btn row.
    EXPECT_GT(tools, lastButton);
    EXPECT_LT(tools, firstEdit);
}

}  // namespace
