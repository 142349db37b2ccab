// Text helpers run on every field read and every shown text.
#include <benchmark/benchmark.h>

#include "platform/ansi_text.h"
#include "services/core_helpers.h"

// Times two string helpers on inputs built before the loop, so the timed part is just the call.
static void BM_ReplaceAll(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "The quick brown fox %1 jumps ";
    for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll("%1", "over", text));
}
BENCHMARK(BM_ReplaceAll);

static void BM_AnsiToUtf8(benchmark::State& state) {
    std::string text;
    // Cycles through the byte values 32 to 255: i = 223 gives 255, i = 224 starts again at 32.
    for (int i = 0; i < 1000; ++i) text += static_cast<char>(32 + i % 224);
    for (auto _ : state) benchmark::DoNotOptimize(AnsiToUtf8(text));
}
BENCHMARK(BM_AnsiToUtf8);

BENCHMARK_MAIN();
