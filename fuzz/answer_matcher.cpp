// Arbitrary keys and typed guesses through the answer matcher, and arbitrary "q" messages
// through the question record. Input: key, a NUL byte, then the guess. Seeds in
// fuzz/corpus/answer_matcher/ (key/guess pairs from the matcher's recorded corpus).

#include "comm/PC1.h"
#include "game/AnswerMatcher.h"
#include "game/QuestionRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool keySet = PC1::SetKey("fuzzkey-16chars!");
    (void)keySet;
    if (size > 8192)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string key = input.substr(0, split);
    const std::string guess = split == std::string::npos ? std::string() : input.substr(split + 1);
    const std::string guessText = guess.substr(0, guess.find('\0'));

    // A prepared guess that met another key first scores like a fresh one: what it keeps
    // between keys must not change a score.
    AnswerMatch::PreparedGuess prepared(guessText.c_str());
    (void)prepared.Match(("=" + guessText).c_str(), true);
    for (bool fuzzy : {false, true}) {
        const int score = AnswerMatch::MatchAnswer(key.c_str(), guessText.c_str(), fuzzy);
        if (score < 0 || score > 100 || prepared.Match(key.c_str(), fuzzy) != score)
            std::abort();
    }

    // The same bytes as a question with the key enciphered as its only answer.
    QuestionRecord record;
    const std::wstring message = L"q~Q~2~" + Debug::S2WS(PC1::Encrypt(key)) + L"~~1~A~" +
                                 Debug::S2WS(PC1::Encrypt(key)) + L"~5";
    record.ParseWithAnswers(message);
    const int index = record.BestMatch(Debug::S2WS(guessText));
    if (index < -1 || index >= record.GetAnswerCount())
        std::abort();
    record.ParseWithAnswers(Debug::S2WS(input));
    return 0;
}
