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

std::string Translate(int code, const std::string&, const std::string&, const std::string&, const std::string&,
                      bool, bool pad) {
    // The table's answer for a code it does not hold.
    std::string text = FixedWidthNumber(static_cast<int16_t>(code), -4, '0') + "?";
    return pad ? " " + text + " " : text;
}
void FillLanguageList(QWidget*, const std::string&) {}


void GenerateDesign(QWidget*, const std::string&, QWidget*, QWidget*, bool keepRecords, int, QWidget*, QWidget*) {
    Engine.Generating = true;
    Engine.KeepGlyphRecords = keepRecords;
    Engine.Generating = false;
}



void DrawStitches(QWidget*, QWidget*, QWidget*, QWidget*, float) {}
void SetGradientColors(int, int32_t, int32_t) {}
void DrawShadedSegment(QWidget*, float, float, float, float, int, int, int) {}

void ApplyAngleEffect(int, bool) {}
void ApplySizeEffect(int, bool) {}


QWidget* NewPicture(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    return w;
}
void SetPictureBackColour(QWidget* picture, int32_t colour) {
    QPalette pal = picture->palette();
    pal.setColor(QPalette::Window, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    picture->setPalette(pal);
}

QWidget* PreviewTarget() { return nullptr; }
