#pragma once
// What the main window uses of the other subsystems that is not on main yet.
//
// Every entry below is a HOOK: a stand-in kept in the main window's own code
// until the owning area lands, named exactly as that area names it, so that
// the swap is a change of this file alone. The hooks do the least that lets
// the window run: they never imitate the real behaviour.
#include <QWidget>
#include <string>

// ---- HOOK(settings, form look, window services, folders, sounds, messages) -
void ReadSettings();
void WriteSettings();
void ApplyFormLook(QWidget* form);
void RoundWindowCorners(QWidget* window);
void PointAtControl(QWidget* control, float x, float y);
void SetBusyPointer(bool on);
void SubclassWindow(QWidget* window, float minWidth, float minHeight);
int FadeInStep(QWidget* window, int startLevel);
void FadeOutStep(QWidget* window);
void FadeTick(QWidget* window);
void GetWorkAreaTwips(int32_t rect[4]);
std::string SpecialFolder(int id, bool shortForm);
void PlaySoundNo(int n, bool async);
int ShowErrorMessage(int code, QWidget* owner);


// ---- HOOK(rendering) --------------------------------------------------------
class Surface;
class NeedleShape;
void DrawStitches(Surface* surface, NeedleShape* needle, Surface* ruler0, Surface* ruler1, float factor);

// ---- HOOK(effects) ----------------------------------------------------------
void ApplyAngleEffect(int kind, bool regenerate);
void ApplySizeEffect(int kind, bool regenerate);

// ---- HOOK(variables of the areas above) -------------------------------------
// Named exactly as their owners name them; each moves to its owner's state.
struct PendingState {
    // design text and parameters (lettering engine)
    // display settings (engine, read by the rendering)
    bool AxesShown = false;
    bool ShowNeedle = false, NeedleStatus = false, PauseAtColour = false;
    int16_t Effect3D = 0;
    int16_t SimDelay = 0;
    float RulerMarkX = 100000, RulerMarkY = 100000;
    Surface* TextureControl = nullptr;
    // options of the settings file (services)
    bool SoundsOn = false, ControlFocus = false, AutoCheck = false;
    int16_t StartupMode = 0;
    int16_t ZoomIndex = 2;
    int16_t MagGlassFlags = 6;
    int16_t EmbedThumbnail = 0;
    bool BackTexture = false;
    int16_t ExportFormat = 1;
    std::string ProjectFile, ExportFile, ExportFolder, ProjectFolder, FontFolder;
    int32_t ThemeColour1 = 0x404000, ThemeColour2 = 0xFFC0C0;
    int32_t DesignWidth = 0, DesignHeight = 0;
    int32_t WindowLeft = 0, WindowTop = 0, WindowWidth = 0, WindowHeight = 0;
    bool Maximized = false;
    bool SkipNextSound = false;
    std::string MsgCustomText;
    // main-window services (fade)
    int32_t FadeLevel = 0;
    int16_t FadeState = 0;
};
extern PendingState Pending;
