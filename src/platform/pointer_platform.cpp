/*
 * Blanks the pointer by a display counter, finds the control beneath it and sets the active
 * window's busy cursor.
 */
#include "platform/pointer_platform.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace {
int DisplayCount = 0;
}

int ShowCursor(bool show) {
    // Override cursors stack, so only crossing zero acts: 0 to -1 blanks, -1 to -2 does nothing,
    // -1 to 0 restores.
    const bool wasShown = DisplayCount >= 0;
    DisplayCount += show ? 1 : -1;
    const bool shown = DisplayCount >= 0;
    if (wasShown && !shown) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    if (!wasShown && shown) QGuiApplication::restoreOverrideCursor();
    return DisplayCount;
}

int CursorDisplayCount() { return DisplayCount; }

QWidget* WindowUnderPointer() { return QApplication::widgetAt(QCursor::pos()); }

void SetBusyPointer(bool on) {
    QWidget* w = QApplication::activeWindow();
    if (!w) return;
    if (on) w->setCursor(Qt::WaitCursor);
    else w->unsetCursor();
}
