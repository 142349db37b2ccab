#include "render/needle_simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/event_pump.h"
#include "platform/needle_shape.h"
#include "platform/surface.h"
#include "services/app_globals.h"
#include "services/settings_file.h"

NeedleSimulationState NeedleSimulation;

namespace {

constexpr float StepTwips = 300;
constexpr float NeedleHalf = 90;  // half the needle's 180 twips
constexpr int StartEndPause = 500;
constexpr int ColourChangePause = 250;

int64_t Now() {
    if (NeedleSimulation.Clock) return NeedleSimulation.Clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void PumpOnce() {
    if (NeedleSimulation.Pump)
        NeedleSimulation.Pump();
    else
        PumpMessages();
}

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

void PlaceNeedle(NeedleRun& run, const Surface& surface) {
    run.Needle->Move(surface.CurrentX - NeedleHalf, surface.CurrentY - NeedleHalf);
}

}  // namespace

std::vector<NeedlePoint> SplitNeedleMove(float fromX, float fromY, float toX, float toY) {
    const double dx = static_cast<double>(toX) - fromX;
    const double dy = static_cast<double>(toY) - fromY;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d > StepTwips) || !std::isfinite(d)) return {NeedlePoint{toX, toY}};
    const int64_t k = static_cast<int64_t>(std::floor(d / StepTwips));
    double sx, sy;
    if (dy == 0) {
        sx = Sign(static_cast<float>(dx)) * StepTwips;
        sy = 0;
    } else if (dx == 0) {
        sx = 0;
        sy = Sign(static_cast<float>(dy)) * StepTwips;
    } else {
        const double a = std::atan(std::fabs(dy / dx));
        sx = std::fabs(std::cos(a)) * StepTwips * Sign(static_cast<float>(dx));
        sy = std::fabs(std::sin(a)) * StepTwips * Sign(static_cast<float>(dy));
    }
    // q(0) is the target and q(j) = q(j - 1) - s; they are walked from q(K) to q(0).
    std::vector<NeedlePoint> ends(static_cast<size_t>(k) + 1);
    for (int64_t j = 0; j <= k; ++j) {
        NeedlePoint& p = ends[static_cast<size_t>(k - j)];
        p.X = j == 0 ? toX : static_cast<float>(toX - sx * static_cast<double>(j));
        p.Y = j == 0 ? toY : static_cast<float>(toY - sy * static_cast<double>(j));
    }
    return ends;
}

void NeedlePrepare(NeedleRun& run, Surface& surface, NeedleShape* needle) {
    run.Needle = needle;
    run.X0 = surface.Left();
    run.Y0 = surface.Top();
    run.Cx = surface.Width() * 0.5f;
    run.Cy = surface.Height() * 0.5f;
    run.NeedleGiven = needle != nullptr && App.NeedleSimRunning;
    run.NeedleShown = run.NeedleGiven && Settings.ShowNeedle;
    if (!run.NeedleShown) return;
    needle->Move(run.Cx - NeedleHalf, run.Cy - NeedleHalf);
    needle->SetFillColor(0xC00000);
    needle->SetVisible(true);
}

void NeedleClockStart(NeedleRun& run) {
    run.ClockTaken = App.NeedleSimRunning;
    // The monotonic clock already counts milliseconds: there is no resolution to raise.
    if (run.ClockTaken) run.LastTime = Now();
}

void NeedleStartStep(NeedleRun& run, Surface& surface, uint32_t firstColour) {
    surface.CurrentX = run.Cx;
    surface.CurrentY = run.Cy;
    if (run.NeedleShown) {
        run.ThreadColour = firstColour;
        if (Settings.PauseAtColour) run.ExtraPause = StartEndPause;
    }
}

void NeedleRecordPause(NeedleRun& run, int colourEntry) {
    // Without the option there is no pause at all, also when it was switched
    // off while a pause was pending.
    if (!Settings.PauseAtColour) {
        run.ExtraPause = 0;
        return;
    }
    run.ExtraPause = (colourEntry != run.LastColourEntry && run.LastColourEntry >= 1) ? ColourChangePause : 0;
    run.LastColourEntry = colourEntry;
}

void NeedleAfterStep(NeedleRun& run, Surface& surface) {
    if (run.NeedleShown) {
        run.Needle->SetFillColor(run.ThreadColour);
        PlaceNeedle(run, surface);
        if (!Settings.NeedleStatus) {
            if (surface.Left() != run.X0 || surface.Top() != run.Y0) surface.Move(run.X0, run.Y0);
        } else {
            // The current point comes to lie where the centre lay: the needle keeps its place on the screen.
            surface.Move(run.X0 + run.Cx - surface.CurrentX, run.Y0 + run.Cy - surface.CurrentY);
        }
    }
    // The screen shows the design as it grows.
    surface.ShowDrawing();

    const int delay = Settings.SimDelay == 0 ? 50 : std::max<int>(Settings.SimDelay, 0);
    const int64_t due = run.LastTime + delay + std::max(run.ExtraPause, 0);
    int64_t now = Now();
    while (now < due) {
        // A stop ends the wait at once. On the real clock the window stays
        // responsive while it waits instead of spinning.
        if (!App.NeedleSimRunning) break;
        if (!NeedleSimulation.Clock) {
            PumpMessages();
            if (due - now > 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        now = Now();
    }
    PumpOnce();
    // The step's pace runs from the end of its wait, so the pump's time counts against the next delay.
    run.LastTime = now;

    // The needle option may have been switched meanwhile.
    if (run.NeedleShown != Settings.ShowNeedle) {
        if (Settings.ShowNeedle && run.NeedleGiven) {
            run.NeedleShown = true;
            PlaceNeedle(run, surface);
            run.Needle->SetVisible(true);
        } else if (!Settings.ShowNeedle) {
            surface.Move(run.X0, run.Y0);
            if (run.Needle) run.Needle->SetVisible(false);
            run.NeedleShown = false;
        }
    }
}

void NeedleFinish(NeedleRun& run, Surface& surface) {
    run.ClockTaken = false;
    surface.Move(run.X0, run.Y0);
}

void NeedleHide(NeedleRun& run) {
    if (run.NeedleShown && run.Needle) run.Needle->SetVisible(false);
    run.NeedleShown = false;
}
