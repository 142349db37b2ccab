#include "platform/event_pump.h"

#include <QCoreApplication>

namespace {
long pumpCount = 0;
}

void PumpEvents() {
    ++pumpCount;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

long PumpEventsCount() { return pumpCount; }
