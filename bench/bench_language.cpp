// The language table is read once per language change; Translate runs for
// every caption and tooltip each time a form applies its look.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>

#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "services/settings_file.h"

namespace {
// A language file of 2000 entries, written once.
const std::string& BenchLanguageFolder() {
    static QTemporaryDir dir;
    static const std::string folder = [] {
        const std::string f = dir.path().toStdString();
        std::string bytes;
        for (int code = 0x1000; code < 0x1000 + 2000; ++code)
            bytes += FixedWidthNumber(code, -4, '0') + "\r\n&Entry %1 with @1(one file,%1 files)\r\n\\N\r\nsecond line\r\n";
        std::FILE* out = std::fopen((f + "/Bench.lng").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return f;
    }();
    return folder;
}

void UseBenchLanguage() {
    App.LanguagesFolder = BenchLanguageFolder();
    Settings.LanguageName = "Bench";
}
}  // namespace

static void BM_LoadLanguage(benchmark::State& state) {
    UseBenchLanguage();
    for (auto _ : state) {
        LoadLanguage();
        benchmark::DoNotOptimize(Language.LangCount);
    }
}
BENCHMARK(BM_LoadLanguage);

static void BM_Translate(benchmark::State& state) {
    UseBenchLanguage();
    LoadLanguage();
    int16_t code = 0x1000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Translate(code, "3", "", "", "", true, false));
        code = static_cast<int16_t>(code == 0x1000 + 1999 ? 0x1000 : code + 1);
    }
}
BENCHMARK(BM_Translate);

BENCHMARK_MAIN();
