// One served tick of the real main window, offscreen: a regeneration request
// is posted the way the window posts it and one tick of the timer serves it
// (generation, preview, rulers and status line), and the window paints what
// changed, as the event loop does after the tick.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/design_model.h"
#include "engine/generator.h"
#include "platform/surface.h"
#include "services/app_globals.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "ui/main/main_state.h"
#include "ui/main/main_window.h"
#include "ui/main/generation_driver.h"
#include "ui/main/text_box.h"

namespace {

// 88 characters on three lines; the design stitches the first 85 (a line
// break counts two), which end in a blank.
const char* const LongText =
    "The quick brown fox jumps\r\nover the lazy dog while five\r\nboxing wizards jump quickly now";

// Two texts of 85 characters that differ in their last letter, as a typed
// letter changes the text: each stitches a design of its own.
const std::string ChangingTexts[2] = {std::string(LongText).substr(0, 84) + "w",
                                      std::string(LongText).substr(0, 84) + "x"};

struct Window {
    QTemporaryDir home;
    std::unique_ptr<MainWindow> w;
};

// One window for the whole run, loaded in a private home like a fresh account.
MainWindow& TheWindow() {
    static Window* win = [] {
        auto* p = new Window;
        const std::string home = p->home.path().toStdString();
        qputenv("HOME", home.c_str());
        qputenv("XDG_DATA_HOME", (home + "/data").c_str());
        qputenv("XDG_CONFIG_HOME", (home + "/config").c_str());
        QDir().mkpath(QString::fromStdString(home + "/tmp"));
        qputenv("TMPDIR", (home + "/tmp").c_str());
        SystemServices.SoundPlayer = [](const std::string&, bool) {};
        p->w = std::make_unique<MainWindow>();
        StartOptions options;
        options.AppFolder = ORV_PROGRAM_DIR;
        options.LockFolder = home + "/lock";
        if (!p->w->Form_Load(options)) std::abort();
        p->w->show();
        return p;
    }();
    return *win->w;
}

// The nearest-rank percentile of times in milliseconds (share 0.5: the median).
double NearestRank(std::vector<double>& ms, double share) {
    const size_t rank = std::max<size_t>(1, static_cast<size_t>(std::ceil(share * static_cast<double>(ms.size()))));
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(rank - 1), ms.end());
    return ms[rank - 1];
}

// Each iteration's own time (wall clock, as the Time column), so that a
// case reports the tick that nine of ten stay within beside the mean: a few
// slow ticks are what typing feels, and the mean hides them.
class TickTimes {
public:
    void Start() { start_ = Clock::now(); }
    void Stop() { ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start_).count()); }
    // The nearest-rank 90th percentile, in milliseconds, as the counter "p90_ms".
    void Report(benchmark::State& state) {
        if (ms_.empty()) return;
        state.counters["p90_ms"] = NearestRank(ms_, 0.9);
    }
    // The median besides, as the counter "p50_ms".
    void ReportMedian(benchmark::State& state) {
        if (!ms_.empty()) state.counters["p50_ms"] = NearestRank(ms_, 0.5);
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_;
    std::vector<double> ms_;
};

// The median time of one part of an iteration (from the end of the part
// before it), as a counter, so that a case shows where its time goes.
class PhaseTimes {
public:
    static void Begin() { last_ = Clock::now(); }
    void Lap() {
        const Clock::time_point now = Clock::now();
        ms_.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    void Report(benchmark::State& state, const char* name) {
        if (!ms_.empty()) state.counters[name] = NearestRank(ms_, 0.5);
    }

private:
    using Clock = std::chrono::steady_clock;
    static inline Clock::time_point last_;
    std::vector<double> ms_;
};

void ServeAll(MainWindow& w) {
    while (Engine.RequestCount > 0) w.Tim_Timer();
}

// What the event loop does once the tick has returned: the window paints
// what the tick changed.
void PaintAfterTick() { QCoreApplication::processEvents(); }

// One kept-records regeneration, served by a tick and painted, timed.
void TimedRegenerationTick(MainWindow& w, TickTimes& times) {
    times.Start();
    w.RequestRegenerate(true, 0);
    w.Tim_Timer();
    PaintAfterTick();
    times.Stop();
}

// Puts the text in the boxes as typing does and serves what it posted. Done
// twice: the first design after the window opens still carries the welcome
// design's settings, and each case must measure the same design however the
// cases are chosen or ordered.
void Prepare(MainWindow& w, float letterHeight, int look, int style) {
    for (int round = 0; round < 2; ++round) {
        Settings.Effect3D = static_cast<int16_t>(look);
        Engine.LetterHeight = letterHeight;
        Engine.TextAlignment = 1;
        w.Tx[1]->SetText(LongText);
        ServeAll(w);
        for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) Engine.Glyphs[i].Style = static_cast<int16_t>(style);
        w.RequestRegenerate(true, 0);
        ServeAll(w);
    }
}

