#pragma once
// Program-wide values set once at start-up and read everywhere: folders,
// fixed characters, screen factors and the program-wide flags.
#include <string>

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

    // A 96-dpi logical screen: 1440 / 96 twips per pixel, so a design measures
    // the same on every machine.
    int TwipsPerPixelX = 15;
    int TwipsPerPixelY = 15;

    // Program-wide flags.
    bool Modified = false;
    bool SettingByCode = false;
    bool NeedleSimRunning = false;
    bool MainReady = false;
    bool Exiting = false;
    bool SkipActivate = false;
};
extern AppGlobals App;
