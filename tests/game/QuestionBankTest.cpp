// The fake service's question bank as its game host sends it, read by the client's own
// cipher, question record and matcher: every question deciphers, keeps its answers top first
// and every answer's shown text finds that answer.
#include "comm/PC1.h"
#include "framework/core/Debug.h"
#include "game/QuestionRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs the Python game host to print its questions, enciphered with one test key, and reads each
// line back through the client's own parser. HostQuestions collects the lines from a pipe. The
// test sets the same key in PC1 before parsing and keeps it until the last answer is checked,
// since parsing and matching both decipher with it.
const std::string KEY = "bank-test-key-16";

std::vector<std::string> HostQuestions() {
    // The key stands between single quotes in a shell command, so it must not hold a single quote
    // itself.
    const std::string command = std::string(ZARN_PYTHON) + " " + ZARN_SOURCE_DIR +
                                "/tools/fakeservice/gamehost.py --questions --answer-key '" + KEY + "'";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    // A failed start gives an empty list, which the test's lower bound of 50 lines turns into a
    // failure.
    if (!pipe)
        return lines;
    std::string line;
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        // Only a newline stores a line, so text after the last newline is dropped.
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    pclose(pipe);
    return lines;
}

} // namespace

TEST(QuestionBank, EveryHostQuestionReadsBackInTheClient) {
    ASSERT_TRUE(PC1::SetKey(KEY));
    const std::vector<std::string> lines = HostQuestions();
    ASSERT_GE(lines.size(), 50u) << "40 round and 10 Rushpot questions at least";
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 40));
        QuestionRecord q;
        ASSERT_TRUE(q.ParseWithAnswers(Debug::S2WS(line)));
        EXPECT_GE(q.GetWordCount(), 3);
        for (const std::wstring& word : q._words)
            for (wchar_t c : word)
                EXPECT_TRUE((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'\'') << Debug::WS2S(word);
        ASSERT_GE(q.GetAnswerCount(), 3);
        ASSERT_LE(q.GetAnswerCount(), 7);
        for (int i = 0; i < q.GetAnswerCount(); ++i) {
            // Equal neighbours pass: points may stay level down the list but not rise.
            if (i > 0) {
                EXPECT_GE(q.GetAnswerPoints(i - 1), q.GetAnswerPoints(i)) << "answer 0 is the top answer";
            }
            const std::wstring shown = q.AnswerText(i);
            EXPECT_FALSE(shown.empty());
            EXPECT_EQ(q.BestMatch(shown), i) << Debug::WS2S(shown);
        }
    }
    PC1::ClearKey();
}
