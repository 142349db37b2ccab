// The DST writer on a long design: 100,000 handed-over points with their lock
// blocks, trim pairs and split moves, written with the companion files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "export/dst_writer.h"
#include "export/export_dispatch.h"
#include "export/machine_stitches.h"
#include "services/settings_file.h"
#include "services/app_globals.h"
#include "services/messages.h"

namespace {
void BuildList(int points) {
    Export = {};
    Export.StitchScale = 2;
    Export.DstTrimPairs = true;
    Export.PatternColourCount = 4;
    Export.ColourTable.Redim(0, 4);
    Export.CurrentColour = 1;
    Export.JumpFlag = true;
    (void)AddMachineStitch(0, 0);
    for (int i = 0; i < points; ++i) {
        Export.CurrentColour = static_cast<int16_t>(1 + i * 4 / points);
        Export.JumpFlag = i % 50 == 0;  // a jump now and then
        const int x = (i * 37) % 1200 - 600;
        const int y = ((i / 7) * 23) % 800 - 400;
        (void)AddMachineStitch(x, y);  // many moves are longer than one record
    }
    Export.JumpFlag = true;
    (void)AddMachineStitch(0, 0);
}
}  // namespace

static void BM_WriteDstFile(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    BuildList(points);
    char tmpl[] = "/tmp/orv-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    App.FlossFolder = dir;
    // Progress as the program reports it, after every record.
    Export.ProgressTickHook = [](int16_t stage, const std::string& text) { RecordProgressTick(stage, text); };
    Settings.ExportFile = dir + "/Bench.dst";
    for (auto _ : state) {
        if (!ExportMachineFile(1, 0, Settings.ExportFile)) state.SkipWithError("the DST file could not be written");
    }
    state.counters["records"] = Export.MachineStitchCount;
    state.SetItemsProcessed(state.iterations() * Export.MachineStitchCount);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteDstFile)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_BuildMachineList(benchmark::State& state) {
    for (auto _ : state) {
        BuildList(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(Export.MachineStitchCount);
    }
}
BENCHMARK(BM_BuildMachineList)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
