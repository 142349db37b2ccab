// HOOKS: stand-ins until the owning areas land (see main_links.h). Each does
// the least that keeps the window running; none imitates its owner.
#include "ui/main/main_links.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include "engine/design_model.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"

PendingState Pending;

void ReadSettings() {}
void WriteSettings() {}
void ApplyFormLook(QWidget*) {}
void RoundWindowCorners(QWidget*) {}
void PointAtControl(QWidget* control, float, float) {
    if (control) control->setFocus();
}
void SetBusyPointer(bool) {}
void SubclassWindow(QWidget*, float, float) {}
int FadeInStep(QWidget*, int) { return 0; }
void FadeOutStep(QWidget*) {}
void FadeTick(QWidget*) {}
void GetWorkAreaTwips(int32_t rect[4]) {
    QRect r(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen()) r = s->availableGeometry();
    rect[0] = r.left() * App.TwipsPerPixelX;
    rect[1] = r.top() * App.TwipsPerPixelY;
    rect[2] = (r.left() + r.width()) * App.TwipsPerPixelX;
    rect[3] = (r.top() + r.height()) * App.TwipsPerPixelY;
}
std::string SpecialFolder(int id, bool) {
    QStandardPaths::StandardLocation where = QStandardPaths::TempLocation;
    if (id == 5) where = QStandardPaths::DocumentsLocation;
    if (id == 26) where = QStandardPaths::GenericDataLocation;
    return QStandardPaths::writableLocation(where).toStdString();
}
void PlaySoundNo(int, bool) { Pending.SkipNextSound = false; }
int ShowErrorMessage(int, QWidget*) {
    App.SkipActivate = true;
    return 0;
}

void DrawStitches(Surface*, NeedleShape*, Surface*, Surface*, float) {}

void ApplyAngleEffect(int, bool) {}
void ApplySizeEffect(int, bool) {}

