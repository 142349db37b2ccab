#pragma once
// The one routine through which every wait lets pending window events run.
//
// The main window's 10 ms timer is never re-entered by Qt. While a tick runs
// (PumpState.TickDepth > 0) a pump therefore excludes user input: keystrokes
// and clicks are deferred, not lost, and reach their handlers once the tick
// has returned, so no handler starts a modal window from inside a tick.

struct PumpState {
    int TickDepth = 0;  // ticks of the main timer on the stack
};
extern PumpState Pump;

// Runs the pending events once.
void PumpMessages();

// Marks the running code as a timer tick for its lifetime.
class TickScope {
public:
    TickScope() { ++Pump.TickDepth; }
    ~TickScope() { --Pump.TickDepth; }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;
};
