#pragma once
// The slow redraw: the design is drawn into the main preview step by step at
// the chosen speed while a needle walks from stitch point to stitch point.
// Long moves are walked in steps of 300 twips; optional pauses mark the start,
// the end and every change of colour entry. With the static needle the preview
// slides under a needle that keeps its place on the screen.
//
// The simulation is a mode of DrawStitches: it runs while NeedleSimRunning is
// set. These routines are the steps it adds; a run's state lives in one
// NeedleRun, local to the drawing.
#include <cstdint>
#include <functional>
#include <vector>

class NeedleShape;
class Surface;

struct NeedleSimulationState {
    // The millisecond clock of the pacing; empty: the monotonic clock. A test
    // gives its own, so that nothing has to wait for real time.
    std::function<int64_t()> Clock;
    // The one pump after every step; empty: the window events run once.
    std::function<void()> Pump;
};
extern NeedleSimulationState NeedleSimulation;

struct NeedlePoint {
    float X = 0;
    float Y = 0;
};

// The piece ends of a move from (fromX, fromY) to (toX, toY), in twips: a move
// of 300 twips or less is one piece; a longer one of d twips has
// K = int(d / 300) pieces of 300 twips after a first piece of d - 300 K
// (which can be 0). The last end is always (toX, toY).
std::vector<NeedlePoint> SplitNeedleMove(float fromX, float fromY, float toX, float toY);

struct NeedleRun {
    NeedleShape* Needle = nullptr;
    bool NeedleGiven = false;  // a needle was passed and the simulation ran at the start
    bool NeedleShown = false;  // NeedleGiven and ShowNeedle, following the option
    bool ClockTaken = false;   // the simulation ran at the start: the run paces itself
    int64_t LastTime = 0;      // milliseconds
    int ExtraPause = 0;        // milliseconds added to the next wait
    int LastColourEntry = 0;
    uint32_t ThreadColour = 0;
    float X0 = 0, Y0 = 0;  // the surface's own place in its container
    float Cx = 0, Cy = 0;  // the surface's centre
};

// Needle preparation: the run's place and centre, and the needle shown at the
// centre in its first colour when it is to be shown.
void NeedlePrepare(NeedleRun& run, Surface& surface, NeedleShape* needle);
// Takes the clock when the simulation runs.
void NeedleClockStart(NeedleRun& run);
// The start step at the surface centre; firstColour is the thread colour of record 0.
void NeedleStartStep(NeedleRun& run, Surface& surface, uint32_t firstColour);
// The pause a record of colour entry colourEntry starts with (PauseAtColour).
void NeedleRecordPause(NeedleRun& run, int colourEntry);
// After each step while the simulation runs: the needle follows the current
// position (or the surface slides under it), the drawing so far is shown, the
// step's wait, one pump, and the needle option read again.
void NeedleAfterStep(NeedleRun& run, Surface& surface);
// The clock given back and the surface back at its own place.
void NeedleFinish(NeedleRun& run, Surface& surface);
// The needle hidden once the surface is redrawn again.
void NeedleHide(NeedleRun& run);
