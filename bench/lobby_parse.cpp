// Lobby lines parsed and dispatched per second, against a bare TinyXML parse of the same lines.

#include "comm/MatcherMessageParser.h"
#include "tests/comm/RecordingMatcherListener.h"

#include "framework/core/Debug.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A lobby session's traffic during play: mostly game messages, then chat and roster changes.
std::vector<std::string> LobbyMix() {
    // Each pair is a repeat count and a line. The counts add up to 100, so each one is also that
    // line's percentage of the traffic; keep the sum when changing the mix.
    const std::vector<std::pair<int, std::string>> kinds = {
        {40, "<c2m><lobbygame>gq~1042~17~Name something you take to the beach~30~</lobbygame></c2m>"},
        {15, "<c2m><lobbygame>sc~ann~120~bob~95~cy~60~dee~30~</lobbygame></c2m>"},
        {12, "<c2m><lobbychat><player>ann@zarnival</player><msg>good luck everyone *amp; have fun</msg>"
             "</lobbychat></c2m>"},
        {8, "<c2m><chat-msg><player>bob</player><text-chat>that was close</text-chat></chat-msg></c2m>"},
        {8, "<c2m><lobby><real><player>cy</player><team>2</team><points>1200</points><rating>1510</rating>"
            "<score>0</score></real></lobby></c2m>"},
        {6, "<c2m><lobby><remove>dee</remove></lobby></c2m>"},
        {4, "<c2m><system-msg>The next game starts in 30 seconds.</system-msg></c2m>"},
        {3, "<c2m><heartbeat-warning/></c2m>"},
        {2, "<c2m><buddy-change><sign-on><player>eve@zarnival</player><lobby>zarnival_3</lobby></sign-on>"
            "</buddy-change></c2m>"},
        {1, "<c2m><stats><cr>12</cr><ber>3</ber><ngp>140</ngp><hs>9800</hs><tp>52000</tp><lg>20041004</lg>"
            "</stats></c2m>"},
        {1, "<c2m><awards><award><type>2</type><num>1</num><value>30</value></award><award><type>5</type>"
            "<num>2</num><value>10</value></award></awards></c2m>"},
    };
    std::vector<std::string> lines;
    for (const auto& kind : kinds)
        for (int i = 0; i < kind.first; ++i)
            lines.push_back(kind.second);
    // Equal lines stay next to each other, in the order of the table, so every run sees the same
    // sequence.
    return lines;
}

const std::vector<std::string>& Lines() {
    // Built on the first call and then shared by the three benchmarks, so both paths read the very
    // same strings.
    static const std::vector<std::string> lines = LobbyMix();
    return lines;
}

void BM_LobbyParseAndDispatch(benchmark::State& state) {
    RecordingMatcherListener listener;
    listener.countOnly = true;
    MatcherMessageParser parser;
    // The parser is given the listener's address, so the listener is declared first and is
    // destroyed after the parser.
    parser.Initialize(&listener);
    for (auto _ : state) {
        for (const std::string& line : Lines())
            parser.queueMessage(line);
        // One iteration queues the whole mix and then parses it in one go, so the time includes
        // the queueing.
        parser.parseAll();
    }
    benchmark::DoNotOptimize(listener.Count());
    // Counts lines, not iterations: 1000 iterations of 100 lines make 100000 items. The library
    // turns this into the "items_per_second" counter that RateReporter reads.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Lines().size()));
}
// Several rounds each: the ratio uses each one's best, which a busy machine disturbs least.
BENCHMARK(BM_LobbyParseAndDispatch)->Repetitions(5);

void BM_BareTinyXmlParse(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& line : Lines()) {
            // A new document for each line, so building and destroying the tree is part of the
            // bare cost.
            TiXmlDocument document;
            document.Parse(line.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
            benchmark::DoNotOptimize(document.FirstChildElement());
        }
    }
    // Must count in the same unit as the lobby benchmark, or the two rates that main prints cannot
    // be compared.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Lines().size()));
}
BENCHMARK(BM_BareTinyXmlParse)->Repetitions(5);

// Both paths in turns within each iteration, so that a busy machine slows them alike; the
// counter is the time of the lobby path over that of the bare parse.
void BM_InterleavedRatio(benchmark::State& state) {
    RecordingMatcherListener listener;
    listener.countOnly = true;
    MatcherMessageParser parser;
    parser.Initialize(&listener);
    using Clock = std::chrono::steady_clock;
    // The braces matter: without them a duration starts with an indeterminate value.
    Clock::duration lobby{};
    Clock::duration bare{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const std::string& line : Lines())
            parser.queueMessage(line);
        parser.parseAll();
        // One reading ends the lobby share and starts the bare one, so no time falls between them.
        const auto middle = Clock::now();
        for (const std::string& line : Lines()) {
            TiXmlDocument document;
            document.Parse(line.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
            benchmark::DoNotOptimize(document.FirstChildElement());
        }
        const auto end = Clock::now();
        lobby += middle - start;
        bare += end - middle;
    }
    // Both sums have the same tick, so the unit cancels out: 300 ticks over 200 give 1.5. The
    // casts prevent an integer division, which would give 1.
    state.counters["ratio"] = static_cast<double>(lobby.count()) / static_cast<double>(bare.count());
}
BENCHMARK(BM_InterleavedRatio)->Repetitions(5);

// Keeps each benchmark's best lines per second so the ratio can be printed after the run.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto ratio = run.counters.find("ratio");
            // Repetitions also produce aggregate runs such as mean and standard deviation; only
            // the real rounds may enter the median.
            if (ratio != run.counters.end() && run.run_type == Run::RT_Iteration)
                ratios.push_back(ratio->second.value);
            const auto found = run.counters.find("items_per_second");
            if (found != run.counters.end() && run.run_type == Run::RT_Iteration) {
                // A new entry starts at 0, so the first round always replaces it. The key is the
                // bare function name, without the repetition suffix, which is what main looks up.
                double& best = rates[run.run_name.function_name];
                best = std::max(best, found->second.value);
            }
        }
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
    std::vector<double> ratios;
};

} // namespace

int main(int argc, char** argv) {
    Debug::SetLogFile("");
    // Removes the flags it recognises from argv, so whatever is left afterwards is an error.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark left out by a filter has no entry; the lookup then yields 0 and the comparison
    // line is skipped.
    const double parsed = reporter.rates["BM_LobbyParseAndDispatch"];
    const double bare = reporter.rates["BM_BareTinyXmlParse"];
    if (parsed > 0 && bare > 0)
        std::printf("lobby parse+dispatch: %.0f lines/s, bare TinyXML parse: %.0f lines/s (best rounds)\n",
                    parsed, bare);
    if (!reporter.ratios.empty()) {
        std::vector<double> ratios = reporter.ratios;
        std::sort(ratios.begin(), ratios.end());
        // With five rounds the index is 2, the third smallest: 1.2, 1.3, 1.4, 1.6, 2.0 prints
        // 1.40x. An even number of rounds would give the upper of the middle two.
        std::printf(
            "lobby parse+dispatch takes %.2fx the time of a bare TinyXML parse (median of interleaved "
            "rounds; target: within 1.5x)\n",
            ratios[ratios.size() / 2]);
    }
    // The target is only printed; a ratio above it does not change the exit code.
    return 0;
}
