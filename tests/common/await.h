#pragma once
// Bounded waits for the tests that drive windows: a helper that waits for a
// box, a dialog or a state gives up after a few seconds with a failure that
// names what it awaited, and nothing it arms outlives the test that armed it.
#include <functional>
#include <string>

namespace testsupport {

// How long a wait may take before it counts as a failure: far more than any
// box or dialog needs to show, even in the sanitizer build on a busy machine.
constexpr int AwaitLimitMs = 5000;

// Runs step from the event loop every intervalMs until it returns true (it
// found what it waited for and acted on it). When that has not happened
// within limitMs, or when the test ends first, the test fails naming what.
void Await(const std::string& what, std::function<bool()> step, int intervalMs = 10, int limitMs = AwaitLimitMs);

// Pumps events until done() holds; when it does not within limitMs the test
// fails naming what, and the result is false.
bool PumpUntil(const std::string& what, const std::function<bool()>& done, int limitMs = AwaitLimitMs);

// Ends every wait still armed, each a failure naming what it awaited.
void EndAwaits();

// A modal window that stays open limitMs with nothing answering it is a
// failure naming it, and is closed, so an unexpected question ends the test
// at once instead of holding it until the run's time-out.
void WatchModalWindows(int limitMs = AwaitLimitMs);

// Takes back the quit that QCoreApplication::exit leaves when no event loop
// of the application runs: until then every modal dialog and local event loop
// would return at once.
void ResetQuitState();

// True when Qt is in that state (every event loop would return at once).
bool QuitPending();

// After every test: the failures above for what a test left behind (waits,
// windows on show, Qt quitting), and the clean-up, so that no test runs in
// what an earlier one left. Installed by the test entry point.
void InstallLeftoverChecks();

}  // namespace testsupport
