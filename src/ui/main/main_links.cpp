// HOOKS: stand-ins until the owning areas land (see main_links.h). Each does
// the least that keeps the window running; none imitates its owner.
#include "ui/main/main_links.h"

#include "engine/design_model.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"

PendingState Pending;

void ApplyFormLook(QWidget*) {}
void RoundWindowCorners(QWidget*) {}
void PointAtControl(QWidget* control, float, float) {
    if (control) control->setFocus();
}
void SetBusyPointer(bool) {}

void ApplyAngleEffect(int, bool) {}
void ApplySizeEffect(int, bool) {}


// HOOK(message box): the box itself is a window of its own, not landed yet;
// messages.h declares its entry point. Nothing is shown.
void ShowErrorMessage(int16_t, QWidget*) { App.SkipActivate = true; }
