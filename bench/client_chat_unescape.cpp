// LobbyListener::UnescapeMarkup on one line of escape tokens from the server, up to the
// library's longest line (1 MB): the cost grows linearly with the line.
#include "shell/LobbyListener.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_UnescapeTokenLine(benchmark::State& state) {
    std::string line;
    while (line.size() < static_cast<std::size_t>(state.range(0)))
        line += "*amp;*lt;*gt;";
    for (auto _ : state)
        benchmark::DoNotOptimize(LobbyListener::UnescapeMarkup(line));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.size()));
}

} // namespace

BENCHMARK(BM_UnescapeTokenLine)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
