/*
 * Derives the enabled, checked and visible state of the main window's controls as a flat list of
 * rows, keeping nothing between calls. ComputeMenuState first reduces the design, the settings and
 * the flags to a few conditions, then appends rows group by group from them. The order of the rows
 * is part of the result: the applier walks them from first to last, and one row merely marks where
 * the toolbar is refreshed. Value searches the finished list for a single answer.
 */
#include "ui/main/menu_state.h"

#include <cstring>

#include "engine/design_model.h"
#include "engine/generator.h"
#include "services/core_helpers.h"
#include "services/settings_file.h"
#include "ui/main/main_state.h"

// Compares names by their text, not by pointer, and returns the first match if a row occurs twice.
std::optional<bool> MenuState::Value(std::string_view element, int index, StateProperty property) const {
    for (const StateRow& r : Rows)
        if (r.Index == index && r.Property == property && element == r.Element) return r.Value;
    return std::nullopt;
}

bool IsRealFileName(const std::string& name) { return !name.empty() && name != UntitledMarker; }

MenuState ComputeMenuState(const EngineState& design, const SettingsState& settings, const MenuStateFlags& flags) {
    MenuState state;
    std::vector<StateRow>& rows = state.Rows;
    rows.reserve(160);
    // A row keeps the name's pointer, not a copy, so the name has to outlive the table; the string
    // literals used below do.
    auto row = [&rows](const char* element, int index, StateProperty property, bool value) {
        rows.push_back({element, index, property, value});
    };
    auto enabled = [&row](const char* element, int index, bool value) {
        row(element, index, StateProperty::Enabled, value);
    };
    auto checked = [&row](const char* element, int index, bool value) {
        row(element, index, StateProperty::Checked, value);
    };

    // G asks for at least one record from 1 up, T for text left after cleaning, N for no needle
    // simulation, and E for both N and T.
    const int upper = design.Glyphs.Upper();
    const bool G = upper > 0;
    const std::string C = CleanText(design.DesignText);
    const bool T = !C.empty();
    const bool N = !flags.NeedleSimRunning;
    const bool E = N && T;
    bool anySelected = false;
    bool lettersSelected = false;  // a selected record with LineNo 1 or more
    for (int i = 1; i <= upper; ++i) {
        const GlyphRec& g = design.Glyphs[i];
        if (g.Selected == 0) continue;
        anySelected = true;
        if (g.LineNo >= 1) lettersSelected = true;
    }
    // The border is record -1, which the loop above does not reach, so its selection is tested
    // apart.
    const bool borderSelected = design.Glyphs.InBounds(-1) && design.Glyphs[-1].Selected != 0;
    const bool S = N && anySelected;
    const bool B = N && borderSelected;
    // Record 0 carries the number of lines in its LineNo; without that record the count is 0 and
    // the line buttons stay off.
    const int lines = design.Glyphs.InBounds(0) ? design.Glyphs[0].LineNo : 0;

    // File menu and the controls that need a design
    enabled("m_Fil", 0, G);
    enabled("m_Fil", 3, IsRealFileName(settings.ProjectFile) && flags.Modified);
    enabled("m_Fil", 4, G);
    // an empty design has no stitches to write, whatever name it was last exported to
    enabled("m_Fil", 51, IsRealFileName(settings.ExportFile) && flags.Modified && G);
    enabled("m_Fil", 52, G);
    enabled("m_Fil", 81, G);
    enabled("sr", 0, G);
    enabled("Spd", 0, G);
    enabled("Prv", 0, G);

    // the menu bar
    row("m_Edit", 0, StateProperty::Visible, T);
    row("m_View", 0, StateProperty::Visible, T);
    row("m_Effect", 0, StateProperty::Visible, T);
    enabled("m_File", 0, N);
    enabled("m_Edit", 0, E);
    enabled("m_View", 0, T);  // usable during a slow redraw: its needle entries stay
    enabled("m_Effect", 0, E);
    enabled("m_Option", 0, N);
    enabled("m_Help", 0, N);
    // The selection entries follow their menu, so that their keys (F3, F4,
    // Ctrl+A...) act exactly when the menu could be opened to choose them.
    for (int i = 0; i <= 15; ++i)
        if (i != 3 && i != 10) enabled("m_Sel", i, E);

    // font panel and adjust buttons
    enabled("imFont", 0, E);
    enabled("Fnt", 0, E);
    // One condition for each pair of buttons: Btn 4 and 5 both read adjust[2], which needs more
    // than one character. Btn 8 and 9 depend on the shape file alone, even without text.
    const bool adjust[7] = {E && design.AutoScale == 0, E && lines >= 2, E && C.size() > 1,
                            E && C.find(' ') != std::string::npos, !design.ShapeFileName.empty(), E, E};
    for (int i = 0; i <= 13; ++i) enabled("Btn", i, adjust[i / 2]);
    row("RefreshToolButtons", 0, StateProperty::RefreshToolButtons, false);

    // The angle, size and colour rows of the Effect menu follow from RefreshEffectMenu,
    // which the applier runs with the toolbar images; auto scale is here.
    for (int i = 0; i <= 8; ++i) checked("m_AuScl", i, design.AutoScale == i);

    // edit panel
    const bool SB = S || B;
    enabled("imEdit", 0, SB);
    for (int i = 0; i <= 7; ++i) enabled("Mv", i, SB);
    for (int i = 8; i <= 11; ++i) enabled("Mv", i, S);
    enabled("Mvc", 0, SB);
    for (int i : {12, 15, 17, 19}) enabled("Mv", i, SB);
    for (int i : {13, 14, 16, 18}) enabled("Mv", i, S);
    // One selected letter is enough to switch this off: selected records with LineNo 0 and 2
    // together give false.
    enabled("Mv", 20, S && !lettersSelected && !borderSelected);
    for (int i = 0; i <= 6; ++i) enabled("Col", i, SB);
    enabled("m_Sel", 51, SB);
    for (int i = 1; i <= 3; ++i) enabled("m_Prp", i, S);

    // View menu
    checked("m_Shw", 0, settings.ShowJumps);
    // StitchDotMode packs two choices: the remainder by 4 picks entry 0 to 3, the quotient picks
    // 10 to 12. A mode of 6 checks entries 2 and 11.
    for (int i = 0; i <= 3; ++i) checked("m_ShwSP", i, (settings.StitchDotMode & 3) == i);
    for (int i = 10; i <= 12; ++i) checked("m_ShwSP", i, settings.StitchDotMode / 4 + 10 == i);
    checked("m_Shw", 2, settings.ShowBoundingBox);
    checked("m_Shw", 3, settings.AxesShown);
    checked("m_Shw", 5, settings.ShowNeedle);
    enabled("m_Shw", 6, settings.ShowNeedle);
    checked("m_Shw", 6, settings.NeedleStatus);
    checked("m_Shw", 7, settings.PauseAtColour);
    checked("m_Shw", 11, settings.BackTexture);
    for (int i = 0; i <= 2; ++i) checked("m_3D", i, settings.Effect3D == i);
    // Entries 5 and 7 are absent here, so a running simulation does not switch them off; 6 follows
    // ShowNeedle above.
    for (int i : {0, 1, 2, 3, 11, 12, 18, 19, 20, 21}) enabled("m_Shw", i, N);
    for (int i = 0; i <= 8; ++i) {
        checked("m_Zoom", i, settings.ZoomIndex == i);
        enabled("m_Zoom", i, !settings.AutoZoomOn);
    }
    checked("m_Zoom", 51, settings.AutoZoomOn);
    // Bits 0 and 1 hold the mode, and the bits worth 4 and 8 are separate switches: 9 checks
    // entries 1 and 6.
    for (int i = 0; i <= 3; ++i) checked("m_Glass", i, (settings.MagGlassFlags & 3) == i);
    checked("m_Glass", 5, HasAllBits(settings.MagGlassFlags, 4));
    checked("m_Glass", 6, HasAllBits(settings.MagGlassFlags, 8));
    for (int i = 0; i <= 2; ++i) checked("m_Rulers", i, settings.RulersMode == i);
    for (int i = 0; i <= 2; ++i) checked("m_Units", i, settings.DisplayUnits == i);

    // Options menu
    if (flags.LanguageCaptions) {
        const std::vector<std::string>& captions = *flags.LanguageCaptions;
        for (size_t i = 0; i < captions.size(); ++i)
            checked("m_Lang", static_cast<int>(i), captions[i] == settings.LanguageName);
    }
    checked("m_Opt", 1, settings.ShowHotKeys);
    checked("m_Opt", 2, settings.SoundsOn);
    checked("m_Opt", 3, settings.ControlFocus);
    for (int i = 0; i <= 2; ++i) checked("m_StrUp", i, settings.StartupMode == i);
    for (int i = 0; i <= 5; ++i) checked("m_EmbCr", i, settings.EmbedThumbnail == i);
    return state;
}
