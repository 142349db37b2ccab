#pragma once
// The options saved in the settings file. (Only the options the language
// table reads are declared so far; the settings file module adds the rest.)
#include <cstdint>
#include <string>

struct SettingsState {
    std::string LanguageName = "English";  // key "Language"
    bool ShowHotKeys = false;              // key "ShwHKeys"
    int16_t ExportFormat = 1;              // key "SaveType": 1 DST, 2 EXP, 3 KSM, 4 PCS, 5 10o, 6 JEF, 7 DXF, 8 pattern file
};
extern SettingsState Settings;
