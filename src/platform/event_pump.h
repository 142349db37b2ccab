#pragma once
// Letting pending window events run from code that has no Qt of its own.

// Processes the pending events of the user-interface thread (repaint, input);
// nothing without an application object.
void PumpEvents();
// How many times PumpEvents has run (a long job's callers check they pumped).
long PumpEventsCount();
