// The shaded band alone: the preview drawing of an 85-letter double satin
// design (as the served tick draws it) in the flat, raw and smooth looks,
// without generation or window painting, so the band's own cost shows.
#include <benchmark/benchmark.h>

#include "bench_qt_main.h"

#include "services/settings_file.h"
#include "engine/design_model.h"
#include "engine/generator.h"
#include "ui/main/generation_driver.h"
#include "engine/thread_palette.h"
#include "platform/surface.h"
#include "render/preview_renderer.h"

namespace {

void PrepareDesign(Surface& prv) {
    static bool generated = false;
    if (generated) return;
    Engine = EngineState{};
    InitThreadPalette();
    Engine.FontName = "Liberation Sans";
    Engine.LetterHeight = 1.0f;
    Settings.AutoZoomOn = true;
    Engine.TextAlignment = 1;
    const std::string text =
        "The quick brown fox jumps\r\nover the lazy dog while five\r\nboxing wizards jump quickly now";
    GenerateDesign(&prv, text, nullptr, nullptr, false, 0x1006, nullptr, nullptr);
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) Engine.Glyphs[i].Style = 6;  // double satin
    GenerateDesign(&prv, text, nullptr, nullptr, true, 0x1006, nullptr, nullptr);
    generated = true;
}

void BM_ShadedBandDrawing(benchmark::State& state) {
    Surface prv(780, 451);  // the main preview's size
    PrepareDesign(prv);
    Settings.Effect3D = static_cast<int16_t>(state.range(0));
    for (auto _ : state) DrawStitches(prv, nullptr, nullptr, nullptr, 1.0f);
    state.counters["stitches"] = Engine.StitchCount;
}
BENCHMARK(BM_ShadedBandDrawing)->Arg(0)->Arg(1)->Arg(2)->ArgName("look")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
