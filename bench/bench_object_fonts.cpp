// The generator with glyphs of an object font among the letters: the
// generation registers their font at the first of them and lets it go at the
// end of the pass, so the face is found, logged and forgotten once per
// generation.
#include "bench_qt_main.h"
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <string>

#include "engine/design_model.h"
#include "engine/generator.h"
#include "engine/private_fonts.h"
#include "platform/font_surface.h"
#include "services/app_globals.h"
#include "services/settings_file.h"

namespace {

static void GenerateWithObjectGlyphs(benchmark::State& state) {
    const int glyphs = static_cast<int>(state.range(0));
    QTemporaryDir data;
    App.DataFolder = data.path().toStdString();
    App.FontsFolder = std::string(ORV_PROGRAM_DIR) + "/Fonts";
    App.TwipsPerPixelX = 15;
    App.TwipsPerPixelY = 15;
    FontSurface surface;
    surface.ScaleWidth = 9000;
    surface.ScaleHeight = 6000;
    Engine = {};
    Settings.RulersMode = 1;
    Settings.ApplicationMethod = 0;
    Engine.FontName = "Liberation Sans";
    Engine.FontItalic = true;
    ReadContentList(true, "O", true, false);
    for (int k = 0; k < glyphs; ++k) AddObject(std::string(1, static_cast<char>('A' + k)), "D050000L", 0, 120 * k, 150);
    const std::string text = CleanText("Hello");

    int64_t stitches = 0;
    for (auto _ : state) {
        Engine.KeepGlyphRecords = false;
        BuildDezozudud(surface, text, 1050);
        stitches += Engine.StitchCount;
        benchmark::DoNotOptimize(Engine.Stitches.Items().data());
    }
    state.counters["stitches"] = Engine.StitchCount;
    state.counters["stitches_per_second"] = benchmark::Counter(static_cast<double>(stitches), benchmark::Counter::kIsRate);
    PrivateFont(0, "");
}
BENCHMARK(GenerateWithObjectGlyphs)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
