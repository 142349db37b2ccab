// The preview drawing of a full-length satin design, flat and shaded.
#include <benchmark/benchmark.h>

#include "bench_design.h"
#include "bench_qt_main.h"

#include "platform/surface.h"
#include "render/preview_renderer.h"

namespace {

void BM_DrawStitches(benchmark::State& state) {
    Surface prv(900, 600);
    GeneratePangramOnce(prv, 0.8f, 3, true);  // satin columns
    Settings.Effect3D = static_cast<int16_t>(state.range(0));
    Settings.ShowJumps = true;
    for (auto _ : state) DrawStitches(prv, nullptr, nullptr, nullptr, 1.0f);
    state.counters["stitches"] = Engine.StitchCount;
}
BENCHMARK(BM_DrawStitches)->Arg(0)->Arg(1)->Arg(2)->ArgName("look")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
