// Files at the limits of what the readers accept: a language file of 200,000
// entries (read at start-up and at each language change), a thread-code map
// of 32,767 keys (read at every export with a companion thread list), and a
// 4 MB text through Translate's placeholders and plural choices.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>

#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"
#include "services/language_table.h"
#include "services/settings_file.h"
#include "services/sorted_list.h"

namespace {

// Measures table loading, sorted insertion and text substitution on very large inputs. The two
// input files are generated on first use into one temporary folder and reused afterwards, since
// their paths are held in function-local statics. The folder lasts until the process exits, when
// the static directory object removes it. The language cases share the global language table, so
// each one loads or fills it before timing what it needs.
QTemporaryDir& BenchDir() {
    static QTemporaryDir dir;
    return dir;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// A pseudo-random order, so the sort has real work to do.
uint32_t Scramble(uint32_t i) { return (i * 2654435761u) ^ (i >> 7); }

const std::string& LargeLanguageFolder() {
    static const std::string folder = [] {
        const std::string f = BenchDir().path().toStdString();
        std::string bytes;
        for (uint32_t i = 0; i < 200000; ++i) {
            // The codes stay within 0 to 32767, so 200,000 entries must repeat many of them; the
            // file is unsorted and full of duplicates.
            const uint32_t code = Scramble(i) % 0x8000;
            bytes += FixedWidthNumber(static_cast<int>(code), -4, '0') + "\r\nEntry " + std::to_string(i) +
                     " with @1(one,%1 files)\r\n";
        }
        WriteFile(f + "/Large.lng", bytes);
        return f;
    }();
    return folder;
}

const std::string& LargeThreadMap() {
    static const std::string path = [] {
        const std::string p = BenchDir().path().toStdString() + "/SwpMap1.tbl";
        std::string bytes;
        // Writes 16 bits with the low byte first: 32767 becomes FF 7F.
        auto put16 = [&bytes](int v) {
            bytes += static_cast<char>(v & 0xFF);
            bytes += static_cast<char>((v >> 8) & 0xFF);
        };
        // A text is its byte length in 16 bits, then its bytes without a terminator: "Thread 0"
        // starts with 08 00.
        auto putText = [&](const std::string& t) {
            put16(static_cast<int>(t.size()));
            bytes += t;
        };
        // The entry count leads the file and must match the loop below; 32767 is also the largest
        // value the int16_t count of the load can hold.
        put16(32767);
        for (uint32_t i = 0; i < 32767; ++i) {
            putText("Thread " + std::to_string(Scramble(i) % 100000));
            putText(std::to_string(i));
        }
        WriteFile(p, bytes);
        return p;
    }();
    return path;
}

}  // namespace

static void BM_LoadLanguage200000Entries(benchmark::State& state) {
    App.LanguagesFolder = LargeLanguageFolder();
    // The file's name without its extension; it has to match the Large.lng written above.
    Settings.LanguageName = "Large";
    for (auto _ : state) {
        LoadLanguage();
        benchmark::DoNotOptimize(Language.LangCount);
    }
}
BENCHMARK(BM_LoadLanguage200000Entries)->Unit(benchmark::kMillisecond);

static void BM_LoadThreadMap32767Keys(benchmark::State& state) {
    // Fetched before the loop, so generating the file is not part of the measured time.
    const std::string path = LargeThreadMap();
    BoundedArray<ThreadMapEntry> table;
    int16_t count = 0;
    for (auto _ : state) {
        LoadThreadMap(path, table, count, true, false);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_LoadThreadMap32767Keys)->Unit(benchmark::kMillisecond);

static void BM_SortedListBulk(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) texts.push_back("item " + std::to_string(Scramble(static_cast<uint32_t>(i))));
    for (auto _ : state) {
        // A new list for each pass, so every pass inserts into an empty one; its destruction is
        // timed as well.
        SortedTextList list;
        for (int i = 0; i < n; ++i) list.AppendItem(texts[static_cast<size_t>(i)], i);
        // Reading an item after the last append keeps any ordering put off until the first read
        // inside the measurement.
        benchmark::DoNotOptimize(list.List(0));
    }
    state.SetComplexityN(n);
}
// Five sizes, each four times the last: 1024, 4096, 16384, 65536 and 262144, from which the growth
// curve is fitted.
BENCHMARK(BM_SortedListBulk)->RangeMultiplier(4)->Range(1024, 262144)->Complexity()->Unit(benchmark::kMillisecond);

// A 4 MB entry made of placeholders and plural choices.
static void BM_TranslateLargeEntry(benchmark::State& state) {
    std::string entry;
    while (entry.size() < 4u * 1024 * 1024) entry += "%1 file@1(,s) and @1(one,many) ";
    // Replaces whatever table an earlier case loaded with a single entry at index 1; the count
    // below has to agree with it.
    Language.LangTable.Redim(1, 1);
    Language.LangTable[1] = LangEntry{0x0100, entry};
    Language.LangCount = 1;
    for (auto _ : state) benchmark::DoNotOptimize(Translate(0x0100, "3"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(entry.size()));
}
BENCHMARK(BM_TranslateLargeEntry)->Unit(benchmark::kMillisecond);

static void BM_ReplaceAllLarge(benchmark::State& state) {
    // Every byte matches, so the result doubles from 4 MB to 8 MB, and the replacement itself
    // contains the searched text.
    const std::string text(4u * 1024 * 1024, '&');
    for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll("&", "&&", text));
}
BENCHMARK(BM_ReplaceAllLarge)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
