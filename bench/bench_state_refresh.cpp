// The tenth-tick refresh of an idle main window: ten of these run every
// second, so one must cost a small fraction of 100 ms.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "engine/design_model.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "ui/main/main_state.h"
#include "ui/main/main_window.h"
#include "ui/main/menu_state.h"

namespace {

MainWindow* Window = nullptr;

void BM_TenthTickRefresh(benchmark::State& state) {
    for (auto _ : state) Window->TenthTickWork();
}
BENCHMARK(BM_TenthTickRefresh)->Unit(benchmark::kMicrosecond);

void BM_MenuStateTable(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Window->CurrentMenuState());
}
BENCHMARK(BM_MenuStateTable)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // a home of its own, so no settings of a real user are read or written
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QApplication app(argc, argv);
    SystemServices.SoundPlayer = [](const std::string&, bool) {};
    StartOptions options;
    options.AppFolder = ORV_PROGRAM_DIR;
    options.LockFolder = (home.path() + "/lock").toStdString();
    MainWindow window;
    if (!window.Form_Load(options)) return 1;
    window.Form_Activate();  // the welcome design, generated and drawn
    Window = &window;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.Form_Unload();
    return 0;
}
