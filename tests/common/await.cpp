/*
 * Keeps tests that drive windows from hanging: conditions are polled while Qt events run, and one
 * that takes too long becomes a gtest failure. Armed waits live in one shared list, each with its
 * own timer whose slot runs the step and only marks the wait finished. The list is pruned later,
 * by the next Await or by EndAwaits. A separate timer watches the active modal window. At the end
 * of each test a listener ends the waits, closes windows still on show and then clears a pending
 * quit.
 */
#include "common/await.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <list>
#include <memory>

namespace testsupport {

namespace {

struct PendingAwait {
    std::string What;
    std::function<bool()> Step;
    int LimitMs = 0;
    QElapsedTimer Clock;
    QTimer Timer;
    bool Running = false;  // the step's own action may run a nested event loop
    bool Finished = false;
};

// Each timer slot holds a raw pointer to its entry, so an entry has to keep its address until it
// is dropped.
std::list<std::unique_ptr<PendingAwait>>& Awaits() {
    static std::list<std::unique_ptr<PendingAwait>> awaits;
    return awaits;
}

// Finished waits are dropped here, never inside their own timer's slot.
void DropFinished() {
    // An entry can be finished while its step is still on the stack, when a nested loop reaches
    // EndAwaits. It stays for a later call, since erasing it would destroy the function being
    // executed.
    Awaits().remove_if([](const std::unique_ptr<PendingAwait>& a) { return a->Finished && !a->Running; });
}

// What a window is, for a failure message: its class, name, title and texts.
std::string Describe(QWidget* w) {
    std::string out = w->metaObject()->className();
    if (!w->objectName().isEmpty()) out += " \"" + w->objectName().toStdString() + "\"";
    if (!w->windowTitle().isEmpty()) out += " titled \"" + w->windowTitle().toStdString() + "\"";
    for (QLabel* label : w->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty()) out += " [" + label->text().toStdString() + "]";
    return out;
}

void Dismiss(QWidget* w) {
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    else
        w->close();
}

}  // namespace

void Await(const std::string& what, std::function<bool()> step, int intervalMs, int limitMs) {
    DropFinished();
    Awaits().push_back(std::make_unique<PendingAwait>());
    PendingAwait* a = Awaits().back().get();
    a->What = what;
    a->Step = std::move(step);
    a->LimitMs = limitMs;
    a->Clock.start();
    QObject::connect(&a->Timer, &QTimer::timeout, [a] {
        if (a->Running || a->Finished) return;
        a->Running = true;
        const bool done = a->Step();
        a->Running = false;
        // Success counts before the clock: a step that returns true at 5200 ms with a limit of
        // 5000 still passes.
        if (done) {
            a->Finished = true;
            a->Timer.stop();
        } else if (a->Clock.elapsed() > a->LimitMs) {
            a->Finished = true;
            a->Timer.stop();
            ADD_FAILURE() << "waited " << a->LimitMs << " ms in vain for " << a->What;
        }
    });
    a->Timer.start(intervalMs);
}

// The condition is tested before the clock, so even a limit of 0 gives it one try.
bool PumpUntil(const std::string& what, const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            ADD_FAILURE() << "waited " << limitMs << " ms in vain for " << what;
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

void EndAwaits() {
    for (const std::unique_ptr<PendingAwait>& a : Awaits()) {
        a->Timer.stop();
        if (!a->Finished) ADD_FAILURE() << "the test ended still waiting for " << a->What;
        a->Finished = true;
    }
    DropFinished();
}

void WatchModalWindows(int limitMs) {
    static QTimer* watch = nullptr;
    static QPointer<QWidget> seen;
    static QElapsedTimer since;
    if (watch) return;
    watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, [limitMs] {
        QWidget* modal = QApplication::activeModalWidget();
        // Another window, or none, restarts the clock. The QPointer turns null when its widget is
        // deleted, so a new window at the same address is not taken for the old one.
        if (modal != seen) {
            seen = modal;
            since.start();
            return;
        }
        if (!modal || !modal->isVisible() || since.elapsed() < limitMs) return;
        ADD_FAILURE() << "nothing answered " << Describe(modal) << " within " << limitMs << " ms; closed it";
        // Forgotten before it is dismissed: a window that refuses to close counts as new on the
        // next tick and gets the full limit again.
        seen = nullptr;
        Dismiss(modal);
    });
    watch->start(50);
}

bool QuitPending() {
    // A loop started while Qt is quitting returns at once with -1.
    QEventLoop probe;
    // With probe as context the callback is dropped when exec() returns at once and probe is
    // destroyed.
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
    return probe.exec() == -1;
}

void ResetQuitState() {
    // The application's own exec() clears the quit when it starts and ends.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    // The exit has to be queued before this call, as it is what makes exec() return.
    QCoreApplication::exec();
}

namespace {

class LeftoverChecks : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Waits end first, so that no step runs in the event loops started further down.
        EndAwaits();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !w->parentWidget() && w->windowType() != Qt::Desktop) {
                ADD_FAILURE() << "the test left " << Describe(w) << " on show";
                Dismiss(w);
                // A window may refuse to close; hiding takes it off the screen all the same.
                w->hide();
            }
        if (QuitPending()) {
            ADD_FAILURE() << "the test left Qt quitting: every later modal window would close at once";
            ResetQuitState();
        }
    }
};

}  // namespace

void InstallLeftoverChecks() {
    // After the printer: the end of a test reaches the listeners in reverse
    // order, so a failure found here is printed with the test it belongs to.
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverChecks);
}

}  // namespace testsupport
