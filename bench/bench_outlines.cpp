// Outline step of one generation: every character of a full-length text is
// captured from the font, reordered from the needle and transformed.
#include <benchmark/benchmark.h>

#include "bench_qt_main.h"

#include "engine/generator.h"
#include "engine/glyph_outline.h"
#include "platform/font_surface.h"

namespace {

// Times the outline work on a three-line text, either as capture, reorder and transform together
// or as reordering alone. LayOut first runs a whole build, which fills the glyph table, the
// stitching order and the needle's start position that the loops read. Capture leaves its result
// in the engine's shared outline arrays, so each glyph has to be dealt with or copied before the
// next is captured.
const std::string kText =
    "Orvantelle stitches letters\r\nin satin, blanket and run;\r\nthe quick brown fox jumps";

void LayOut(FontSurface& surface, const std::string& font) {
    Engine = {};
    Engine.FontName = font;
    surface.ScaleWidth = 9000;
    surface.ScaleHeight = 6000;
    BuildDezozudud(surface, CleanText(kText), 1050);
}

void CaptureAll(benchmark::State& state, const std::string& font) {
    FontSurface surface;
    LayOut(surface, font);
    const int last = Engine.GlyphTable.Upper();
    int64_t points = 0;
    for (auto _ : state) {
        // Back to the start on every pass, so the contours are reordered from the same needle
        // position each time.
        Engine.NeedleX = Engine.NeedleStartX;
        Engine.NeedleY = Engine.NeedleStartY;
        for (int i = 1; i <= last; ++i) {
            // Follows the stitching order, which need not be the table order; the needle position
            // makes the sequence matter.
            const int idx = Engine.GlyphOrder[i];
            int32_t count = CaptureOutline(idx, Engine.GlyphTable[idx].ColourSlot);
            // A glyph without outline points, such as a space, has nothing to reorder.
            if (count < 1) continue;
            ReorderContours(Engine.NeedleX, Engine.NeedleY, Engine.OutlinePoints, Engine.OutlineTypes, count);
            TransformOutline(idx, Engine.OutlinePoints, count);
            points += count;
        }
    }
    state.counters["chars"] = last;
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}

void BM_Outlines85Arial(benchmark::State& state) { CaptureAll(state, "Arial"); }
void BM_Outlines85Script(benchmark::State& state) { CaptureAll(state, "Z003"); }

void BM_Reorder85Arial(benchmark::State& state) {
    // Reordering alone, on outlines captured once.
    FontSurface surface;
    LayOut(surface, "Arial");
    std::vector<std::pair<BoundedArray<OutlinePoint>, BoundedArray<uint8_t>>> outlines;
    std::vector<int32_t> counts;
    for (int i = 1; i <= Engine.GlyphTable.Upper(); ++i) {
        const int32_t n = CaptureOutline(i, Engine.GlyphTable[i].ColourSlot);
        if (n < 1) continue;
        // Copies the shared arrays, which the next capture overwrites; counts grows in step, so
        // index k means the same glyph in both.
        outlines.emplace_back(Engine.OutlinePoints, Engine.OutlineTypes);
        counts.push_back(n);
    }
    for (auto _ : state) {
        int32_t nx = Engine.NeedleStartX, ny = Engine.NeedleStartY;
        for (size_t k = 0; k < outlines.size(); ++k) {
            // Fresh copies, because reordering works in place and the next pass would otherwise
            // get contours already in order. The copying is part of the measured time.
            auto points = outlines[k].first;
            auto types = outlines[k].second;
            int32_t n = counts[k];
            ReorderContours(nx, ny, points, types, n);
            benchmark::DoNotOptimize(points);
        }
    }
}

}  // namespace

BENCHMARK(BM_Outlines85Arial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outlines85Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reorder85Arial)->Unit(benchmark::kMicrosecond);

// The Qt application is created in this call before any case runs, as the font work needs it.
int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