// Typed text: every iteration changes the last letter and serves the tick.
void BM_TypedTextTick(benchmark::State& state) {
    MainWindow& w = TheWindow();
    Prepare(w, 1.0f, static_cast<int>(state.range(0)), 0);
    const std::string texts[2] = {std::string(LongText), std::string(LongText).substr(0, 84) + "x"};
    int k = 0;
    TickTimes times;
    for (auto _ : state) {
        times.Start();
        w.Tx[1]->SetText(texts[k ^= 1]);
        w.Tim_Timer();
        PaintAfterTick();
        times.Stop();
    }
    times.Report(state);
    state.counters["stitches"] = Engine.StitchCount;
}
BENCHMARK(BM_TypedTextTick)->Arg(0)->Arg(2)->ArgName("look")->Unit(benchmark::kMillisecond);

// A kept-records regeneration in a stitch style, in a look, at a letter height (x10).
void BM_StyleTick(benchmark::State& state) {
    MainWindow& w = TheWindow();
    const int style = static_cast<int>(state.range(0));
    const int look = static_cast<int>(state.range(1));
    const float height = static_cast<float>(state.range(2)) / 10.0f;
    Prepare(w, height, look, style);
    TickTimes times;
    for (auto _ : state) {
        TimedRegenerationTick(w, times);
    }
    times.Report(state);
    state.counters["stitches"] = Engine.StitchCount;
}
BENCHMARK(BM_StyleTick)
    ->ArgNames({"style", "look", "height10"})
    ->Args({3, 0, 10})
    ->Args({3, 2, 10})
    ->Args({6, 0, 10})
    ->Args({6, 2, 10})
    ->Args({7, 0, 10})
    ->Args({8, 0, 10})
    ->Args({9, 0, 10})
    ->Args({10, 0, 10})
    ->Args({11, 0, 10})
    ->Args({12, 0, 10})
    ->Args({13, 0, 10})
    ->Args({14, 0, 10})
    ->Args({8, 0, 150})  // the heaviest motif style at the largest letter height
    ->Args({8, 2, 150})
    ->Unit(benchmark::kMillisecond);

