#pragma once
// What the main window uses of the other subsystems that is not on main yet.
//
// Every entry below is a HOOK: a stand-in kept in the main window's own code
// until the owning area lands, named exactly as that area names it, so that
// the swap is a change of this file alone. The hooks do the least that lets
// the window run: they never imitate the real behaviour.
#include <QWidget>
#include <string>

// ---- HOOK(language table): until Translate and LoadLanguage land ----------
std::string Translate(int code, const std::string& p1 = "", const std::string& p2 = "",
                      const std::string& p3 = "", const std::string& p4 = "", bool literalAmpersands = false,
                      bool pad = false);
// Fills the list with prefix & name of every "*.lng" of LanguagesFolder.
void FillLanguageList(QWidget* list, const std::string& prefix);

// Landed: the settings file, the main-window services, folders, sounds, form look and messages.
#include "services/settings_file.h"
#include "services/system_services.h"
#include "services/window_services.h"

#include "services/form_look.h"
#include "services/messages.h"

// ---- HOOK(generation driver): until GenerateDesign and CleanText land ------
#include "engine/generator.h"  // CleanText
void GenerateDesign(QWidget* surface, const std::string& text, QWidget* needle, QWidget* report, bool keepRecords,
                    int statusCode, QWidget* ruler0, QWidget* ruler1);

// ---- HOOK(private fonts): until PrivateFont and ReadContentList land --------
#include "engine/private_fonts.h"

// ---- HOOK(thread palette) ---------------------------------------------------
#include "engine/thread_palette.h"
#include "services/language_table.h"
#include "services/settings_file.h"
#include "services/window_services.h"

// ---- HOOK(rendering) --------------------------------------------------------
void DrawStitches(QWidget* surface, QWidget* needle, QWidget* ruler0, QWidget* ruler1, float factor);
void SetGradientColors(int index, int32_t colour1, int32_t colour2);
void DrawShadedSegment(QWidget* target, float x1, float y1, float x2, float y2, int entry, int halfWidth, int style);

// The picture a dialog registered for its samples (Engine.PreviewPicture once
// pictures are surfaces).
QWidget* PreviewTarget();

// ---- HOOK(effects) ----------------------------------------------------------
void ApplyAngleEffect(int kind, bool regenerate);
void ApplySizeEffect(int kind, bool regenerate);

#include "engine/project_file.h"

// ---- HOOK(variables of the areas above) -------------------------------------
// Named exactly as their owners name them; each moves to its owner's state.
struct PendingState {
    // design text and parameters (lettering engine)
    std::string DesignText;
    std::string FontName;
    bool FontBold = false;
    bool FontItalic = false;
    int16_t TextAlignment = 1;
    float LetterHeight = 0.8f;
    float LineSpacing = 1.0f;
    float WidthFactor = 1.0f;
    float BorderSize = 1.15f;
    int16_t AutoScale = 0;
    float SatinWidth1 = 0, SatinWidth2 = 0;
    int16_t SatinDensity = 1;
    float BlanketSize1 = 0, BlanketSize2 = 0;
    int16_t ApplicationMethod = 1;
    float MotifSizes[15] = {};
    std::string ShapeFileName;
    int16_t BorderOptions = 0;
    int16_t BorderColour = 7;
    std::string GeneratorNotes;
    // display settings (engine, read by the rendering)
    bool ShowJumps = false, ShowBoundingBox = false, AxesShown = false;
    bool ShowNeedle = false, NeedleStatus = false, PauseAtColour = false;
    int16_t StitchDotMode = 0;
    int16_t Effect3D = 0;
    int16_t SimDelay = 0;
    int16_t RulersMode = 0;
    int16_t DisplayUnits = 0;
    float ZoomFactor = 1.0f;
    bool AutoZoomOn = false;
    float RulerMarkX = 100000, RulerMarkY = 100000;
    QWidget* TextureControl = nullptr;
    // options of the settings file (services)
    std::string LanguageName;
    bool SoundsOn = false, ShowHotKeys = false, ControlFocus = false, AutoCheck = false;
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

// ---- HOOK(drawing surface): until Surface and SurfaceView land --------------
// A picture box of the window (preview, magnifier, rulers, swatches).
QWidget* NewPicture(QWidget* parent);
void SetPictureBackColour(QWidget* picture, int32_t colour);
