#pragma once
// Program-wide values set once at start-up and read everywhere: folders,
// fixed characters, screen factors and the program-wide flags.
#include <string>

#include "platform/screen_metrics.h"

struct AppGlobals {
    // Folders (no trailing "/"); set by the main window's start-up.
    std::string AppFolder;
    std::string DataFolder;
    std::string SettingsFile;
    std::string HelpFolder;
    std::string ShapesFolder;
    std::string SoundsFolder;
    std::string FlossFolder;
    std::string FontsFolder;
    std::string UserFontsFolder;
    std::string LanguagesFolder;
    std::string TempFolder;
    std::string DocumentsFolder;

    // Fixed characters.
    const std::string NulChar = std::string(1, '\0');
    const std::string TabChar = "\t";
    const std::string CrChar = "\r";
    const std::string LfChar = "\n";
    const std::string LineBreak = "\r\n";
    const std::string QuoteChar = "\"";

    // The screen factors of the stand-ins (platform/screen_metrics.h), under
    // the names the rest of the program reads them by.
    int& TwipsPerPixelX = Screen.TwipsPerPixelX;
    int& TwipsPerPixelY = Screen.TwipsPerPixelY;

    // Program-wide flags.
    bool Modified = false;
    bool SettingByCode = false;
    bool NeedleSimRunning = false;
    bool MainReady = false;
    bool Exiting = false;
    bool SkipActivate = false;
};
extern AppGlobals App;
