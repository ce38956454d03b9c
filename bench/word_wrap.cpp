// The word wrap of a chat line at the chat panel's width and font, for a line that is one
// run of letters and for a line of ordinary words of the same length. "peak_MB" is the most
// heap held above the start during one wrap, "kept_MB" what stays held after the runs (the
// font's size cache), "maxrss_MB" the process's peak resident size so far.
#include "framework/gfx/Font.h"
#include "framework/gfx/TextLayout.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void Grow(void *p) {
    const long long live = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                           static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
}

void Shrink(void *p) {
    if (p)
        g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
} // namespace

// Heap accounting through replacements of the global allocation functions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(std::size_t size) {
    if (void *p = std::malloc(size ? size : 1)) {
        Grow(p);
        return p;
    }
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return operator new(size); }
void operator delete(void *p) noexcept {
    Shrink(p);
    std::free(p);
}
void operator delete[](void *p) noexcept { operator delete(p); }
void operator delete(void *p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void *p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int CHAT_WIDTH = 160; // the chat panel's wrap width, at its font (arial 11)
constexpr double MB = 1024.0 * 1024.0;

std::wstring Letters(size_t length, bool words) {
    std::wstring text;
    text.reserve(length);
    uint32_t seed = 12345;
    size_t wordLeft = 0;
    while (text.size() < length) {
        seed = seed * 1103515245u + 12345u;
        if (words && wordLeft == 0) {
            wordLeft = 2 + (seed >> 16) % 8;
            if (!text.empty()) {
                text += L' ';
                continue;
            }
        }
        text += static_cast<wchar_t>(L'a' + (seed >> 16) % 26);
        if (wordLeft > 0)
            --wordLeft;
    }
    return text;
}

void Wrap(benchmark::State &state, bool words) {
    const std::wstring text = Letters(static_cast<size_t>(state.range(0)), words);
    Font font(Debug::S2WS(ZARN_RUN_DIR "/fonts/arial.ttf"), 11, Font::STYLE_NORMAL);
    if (!font.IsValid()) {
        state.SkipWithError("the runtime tree has no fonts");
        return;
    }
    const long long before = g_live.load();
    long long peak = 0;
    size_t lines = 0;
    for (auto _ : state) {
        std::vector<std::wstring> out;
        const long long start = g_live.load();
        g_peak.store(start);
        StringUtils::WordWrap(text, CHAT_WIDTH, &font, out);
        peak = std::max(peak, g_peak.load() - start);
        lines = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["peak_MB"] = static_cast<double>(peak) / MB;
    state.counters["kept_MB"] = static_cast<double>(g_live.load() - before) / MB;
    state.counters["maxrss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetComplexityN(state.range(0));
}

void BM_WrapOneWord(benchmark::State &state) { Wrap(state, false); }
void BM_WrapWords(benchmark::State &state) { Wrap(state, true); }

} // namespace

BENCHMARK(BM_WrapWords)->Arg(512 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrapOneWord)->Arg(512 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
