// The matcher's cost per submitted guess: a whole BestMatch over a full board, and single
// keys that reach the expensive stages (synonyms, edit distance, number words).
#include "comm/PC1.h"
#include "game/AnswerMatcher.h"
#include "game/QuestionRecord.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::wstring Enc(const std::string& plain) { return Debug::S2WS(PC1::Encrypt(plain)); }

void BM_BestMatchFullBoard(benchmark::State& state) {
    PC1::SetKey("benchkey-16char!");
    const char* keys[] = {"=CAR|AUTO", "HOT DOG", "!BEARS", "^BIG HOUSE", "3:30", "TWENTY FIVE", "=VEGETABLES"};
    std::wstring message = L"q~Q~2~" + Enc("question") + L"~" + Enc("") + L"~7";
    for (int i = 0; i < 7; ++i)
        message += L"~a" + std::to_wstring(i) + L"~" + Enc(keys[i]) + L"~" + std::to_wstring(10 * i);
    QuestionRecord record;
    record.ParseWithAnswers(message);
    // Matches nothing, so both passes run over every answer.
    const std::wstring guess = L"extraordinarily unmatchable guess words";
    for (auto _ : state)
        benchmark::DoNotOptimize(record.BestMatch(guess));
}
BENCHMARK(BM_BestMatchFullBoard);

void BM_MatchAnswerStage(benchmark::State& state, const char* key, const char* guess) {
    for (auto _ : state)
        benchmark::DoNotOptimize(AnswerMatch::MatchAnswer(key, guess, true));
}
BENCHMARK_CAPTURE(BM_MatchAnswerStage, synonyms, "=VEGETABLES", "BRUSSELS SPROUTS");
BENCHMARK_CAPTURE(BM_MatchAnswerStage, edit_distance, "STRAWBERRIES", "STRAWBARRIOS");
BENCHMARK_CAPTURE(BM_MatchAnswerStage, number_words, "2506", "TWO THOUSAND FIVE HUNDRED SIX");
BENCHMARK_CAPTURE(BM_MatchAnswerStage, twenty_words, "A1 B2 C3 D4 E5 F6 G7 H8 I9 J10 K11 L12 M13 N14 O15 P16 Q17 R18 S19 T20",
                  "A1 B2 C3 D4 E5 F6 G7 H8 I9 J10 K11 L12 M13 N14 O15 P16 Q17 R18 S19 T21");

} // namespace

BENCHMARK_MAIN();
