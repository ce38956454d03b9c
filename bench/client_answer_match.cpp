// The matcher's cost per submitted guess, side by side: a whole BestMatch on a board of keys
// built to reach the expensive stages, on a realistic board that matches nothing, on a strict
// hit, and single keys through the expensive stages. "allocs" is heap allocations per call.
#include "comm/PC1.h"
#include "game/AnswerMatcher.h"
#include "game/QuestionRecord.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
// Replaces the global allocation functions with versions that count into this total, so every
// benchmark here can report heap allocations per iteration beside its time. RunBestMatch enciphers
// plain keys into a question message, has a QuestionRecord parse it and times BestMatch on the
// result, while the other benchmarks hand plain keys straight to AnswerMatch. Each one reads the
// total just before its loop and divides the growth by the iterations, so setup has to be finished
// before that reading.
std::atomic<long long> g_allocations{0};
}

// Counting replacements of the global allocation functions, on malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    // Relaxed order is enough: only the sum matters, and no other data is published through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken here for running out of memory, so a request
    // for 0 bytes asks for 1.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The compiler may call the sized forms instead of the plain ones; they are replaced too, so that
// memory from malloc goes back through free.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Enciphers with the key PC1 holds at that moment, so SetKey has to run first, as LoadBoard does.
std::wstring Enc(const std::string& plain) { return Debug::S2WS(PC1::Encrypt(plain)); }

