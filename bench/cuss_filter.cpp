// CussFilter::FilterMsg on 200-character chat lines with the shipped lists (target: under
// 50 microseconds a line), and on one long hostile line to show the cost stays linear.
#include "comm/CussFilter.h"
#include "framework/core/Clock.h"
#include "framework/core/Debug.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const WORDS[] = {
    "hello",   "there", "what",       "a",    "great", "round", "I",    "think",     "the",
    "answer",  "is",    "Paris",      "lol",  "you",   "are",   "so",   "fast",      "ok",
    "next",    "time",  "gg",         "nice", "one",   "shit",  "damn", "b.i.t.c.h", "www.example.com",
    "f u c k", "class", "assessment", "!!",   "??",    "42",    "hey,"};

// Chat lines of exactly 200 characters: ordinary words with some rude ones, spelled-out ones
// and an address now and then.
std::vector<std::string> Lines() {
    static std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        fw::SeedRand(11);
        for (int i = 0; i < 64; ++i) {
            std::string line;
            while (line.size() < 200) {
                line += WORDS[fw::Rand() % (sizeof WORDS / sizeof WORDS[0])];
                line += ' ';
            }
            out.push_back(line.substr(0, 200));
        }
        return out;
    }();
    return lines;
}

void Load() {
    static const bool loaded = [] {
        Debug::SetLogFile("");
        // From the runtime tree: a path made from __FILE__ is relative in a cached build.
        return CussFilter::LoadLists(std::string(ZARN_RUN_DIR "/") + CussFilter::LISTS_FILE);
    }();
    if (!loaded)
        std::abort();
}

void BM_FilterMsg(benchmark::State& state) {
    Load();
    const bool wordFilter = state.range(0) != 0;
    const std::vector<std::string> lines = Lines();
    for (auto _ : state) {
        for (const std::string& line : lines)
            benchmark::DoNotOptimize(CussFilter::FilterMsg(line, wordFilter));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
    state.counters["us_per_line"] =
        benchmark::Counter(static_cast<double>(state.iterations() * lines.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FilterMsg)->Arg(1)->Arg(0);

void BM_FilterMsgHostile100KB(benchmark::State& state) {
    Load();
    std::string line;
    while (line.size() < 100 * 1024)
        line += "f.u.c.k.";
    for (auto _ : state)
        benchmark::DoNotOptimize(CussFilter::FilterMsg(line, true));
}
BENCHMARK(BM_FilterMsgHostile100KB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