// Minor page faults of the process so far: memory the system hands out page
// by page on first touch.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A text that changes from tick to tick at the heaviest motif and the largest
// letter height, the records kept: each tick builds a design a few thousand
// stitches longer or shorter than the one before, as steady typing does.
// `served` 0 times the generation alone, 1 the served tick with its paint.
// Beside the times, the minor page faults per iteration.
void BM_ChangingTextTick(benchmark::State& state) {
    MainWindow& w = TheWindow();
    const bool served = state.range(0) != 0;
    const int look = static_cast<int>(state.range(1));
    Prepare(w, 15.0f, look, 8);
    const std::string* texts = ChangingTexts;
    int k = 0;
    // Each text once before the timing: the first designs of a text that
    // changes find no list of their size yet.
    for (int warm = 0; warm < 2; ++warm) {
        App.SettingByCode = true;
        w.Tx[1]->SetText(texts[k ^= 1]);
        App.SettingByCode = false;
        w.RequestRegenerate(true, 0);
        ServeAll(w);
        PaintAfterTick();
    }
    TickTimes times;
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        times.Start();
        // The boxes filled as the program fills them, then the regeneration
        // with the records kept, so every letter keeps its style.
        App.SettingByCode = true;
        w.Tx[1]->SetText(texts[k ^= 1]);
        App.SettingByCode = false;
        if (served) {
            w.RequestRegenerate(true, 0);
            w.Tim_Timer();
            PaintAfterTick();
        } else {
            GenerateDesign(nullptr, w.Tx[0]->Text(), nullptr, nullptr, true, 0x1006, nullptr, nullptr);
        }
        times.Stop();
    }
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
    times.Report(state);
    times.ReportMedian(state);
    state.counters["stitches"] = Engine.StitchCount;
}
BENCHMARK(BM_ChangingTextTick)
    ->ArgNames({"served", "look"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond);

// A typed letter, from the key to the painted frame: the key goes to the
// text box, which shows the letter and posts the regeneration; one tick
// serves it and the window paints what changed. Each key replaces the last of
// the 85 letters (selected beforehand, untimed) by another one, in a look;
// the line is wider than the box either way, so its scroll bar stays.
void BM_KeystrokeTick(benchmark::State& state) {
    MainWindow& w = TheWindow();
    Prepare(w, 1.0f, static_cast<int>(state.range(0)), 0);
    TextBox* box = w.Tx[1];
    box->SetText(ChangingTexts[0]);
    ServeAll(w);
    PaintAfterTick();
    const char letters[2] = {'w', 'm'};
    int k = 0;
    TickTimes times;
    PhaseTimes keyTimes, tickTimes, paintTimes;
    for (auto _ : state) {
        state.PauseTiming();
        QTextCursor last = box->textCursor();
        last.movePosition(QTextCursor::End);
        last.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
        box->setTextCursor(last);
        PaintAfterTick();
        const QString letter(QChar(letters[k ^= 1]));
        state.ResumeTiming();
        times.Start();
        PhaseTimes::Begin();
        const int key = Qt::Key_A + (letters[k] - 'a');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, letter);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, letter);
        QCoreApplication::sendEvent(box, &press);
        QCoreApplication::sendEvent(box, &release);
        keyTimes.Lap();
        w.Tim_Timer();
        tickTimes.Lap();
        PaintAfterTick();
        paintTimes.Lap();
        times.Stop();
    }
    if (Engine.DesignText != ChangingTexts[0].substr(0, 84) + letters[k])
        state.SkipWithError("the key did not reach the text");
    times.Report(state);
    // The median of each part: the key in the box, the tick, the paint after it.
    keyTimes.Report(state, "key_ms");
    tickTimes.Report(state, "tick_ms");
    paintTimes.Report(state, "paint_ms");
    state.counters["stitches"] = Engine.StitchCount;
}
BENCHMARK(BM_KeystrokeTick)->Arg(0)->Arg(2)->ArgName("look")->Unit(benchmark::kMillisecond);

// The magnifier shown: a kept-records regeneration in double satin, also
// drawn into the magnifier (power 2) since it shows.
void BM_MagnifierShownTick(benchmark::State& state) {
    MainWindow& w = TheWindow();
    Prepare(w, 1.0f, static_cast<int>(state.range(0)), 6);
    const int16_t flags = Settings.MagGlassFlags;
    Settings.MagGlassFlags = 3;  // shown wherever the pointer is
    w.imGlass->setVisible(true);
    const int rendersBefore = w.MagnifierRenders;
    TickTimes times;
    for (auto _ : state) {
        // A move the offscreen platform makes up may take the magnifier down.
        if (w.imGlass->isHidden()) {
            state.PauseTiming();
            w.imGlass->setVisible(true);
            state.ResumeTiming();
        }
        TimedRegenerationTick(w, times);
    }
    times.Report(state);
    state.counters["glass"] = benchmark::Counter(w.MagnifierRenders - rendersBefore, benchmark::Counter::kAvgIterations);
    w.imGlass->setVisible(false);
    Settings.MagGlassFlags = flags;
    state.counters["stitches"] = Engine.StitchCount;
}
BENCHMARK(BM_MagnifierShownTick)->Arg(0)->Arg(2)->ArgName("look")->Unit(benchmark::kMillisecond);

// The pointer jumping between two far places over the double satin design:
// each move takes the magnifier's frame beyond what was drawn, so each draws
// the part the frame shows (power 2, or 4 with the power glass).
void BM_MagnifierPointerMove(benchmark::State& state) {
    MainWindow& w = TheWindow();
    Prepare(w, 1.0f, 2, 6);
    const int16_t flags = Settings.MagGlassFlags;
    Settings.MagGlassFlags = static_cast<int16_t>(3 | state.range(0));
    const float x[2] = {w.Prv->Width() * 0.3f, w.Prv->Width() * 0.7f};
    const float y[2] = {w.Prv->Height() * 0.4f, w.Prv->Height() * 0.6f};
    w.Prv_MouseMove(0, 0, x[1], y[1]);
    const int rendersBefore = w.MagnifierRenders;
    int k = 0;
    for (auto _ : state) {
        k ^= 1;
        w.Prv_MouseMove(0, 0, x[k], y[k]);
        PaintAfterTick();
    }
    state.counters["glass"] = benchmark::Counter(w.MagnifierRenders - rendersBefore, benchmark::Counter::kAvgIterations);
    w.LeavePreview();
    Settings.MagGlassFlags = flags;
}
BENCHMARK(BM_MagnifierPointerMove)->Arg(0)->Arg(8)->ArgName("power")->Unit(benchmark::kMillisecond);

