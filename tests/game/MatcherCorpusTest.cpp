// Differential check of the answer matcher against recorded scores: a generated corpus of
// boards (one guess, seven keys) with the strict and fuzzy score of every key and the answer
// BestMatch picked, recorded once from the matcher as it was before its speed-up.
//
// Regenerate (only when the corpus itself should change, never to follow a changed score):
//   python3 tools/matchcorpus/generate.py --seed 18 --boards 15000 > /tmp/boards.txt
//   export MATCH_CORPUS_IN=/tmp/boards.txt MATCH_CORPUS_OUT=$PWD/tests/game/fixtures/answer_corpus.txt.gz
//   build/default/bin/game_tests --gtest_also_run_disabled_tests --gtest_filter=MatcherCorpus.DISABLED_Record
// (from the top of the tree; both paths absolute or relative to it).
#include "comm/PC1.h"
#include "game/AnswerMatcher.h"
#include "game/QuestionRecord.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// ASan makes the run about seven times slower: there every eighth board is checked; TSan
// far more, and the matcher runs on one thread: there every sixteenth.
#if defined(__SANITIZE_ADDRESS__)
constexpr int BOARD_STRIDE = 8;
#elif defined(__SANITIZE_THREAD__)
constexpr int BOARD_STRIDE = 16;
#else
constexpr int BOARD_STRIDE = 1;
#endif

const char* const FIXTURE = ZARN_SOURCE_DIR "/tests/game/fixtures/answer_corpus.txt.gz";
constexpr int KEYS_PER_BOARD = QuestionRecord::MAX_ANSWERS;

struct Board {
    std::string guess;
    int best = -1;
    std::string keys[KEYS_PER_BOARD];
    int strict[KEYS_PER_BOARD] = {};
    int fuzzy[KEYS_PER_BOARD] = {};
};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Reads "G [best] guess" and "K [strict fuzzy] key" lines, plain or gzip.
bool ReadBoards(const char* path, bool scored, std::vector<Board>& boards, std::string& error) {
    gzFile file = gzopen(path, "rb");
    if (!file) {
        error = std::string("cannot open ") + path;
        return false;
    }
    std::vector<char> buffer(1 << 16);
    int keyIndex = KEYS_PER_BOARD;
    int lineNumber = 0;
    while (gzgets(file, buffer.data(), static_cast<int>(buffer.size()))) {
        ++lineNumber;
        std::string line(buffer.data());
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        const std::vector<std::string> f = SplitTabs(line);
        const std::size_t want = scored ? (f[0] == "G" ? 3u : 4u) : 2u;
        if (f.size() != want || (f[0] == "G") == (keyIndex < KEYS_PER_BOARD)) {
            error = "bad line " + std::to_string(lineNumber);
            gzclose(file);
            return false;
        }
        if (f[0] == "G") {
            boards.emplace_back();
            boards.back().guess = f.back();
            if (scored)
                boards.back().best = std::atoi(f[1].c_str());
            keyIndex = 0;
        } else {
            Board& b = boards.back();
            b.keys[keyIndex] = f.back();
            if (scored) {
                b.strict[keyIndex] = std::atoi(f[1].c_str());
                b.fuzzy[keyIndex] = std::atoi(f[2].c_str());
            }
            ++keyIndex;
        }
    }
    gzclose(file);
    if (keyIndex != KEYS_PER_BOARD) {
        error = "last board is short";
        return false;
    }
    return true;
}

std::wstring Enc(const std::string& plain) { return Debug::S2WS(PC1::Encrypt(plain)); }

int BoardBestMatch(const Board& board) {
    std::wstring message = L"q~Q~1~" + Enc("question") + L"~~" + std::to_wstring(KEYS_PER_BOARD);
    // The record keeps the answers in reverse message order: send them reversed so that
    // answer i of the record is key i of the board.
    for (int i = KEYS_PER_BOARD - 1; i >= 0; --i)
        message += L"~a" + std::to_wstring(i) + L"~" + Enc(board.keys[i]) + L"~10";
    QuestionRecord record;
    if (!record.ParseWithAnswers(message) || record.GetAnswerCount() != KEYS_PER_BOARD)
        return -2;
    return record.BestMatch(Debug::S2WS(board.guess));
}

