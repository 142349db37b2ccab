#pragma once
// The options saved in the settings file "OrvantelleLet.cfg" and the routines
// that read it at start-up and rewrite it at exit. Every option lives here,
// whichever window uses it; the start-up sets the defaults before reading.
#include <cstdint>
#include <string>

struct SettingsState {
    std::string LanguageName = "English";  // key "Language"
    bool ShowHotKeys = false;              // key "ShwHKeys"

    bool AutoCheck = false;        // "$AutoChk": update check at the first activation
    bool Maximized = false;        // "Maximize"
    // "WindowSz": the main window's normal rectangle in twips.
    int32_t WindowLeft = 0;
    int32_t WindowTop = 0;
    int32_t WindowWidth = 0;
    int32_t WindowHeight = 0;
    // The main window's size as designed: the lower bounds of a stored size.
    int32_t DesignWidth = 0;
    int32_t DesignHeight = 0;

    bool ControlFocus = true;      // "CtlFocus"
    bool SoundsOn = true;          // "PlaySnds"
    int16_t StartupMode = 0;       // "Startup!" 0-2
    int16_t MagGlassFlags = 6;     // "MagGlass" 0-15
    bool ShowJumps = true;         // "ShowJump"
    int16_t StitchDotMode = 0;     // "ShowStch" 0-11
    bool ShowBoundingBox = false;  // "ShowBBox"
    bool AxesShown = false;        // "ShowAxes"
    bool ShowNeedle = true;        // "ShowNeed"
    bool NeedleStatus = false;     // "StatNeed"
    bool PauseAtColour = true;     // "PauseCch"
    int16_t SimDelay = 75;         // "RmsDelay" 1-150
    int16_t ApplicationMethod = 1; // "AppliMth" 0-1
    int16_t PropSortOrder = 0;     // "PropSort" 0-1
    int16_t ZoomIndex = 2;         // "ZoomLevl" 0-8
    bool AutoZoomOn = false;       // "AutoZoom"
    int16_t RulersMode = -1;       // "ShowRulr" 0-2; -1 until the key has been read once
    int16_t DisplayUnits = 0;      // "DspUnits" 0-2
    std::string ExportFolder;      // "SavePath"
    int16_t ExportFormat = 1;      // "SaveType": the Index of a row of the export format table
    std::string ExportFile;        // "LastSave" (stored as the name only)
    std::string ProjectFolder;     // "ProjPath"
    std::string ProjectFile;       // "LastProj" (stored as the name only)
    std::string FontFolder;        // "FontPath"
    std::string AddObjFont;        // "AddObFnt"
    bool BackTexture = false;      // "BackTxtr"
    int16_t EmbedThumbnail = 0;    // "EmbThumb" 0-5
    int16_t Effect3D = 0;          // "3DEffect" 0-2
};
extern SettingsState Settings;

// Reads App.SettingsFile into Settings. A missing file leaves every value as it
// is; unknown keys and lines that are no option lines are skipped; numbers are
// clamped per key; the window rectangle is kept on the work area at no less
// than the design size. Lines are taken whole, however long.
void ReadSettings();

// Rewrites App.SettingsFile from Settings and the main window's current state
// (its normal rectangle, whether it is maximised). The file is written beside
// the old one and renamed over it only when complete, so a failed write leaves
// the old file; the result says whether the new file was written.
bool WriteSettings();

// "YES" for a true value, else "NO".
std::string YesNoText(bool value);

// toOneLine: every CR LF becomes character 127; otherwise every 127 becomes CR LF.
std::string EncodeNewlines(const std::string& text, bool toOneLine);