void LoadBoard(QuestionRecord& record, const std::vector<std::string>& keys) {
    PC1::SetKey("benchkey-16char!");
    // Fields are joined by "~", and the key count comes before the keys. Keys A and B give
    // "...~2~a0~<A>~0~a1~<B>~10", where <A> and <B> are the enciphered texts; the number after
    // each key is ten times its position.
    std::wstring message = L"q~Q~2~" + Enc("question") + L"~" + Enc("") + L"~" + std::to_wstring(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        message += L"~a" + std::to_wstring(i) + L"~" + Enc(keys[i]) + L"~" + std::to_wstring(10 * i);
    record.ParseWithAnswers(message);
}

void RunBestMatch(benchmark::State& state, const std::vector<std::string>& keys, const std::wstring& guess,
                  int expected) {
    QuestionRecord record;
    LoadBoard(record, keys);
    const int index = record.BestMatch(guess);
    // One untimed call checks the answer first, so a board or matcher that behaves differently
    // ends in an error and not in a misleading time.
    if (index != expected) {
        state.SkipWithError(("unexpected answer " + std::to_string(index)).c_str());
        return;
    }
    // Read after parsing and the check, so that their allocations stay out of the figure.
    const long long before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(record.BestMatch(guess));
    state.counters["allocs"] = static_cast<double>(g_allocations.load() - before) / state.iterations();
}

// Puts the marker before every word and the separator only between words: two GROUPS words with
// "=" and "|" give "=ALCOHOL|=BATHROOM". The count is not checked against the array, so words must
// have at least that many entries.
std::string Alternatives(const char* const* words, int count, const char* marker, const char* separator) {
    std::string key;
    for (int i = 0; i < count; ++i) {
        if (i)
            key += separator;
        key += marker;
        key += words[i];
    }
    return key;
}

const char* const GROUPS[] = {"ALCOHOL", "BATHROOM", "BEAUTIFUL", "BIG", "BOAT", "CANDY", "CAR", "CEREAL",
                              "CHIPS", "CHURCH", "CLOTHES", "COFFEE", "COLD", "COMPUTER", "COP", "HOUSE",
                              "MONEY", "PASTA", "SPORTS", "VEGETABLES"};
const char* const LONG_WORDS[] = {"EXTRAORDINARY", "UNBELIEVABLE", "RESPONSIBILITY", "COMMUNICATION",
                                  "INTERNATIONAL", "REFRIGERATOR", "ENTERTAINMENT", "ADMINISTRATION",
                                  "ENCYCLOPEDIA", "CONGRATULATIONS", "PHOTOGRAPHY", "MISUNDERSTANDING",
                                  "CONSTRUCTION", "DISNEYLAND", "STRAWBERRIES", "TELEVISIONS",
                                  "MANUFACTURER", "APPRECIATION", "CHARACTERISTIC", "ACKNOWLEDGEMENT"};

// The longest guess a record matches (79 characters), of words that reach the late stages.
const std::wstring WORST_GUESS =
    std::wstring(L"ZEBRAS QUILTING JUXTAPOSE WOMBATS PLUMBERS MARATHONS GLACIERS TORNADOES SAXOPHONES")
        .substr(0, 79);

void BM_BestMatchWorstCase(benchmark::State& state) {
    // GROUPS + 5 starts at CANDY, and 5 + 15 is exactly the 20 entries of the array. The fourth
    // key marks 19 long words with "^" and adds the twentieth without a marker.
    const std::vector<std::string> keys = {
        Alternatives(GROUPS, 20, "=", "|"),
        "!=" + Alternatives(GROUPS, 19, "=", " "),
        Alternatives(LONG_WORDS, 20, "", " "),
        Alternatives(LONG_WORDS, 19, "^", " ") + " " + LONG_WORDS[19],
        "TWO THOUSAND FIVE HUNDRED SIX|NINETEEN EIGHTY FOUR|ONE HUNDRED TWENTY FIVE|3:30|21ST|SEVENTEEN FORTY",
        Alternatives(GROUPS + 5, 15, "!=", "/"),
        "!=SODA POP =CANDY BAR =COTTON CANDY =ICEBERG LETTUCE =BRUSSELS SPROUTS =HOT DOG =ROAD WORK =DEAD BODY",
    };
    // The guess ends in "SAXOPHO", cut at 79 characters. Expecting -1 means no key matches, so
    // there is no hit at which the search could end early.
    RunBestMatch(state, keys, WORST_GUESS, -1);
}
BENCHMARK(BM_BestMatchWorstCase)->Unit(benchmark::kMicrosecond);

// The matcher alone on the worst-case keys, deciphered already: what it allocates itself.
void BM_PreparedGuessWorstKeys(benchmark::State& state) {
    const std::vector<std::string> keys = {
        Alternatives(GROUPS, 20, "=", "|"),
        "!=" + Alternatives(GROUPS, 19, "=", " "),
        Alternatives(LONG_WORDS, 20, "", " "),
        Alternatives(LONG_WORDS, 19, "^", " ") + " " + LONG_WORDS[19],
        "TWO THOUSAND FIVE HUNDRED SIX|NINETEEN EIGHTY FOUR|ONE HUNDRED TWENTY FIVE|3:30|21ST|SEVENTEEN FORTY",
        Alternatives(GROUPS + 5, 15, "!=", "/"),
        "!=SODA POP =CANDY BAR =COTTON CANDY =ICEBERG LETTUCE =BRUSSELS SPROUTS =HOT DOG =ROAD WORK =DEAD BODY",
    };
    const std::string guess = Debug::WS2S(WORST_GUESS);
    const long long before = g_allocations.load();
    for (auto _ : state) {
        // Built inside the loop, so each iteration pays for one preparation of the guess, which
        // the 14 Match calls below (7 keys, two passes) then share.
        AnswerMatch::PreparedGuess prepared(guess.c_str());
        int sum = 0;
        for (bool fuzzy : {false, true})
            for (const std::string& key : keys)
                sum += prepared.Match(key.c_str(), fuzzy);
        // The sum makes every Match result count, so the compiler can't drop any of the calls.
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocs"] = static_cast<double>(g_allocations.load() - before) / state.iterations();
}
BENCHMARK(BM_PreparedGuessWorstKeys)->Unit(benchmark::kMicrosecond);

const std::vector<std::string> REALISTIC_KEYS = {"=CAR|AUTO",  "HOT DOG",     "!BEARS",      "^BIG HOUSE",
                                                 "3:30",       "TWENTY FIVE", "=VEGETABLES"};

void BM_BestMatchRealisticNoMatch(benchmark::State& state) {
    RunBestMatch(state, REALISTIC_KEYS, L"extraordinarily unmatchable guess words", -1);
}
BENCHMARK(BM_BestMatchRealisticNoMatch)->Unit(benchmark::kMicrosecond);

// TWENTY FIVE is at position 5 of the list, yet the expected answer is 1. LoadBoard gives the keys
// the numbers 0 to 60, and counted from the highest number down this key is at 1. Changing the
// order or length of the list can therefore change the expected value.
void BM_BestMatchStrictHit(benchmark::State& state) { RunBestMatch(state, REALISTIC_KEYS, L"twenty five", 1); }
BENCHMARK(BM_BestMatchStrictHit)->Unit(benchmark::kMicrosecond);

// Times one key against one guess with no board or cipher around it. The result is not checked, so
// a changed key or guess may end in another stage unnoticed.
void BM_MatchAnswerStage(benchmark::State& state, const char* key, const char* guess) {
    const long long before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(AnswerMatch::MatchAnswer(key, guess, true));
    state.counters["allocs"] = static_cast<double>(g_allocations.load() - before) / state.iterations();
}
BENCHMARK_CAPTURE(BM_MatchAnswerStage, synonyms, "=VEGETABLES", "BRUSSELS SPROUTS");
// Both words have 12 letters and differ in two of them, E to A and E to O.
BENCHMARK_CAPTURE(BM_MatchAnswerStage, edit_distance, "STRAWBERRIES", "STRAWBARRIOS");
BENCHMARK_CAPTURE(BM_MatchAnswerStage, number_words, "2506", "TWO THOUSAND FIVE HUNDRED SIX");
// Only the last of the twenty words differs, T20 against T21.
BENCHMARK_CAPTURE(BM_MatchAnswerStage, twenty_words, "A1 B2 C3 D4 E5 F6 G7 H8 I9 J10 K11 L12 M13 N14 O15 P16 Q17 R18 S19 T20",
                  "A1 B2 C3 D4 E5 F6 G7 H8 I9 J10 K11 L12 M13 N14 O15 P16 Q17 R18 S19 T21");

} // namespace

BENCHMARK_MAIN();