// What no served tick can go below: the same generation, the plainest drawing
// of the stitches that can show (thin lines, only for segments that reach the
// picture, runs off the picture passed over as the preview passes them) and
// one copy of the picture into a frame.
void BM_Floor(benchmark::State& state) {
    MainWindow& w = TheWindow();
    const int style = static_cast<int>(state.range(0));
    const float height = static_cast<float>(state.range(1)) / 10.0f;
    Prepare(w, height, 0, style);
    Surface picture(w.Prv->PixelWidth(), w.Prv->PixelHeight());
    QImage frame(picture.Image().size(), picture.Image().format());
    const std::string text = w.Tx[0]->Text();
    TickTimes times;
    for (auto _ : state) {
        times.Start();
        GenerateDesign(nullptr, text, nullptr, nullptr, true, 0x1006, nullptr, nullptr);
        picture.ClearAll(0);
        const float uX = Engine.LetterHeight * App.TwipsPerPixelX * Engine.ZoomFactor;
        const float uY = Engine.LetterHeight * App.TwipsPerPixelY * Engine.ZoomFactor;
        const float cx0 = picture.Width() * 0.5f, cy0 = picture.Height() * 0.5f;
        const float right = picture.Width(), bottom = picture.Height();
        float px = cx0, py = cy0;
        const int n = Engine.Stitches.Upper();
        // As the preview does, a run of records whose points (and the point
        // before them) all lie beyond one edge of the picture by more than a
        // line reaches only moves the position to its last point.
        const float reach = 4.0f * static_cast<float>(App.TwipsPerPixelX);
        const float leftEdge = -reach, topEdge = -reach, rightEdge = right + reach, bottomEdge = bottom + reach;
        constexpr int RunLength = 64;
        for (int i = 0; i <= n; ++i) {
            if (i % RunLength == 0) {
                const int last = std::min(n, i + RunLength - 1);
                bool beyondLeft = px < leftEdge, beyondRight = px >= rightEdge;
                bool beyondTop = py < topEdge, beyondBottom = py >= bottomEdge;
                for (int k = i; k <= last; ++k) {
                    const DesignStitch& st = Engine.Stitches[k];
                    const float cx = uX * st.X + cx0, cy = uY * st.Y + cy0;
                    beyondLeft &= cx < leftEdge;
                    beyondRight &= cx >= rightEdge;
                    beyondTop &= cy < topEdge;
                    beyondBottom &= cy >= bottomEdge;
                }
                if (beyondLeft || beyondRight || beyondTop || beyondBottom) {
                    const DesignStitch& st = Engine.Stitches[last];
                    px = uX * st.X + cx0;
                    py = uY * st.Y + cy0;
                    i = last;
                    continue;
                }
            }
            const DesignStitch& st = Engine.Stitches[i];
            const float cx = uX * st.X + cx0, cy = uY * st.Y + cy0;
            const bool shows = !((px < 0 && cx < 0) || (py < 0 && cy < 0) || (px >= right && cx >= right) ||
                                 (py >= bottom && cy >= bottom));
            if (st.Kind == 0 && shows) picture.Line(px, py, cx, cy, 0xFFFFFF);
            px = cx;
            py = cy;
        }
        std::memcpy(frame.bits(), picture.Image().constBits(), static_cast<size_t>(frame.sizeInBytes()));
        benchmark::DoNotOptimize(frame.constBits());
        times.Stop();
    }
    times.Report(state);
    state.counters["stitches"] = Engine.StitchCount;
}
BENCHMARK(BM_Floor)
    ->ArgNames({"style", "height10"})
    ->Args({0, 10})
    ->Args({6, 10})
    ->Args({8, 150})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
