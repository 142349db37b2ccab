// The shaded band alone: the preview drawing of an 85-letter double satin
// design (as the served tick draws it) in the flat, raw and smooth looks,
// without generation or window painting, so the band's own cost shows.
#include <benchmark/benchmark.h>

#include "bench_design.h"
#include "bench_qt_main.h"

#include "platform/surface.h"
#include "render/preview_renderer.h"

namespace {

void BM_ShadedBandDrawing(benchmark::State& state) {
    Surface prv(780, 451);  // the main preview's size
    GeneratePangramOnce(prv, 1.0f, 6, false);  // double satin
    Settings.Effect3D = static_cast<int16_t>(state.range(0));
    for (auto _ : state) DrawStitches(prv, nullptr, nullptr, nullptr, 1.0f);
    state.counters["stitches"] = Engine.StitchCount;
}
BENCHMARK(BM_ShadedBandDrawing)->Arg(0)->Arg(1)->Arg(2)->ArgName("look")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
