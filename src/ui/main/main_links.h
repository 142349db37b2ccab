#pragma once
// What the main window uses of the other subsystems that is not on main yet.
//
// Every entry below is a HOOK: a stand-in kept in the main window's own code
// until the owning area lands, named exactly as that area names it, so that
// the swap is a change of this file alone. The hooks do the least that lets
// the window run: they never imitate the real behaviour.
#include <QWidget>
#include <string>

// Landed: the settings file, messages, the main-window services, folders,
// sounds and the preview drawing.
#include "render/preview_renderer.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "services/window_services.h"

// ---- HOOK(message box): ShowErrorMessage (messages.h) is defined here until
// the message window lands.

// ---- HOOK(form look): the common look of every window ----------------------
void ApplyFormLook(QWidget* form);
void RoundWindowCorners(QWidget* window);
void PointAtControl(QWidget* control, float x, float y);
void SetBusyPointer(bool on);

// ---- HOOK(effects) ----------------------------------------------------------
void ApplyAngleEffect(int kind, bool regenerate);
void ApplySizeEffect(int kind, bool regenerate);

// ---- HOOK(form look): its theme colours -----------------------------------
struct PendingState {
    int32_t ThemeColour1 = 0x404000;  // text and line colour
    int32_t ThemeColour2 = 0xFFC0C0;  // background colour
};
extern PendingState Pending;
