#pragma once
// The menu-state table: which menu entries, buttons and swatches of the main
// window are enabled, visible and checked, derived afresh from the design and
// the settings. It is a pure function, so every rule can be tried without a
// window; the state refresh of the main window applies the rows in order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct EngineState;
struct SettingsState;

enum class StateProperty : uint8_t {
    Enabled,
    Checked,
    Visible,
    RefreshToolButtons  // no value: the point where the toolbar images are redrawn
};

// One row: a property of the element (a control or a menu control array, by
// its name, with the index of the entry; 0 for a single control).
struct StateRow {
    const char* Element = "";
    int Index = 0;
    StateProperty Property = StateProperty::Enabled;
    bool Value = false;
};

struct MenuState {
    std::vector<StateRow> Rows;
    // The value of a row; none when the table has no such row.
    std::optional<bool> Value(std::string_view element, int index, StateProperty property) const;
};

// What the table reads besides the design and the settings.
struct MenuStateFlags {
    bool NeedleSimRunning = false;
    bool Modified = false;
    // The captions of the language entries m_Lang(0) to m_Lang(n - 1).
    const std::vector<std::string>* LanguageCaptions = nullptr;
};

// The whole table, row by row in the order the refresh applies it.
MenuState ComputeMenuState(const EngineState& design, const SettingsState& settings, const MenuStateFlags& flags);

// A project or export name that names a file of its own (neither empty nor the
// untitled marker).
bool IsRealFileName(const std::string& name);