class MatcherCorpus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PC1::SetKey("corpuskey-16chr!")); }
    void TearDown() override { PC1::ClearKey(); }
};

TEST_F(MatcherCorpus, ScoresAndBestMatchAsRecorded) {
    std::vector<Board> boards;
    std::string error;
    ASSERT_TRUE(ReadBoards(FIXTURE, true, boards, error)) << error;
    ASSERT_GE(boards.size() * KEYS_PER_BOARD, 100000u);

    int mismatches = 0;
    std::size_t checked = 0;
    const auto check = [&](std::size_t n, int i, const char* how, int strict, int fuzzy) {
        const Board& b = boards[n];
        if (strict == b.strict[i] && fuzzy == b.fuzzy[i])
            return;
        ++mismatches;
        ADD_FAILURE() << how << ", board " << n << " key [" << b.keys[i] << "] guess [" << b.guess << "]: strict "
                      << strict << " (recorded " << b.strict[i] << "), fuzzy " << fuzzy << " (recorded "
                      << b.fuzzy[i] << ")";
    };
    for (std::size_t n = 0; n < boards.size() && mismatches < 20; n += BOARD_STRIDE) {
        const Board& b = boards[n];
        // One prepared guess for the whole board, in BestMatch's order: what one guess keeps
        // for later keys and the second pass must not change a score.
        AnswerMatch::PreparedGuess prepared(b.guess.c_str());
        int strict[KEYS_PER_BOARD];
        for (int i = 0; i < KEYS_PER_BOARD; ++i)
            strict[i] = prepared.Match(b.keys[i].c_str(), false);
        for (int i = 0; i < KEYS_PER_BOARD; ++i, ++checked)
            check(n, i, "prepared guess", strict[i], prepared.Match(b.keys[i].c_str(), true));
        if ((n / BOARD_STRIDE) % 8 == 0) // the one-call form on a share of the boards
            for (int i = 0; i < KEYS_PER_BOARD; ++i)
                check(n, i, "MatchAnswer", AnswerMatch::MatchAnswer(b.keys[i].c_str(), b.guess.c_str(), false),
                      AnswerMatch::MatchAnswer(b.keys[i].c_str(), b.guess.c_str(), true));
        const int best = BoardBestMatch(b);
        if (best != b.best) {
            ++mismatches;
            ADD_FAILURE() << "board " << n << " guess [" << b.guess << "]: BestMatch " << best << " (recorded "
                          << b.best << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GE(checked * BOARD_STRIDE, 100000u);
}

// Writes the fixture from the generator's boards with the matcher as it stands.
TEST_F(MatcherCorpus, DISABLED_Record) {
    const char* in = std::getenv("MATCH_CORPUS_IN");
    const char* out = std::getenv("MATCH_CORPUS_OUT");
    ASSERT_TRUE(in && out) << "set MATCH_CORPUS_IN and MATCH_CORPUS_OUT";
    std::vector<Board> boards;
    std::string error;
    ASSERT_TRUE(ReadBoards(in, false, boards, error)) << error;
    gzFile file = gzopen(out, "wb9");
    ASSERT_TRUE(file);
    for (Board& b : boards) {
        b.best = BoardBestMatch(b);
        gzprintf(file, "G\t%d\t%s\n", b.best, b.guess.c_str());
        for (int i = 0; i < KEYS_PER_BOARD; ++i) {
            const int strict = AnswerMatch::MatchAnswer(b.keys[i].c_str(), b.guess.c_str(), false);
            const int fuzzy = AnswerMatch::MatchAnswer(b.keys[i].c_str(), b.guess.c_str(), true);
            gzprintf(file, "K\t%d\t%d\t%s\n", strict, fuzzy, b.keys[i].c_str());
        }
    }
    gzclose(file);
}

} // namespace
