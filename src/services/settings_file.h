#pragma once
// The options saved in the settings file. (Only the options the language
// table reads are declared so far; the settings file module adds the rest.)
#include <string>

struct SettingsState {
    std::string LanguageName = "English";  // key "Language"
    bool ShowHotKeys = false;              // key "ShwHKeys"
};
extern SettingsState Settings;
