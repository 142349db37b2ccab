// A lettering with a border around it (the shape file is read on every
// generation), and the arc effect on a full-length text.
#include "bench_qt_main.h"
#include <benchmark/benchmark.h>

#include <string>

#include "engine/design_model.h"
#include "engine/effects.h"
#include "engine/generator.h"
#include "platform/font_resources.h"
#include "platform/font_surface.h"
#include "services/app_globals.h"
#include "services/settings_file.h"

namespace {

// Times a full rebuild of a bordered lettering and, separately, two effects on a design built
// once. Both cases go through StartDesign, which resets the shared engine state and builds the
// text, so glyph records exist before timing starts. The font file is registered before that first
// build and unregistered after the loop.
std::string FontFile() { return std::string(ORV_PROGRAM_DIR) + "/Fonts/URWGothic-Book.otf"; }

void StartDesign(FontSurface& surface, const std::string& text) {
    surface.ScaleWidth = 9000;
    surface.ScaleHeight = 6000;
    // Comes before the engine fields are set, because it wipes them; App and Settings are separate
    // globals and keep their values between cases.
    Engine = {};
    App.TwipsPerPixelX = 15;
    App.TwipsPerPixelY = 15;
    App.ShapesFolder = std::string(ORV_PROGRAM_DIR) + "/Shapes";
    Engine.FontName = "URW Gothic";
    Settings.RulersMode = 1;
    Settings.ApplicationMethod = 1;
    BuildDezozudud(surface, text, 1050);
}

// 0: the heart in satin, 1: the ring band (a filled band).
static void GenerateWithBorder(benchmark::State& state) {
    RegisterFontFile(FontFile());
    FontSurface surface;
    const bool band = state.range(0) == 1;
    StartDesign(surface, "Hello");
    int64_t stitches = 0;
    for (auto _ : state) {
        // Set again on every pass, so each build starts from the same border inputs whatever the
        // previous one left in them.
        Engine.ShapeFileName = band ? "_RingBand.txt" : "_Heart.txt";
        Engine.BorderOptions = band ? 0 : 1;
        Engine.KeepGlyphRecords = true;
        BuildDezozudud(surface, "Hello", 1050);
        stitches += Engine.StitchCount;
        benchmark::DoNotOptimize(Engine.Stitches.Items().data());
    }
    // The border's record sits at index -1, apart from the letters, and is read here as the last
    // build left it.
    state.counters["border_records"] = Engine.Glyphs[-1].PartCount[0];
    state.counters["stitches_per_second"] = benchmark::Counter(static_cast<double>(stitches), benchmark::Counter::kIsRate);
    UnregisterFontFile(FontFile());
}
BENCHMARK(GenerateWithBorder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void ArcOverAFullText(benchmark::State& state) {
    RegisterFontFile(FontFile());
    FontSurface surface;
    StartDesign(surface, CleanText("The quick brown fox jumps over the lazy dog\r\nPack my box with five dozen liquor jugs!"));
    for (auto _ : state) {
        // Nothing is rebuilt between passes: the effects work on the glyph records already in the
        // engine.
        ApplyAngleEffect(ArcUp, false);
        ApplySizeEffect(3, false);
        benchmark::DoNotOptimize(Engine.Glyphs.Items().data());
    }
    UnregisterFontFile(FontFile());
}
BENCHMARK(ArcOverAFullText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
