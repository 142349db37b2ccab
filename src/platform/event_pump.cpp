/*
 * Chooses the event filter anew on each call, so input stays deferred until the outermost
 * TickScope ends.
 */
#include "platform/event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>

PumpState Pump;

void PumpMessages() {
    if (Pump.TickDepth > 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
