// The generator from text to stitches: an 85-character text in a satin column
// and in a decorative motif style.
#include "bench_qt_main.h"
#include <benchmark/benchmark.h>

#include <string>

#include "services/settings_file.h"
#include "engine/design_model.h"
#include "engine/generator.h"
#include "platform/font_resources.h"
#include "platform/font_surface.h"
#include "services/app_globals.h"

namespace {

// Times the rebuild of a two-line text with every letter in one stitch style, given by the
// benchmark argument. An untimed build first creates the glyph records, the style is written into
// them, and the timed builds then run with those records kept. Everything passes through the
// global engine state, which is reset at the start of each case.
const char* const BenchText =
    "The quick brown fox jumps over the lazy dog\r\nPack my box with five dozen liquor jugs!";

static void GenerateInStyle(benchmark::State& state) {
    const int style = static_cast<int>(state.range(0));
    RegisterFontFile(std::string(ORV_PROGRAM_DIR) + "/Fonts/URWGothic-Book.otf");
    FontSurface surface;
    surface.ScaleWidth = 9000;
    surface.ScaleHeight = 6000;
    Engine = {};
    App.TwipsPerPixelX = 15;
    App.TwipsPerPixelY = 15;
    Engine.FontName = "URW Gothic";
    Settings.RulersMode = 1;
    Settings.ApplicationMethod = 1;
    const std::string text = CleanText(BenchText);
    BuildDezozudud(surface, text, 1050);
    // Needs the build above, which fills the glyph table; the letters start at index 1.
    for (int g = 1; g <= Engine.Glyphs.Upper(); ++g) Engine.Glyphs[g].Style = static_cast<int16_t>(style);

    int64_t stitches = 0;
    for (auto _ : state) {
        // Requested before each build, so the styles set above carry into it instead of fresh
        // records.
        Engine.KeepGlyphRecords = true;
        BuildDezozudud(surface, text, 1050);
        stitches += Engine.StitchCount;
        benchmark::DoNotOptimize(Engine.Stitches.Items().data());
    }
    state.counters["stitches"] = Engine.StitchCount;
    // A rate divides the total of all passes by the measured time: 100 passes of 5,000 stitches in
    // 2 s give 250,000.
    state.counters["stitches_per_second"] = benchmark::Counter(static_cast<double>(stitches), benchmark::Counter::kIsRate);
    UnregisterFontFile(std::string(ORV_PROGRAM_DIR) + "/Fonts/URWGothic-Book.otf");
}
// 3 satin column, 9 the Star motif.
BENCHMARK(GenerateInStyle)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
