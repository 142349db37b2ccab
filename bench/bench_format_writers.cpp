// The DST, EXP, KSM, 10o, PCS, JEF and DXF writers and the pattern file writer on a
// long machine stitch list: stitches with a jump every 250 records (400 in
// 100,000), some long enough to be split, 21 colours.
//
// Every save syncs the file and its folder, so the wall time depends on the
// disk: ORV_BENCH_DIR picks the folder the files are written in (default
// /tmp), e.g. /dev/shm to see the writers without the disk's sync.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/settings_file.h"
#include "export/export_dispatch.h"
#include "export/machine_stitches.h"
#include "export/pattern_file_writer.h"
#include "services/app_globals.h"
#include "services/messages.h"
#include "platform/safe_save.h"

namespace {
constexpr int Colours = 21;

void BuildList(int records) {
    Export = {};
    Export.PatternColourCount = Colours;
    Export.ColourTable.Redim(0, Colours);
    for (int i = 1; i <= Colours; ++i) {
        Export.ColourTable[i].RGB[1] = 0x0B0D11 * i;
        Export.ColourTable[i].BrandCode[1] = "BRP";
        Export.ColourTable[i].Code[1] = std::to_string(i);
    }
    Export.PatternWidth = 1200;
    Export.PatternHeight = 800;
    Export.MachineStitches.Redim(0, records);
    for (int i = 1; i <= records; ++i) {
        MachineStitch& rec = Export.MachineStitches[i];
        rec.X = static_cast<int16_t>((i * 37) % 2400 - 1200);
        rec.Y = static_cast<int16_t>(((i / 7) * 23) % 1600 - 800);
        rec.Colour = static_cast<uint8_t>(1 + static_cast<int64_t>(i - 1) * Colours / records);
        rec.Flag = i % 250 == 1 ? FlagJump : FlagStitch;
    }
    Export.MachineStitchCount = records;
}

// A fresh folder under ORV_BENCH_DIR (default /tmp); "" when none can be made.
std::string MakeBenchFolder() {
    const char* base = std::getenv("ORV_BENCH_DIR");
    std::string tmpl = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/orv-bench-XXXXXX";
    return mkdtemp(tmpl.data()) != nullptr ? tmpl : std::string();
}

void RunWriter(benchmark::State& state, int16_t code, const std::string& ext) {
    const int records = static_cast<int>(state.range(0));
    BuildList(records);
    const std::string dir = MakeBenchFolder();
    if (dir.empty()) {
        state.SkipWithError("no folder for the benchmark's files");
        return;
    }
    App.FlossFolder = dir;
    // Progress as the program reports it, after every record.
    Export.ProgressTickHook = [](int16_t stage, const std::string& text) { RecordProgressTick(stage, text); };
    Settings.ExportFile = dir + "/Bench." + ext;
    for (auto _ : state) {
        const bool written = code == 0 ? WritePatternFile(Settings.ExportFile, 2) : ExportMachineFile(code, 0, Settings.ExportFile);
        if (!written) state.SkipWithError("the file could not be written");
    }
    state.SetItemsProcessed(state.iterations() * records);
    std::filesystem::remove_all(dir);
}
}  // namespace

static void BM_WriteDstFile(benchmark::State& state) { RunWriter(state, 1, "dst"); }
static void BM_WriteExpFile(benchmark::State& state) { RunWriter(state, 2, "exp"); }
static void BM_WriteKsmFile(benchmark::State& state) { RunWriter(state, 4, "ksm"); }
static void BM_Write10oFile(benchmark::State& state) { RunWriter(state, 6, "10o"); }
static void BM_WriteJanomeFile(benchmark::State& state) { RunWriter(state, 7, "jef"); }
static void BM_WriteDxfFile(benchmark::State& state) { RunWriter(state, 50, "dxf"); }
static void BM_WritePatternFile(benchmark::State& state) { RunWriter(state, 0, "vav"); }
// PCS counts its records in 16 bits: 65,535 is the longest list it holds.
static void BM_WritePcsFile(benchmark::State& state) { RunWriter(state, 5, "pcs"); }

// What one small file costs the safe save alone (create, write, sync, rename,
// sync the folder) in the same folder: the DST, EXP and KSM exports save four
// files, 10o five, the others one.
static void BM_SafeSaveSmallFile(benchmark::State& state) {
    const std::string dir = MakeBenchFolder();
    if (dir.empty()) {
        state.SkipWithError("no folder for the benchmark's files");
        return;
    }
    const std::string bytes(84, 'x');
    for (auto _ : state) {
        if (!SaveFileSafely(dir + "/Bench.edr", bytes)) state.SkipWithError("the file could not be written");
    }
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_WriteDstFile)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteExpFile)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteKsmFile)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write10oFile)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJanomeFile)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDxfFile)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePatternFile)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePcsFile)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeSaveSmallFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
