// The question record: "q" and "sq" messages, enciphered answers, and which answer a guess matches.
#include "game/QuestionRecord.h"

#include "comm/PC1.h"
#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds question messages by hand and checks what QuestionRecord keeps, drops or refuses. The PC1
// key is shared state: it is set before each test, used by Enc to write a message and by the
// record to read it, and cleared afterwards. Several tests parse more than once into the same
// record, to show which values survive a new message and which do not.
class QuestionRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PC1::SetKey("testkey-16chars!")); }
    void TearDown() override { PC1::ClearKey(); }

    // Enciphers with the key set at the moment, so it has to be called while SetUp's key is still
    // in place.
    static std::wstring Enc(const std::string& plain) { return Debug::S2WS(PC1::Encrypt(plain)); }

    struct Answer {
        std::wstring id;
        std::string key;
        int points;
    };

    // Answers in message order; count < 0 writes their number.
    static std::wstring Q(const std::vector<Answer>& answers, int count = -1) {
        // The fields are tag, id, survey group, text, author and answer count, then id, key and
        // points for each answer. One answer {a, CAT, 10} adds "~1" and then "~a~", the enciphered
        // CAT and "~10".
        std::wstring m = L"q~Q42~2~" + Enc("what is big?") + L"~" + Enc("someone") + L"~" +
                         std::to_wstring(count < 0 ? static_cast<int>(answers.size()) : count);
        for (const Answer& a : answers)
            m += L"~" + a.id + L"~" + Enc(a.key) + L"~" + std::to_wstring(a.points);
        return m;
    }
};

TEST_F(QuestionRecordTest, HeaderOnlyMessages) {
    QuestionRecord q;
    // Old values are planted here so that the checks below can tell "left alone" from "reset": a
    // message without author and answers must change neither.
    q._author = L"OLD";
    q._average = 5;
    ASSERT_TRUE(q.ParseWithAnswers(L"q~Q1~3~" + Enc("how many cats?")));
    EXPECT_EQ(q.GetId(), L"Q1");
    EXPECT_EQ(q._surveyGroup, 3);
    EXPECT_EQ(q._text, L"HOW MANY CATS?");
    EXPECT_EQ(q.GetWordCount(), 3);
    EXPECT_EQ(q.GetWord(2), L"CATS?");
    EXPECT_EQ(q.GetAuthor(), L"OLD");
    EXPECT_EQ(q.GetAnswerCount(), 0);
    EXPECT_EQ(q.GetAverage(), 5);

    // The survey group is read leniently: a leading space and trailing letters are ignored, so "
    // 2x" gives 2.
    ASSERT_TRUE(q.ParseWithAnswers(L"q~Q2~ 2x~" + Enc("name a pet") + L"~" + Enc("ann")));
    EXPECT_EQ(q._surveyGroup, 2);
    EXPECT_EQ(q.GetAuthor(), L"ANN");
    EXPECT_EQ(q.GetAnswerCount(), 0);

    // Three fields are too few. The id of the last good message stays, although its words are
    // already gone.
    EXPECT_FALSE(q.ParseWithAnswers(L"q~Q3~2"));
    EXPECT_EQ(q.GetId(), L"Q2");
    EXPECT_EQ(q.GetWordCount(), 0) << "the lists are emptied before the field count is checked";
}

TEST_F(QuestionRecordTest, AnswersAreReversedAndAveraged) {
    QuestionRecord q;
    ASSERT_TRUE(q.ParseWithAnswers(Q({{L"a", "BIG", 30}, {L"b", "LARGE", 20}, {L"c", "HUGE", 10}})));
    ASSERT_EQ(q.GetAnswerCount(), 3);
    // The message runs a, b, c and is stored as c, b, a. The 10 points sent last are therefore at
    // index 0, and the 30 sent first at index 2.
    EXPECT_EQ(q.GetAnswerPoints(0), 10);
    EXPECT_EQ(q.GetAnswerId(0), L"c");
    EXPECT_EQ(q.GetAnswerPoints(2), 30);
    EXPECT_EQ(q.AnswerKey(2), L"BIG");
    EXPECT_EQ(q.GetAverage(), 27);
    EXPECT_EQ(q.FindAnswer(L"b"), 1);
    EXPECT_EQ(q.FindAnswer(L"zz"), -1);

    std::vector<Answer> six;
    // Sent lowest first, so the 40 points end up at index 0.
    for (int p : {5, 6, 7, 20, 30, 40})
        six.push_back({L"id" + std::to_wstring(p), "W" + std::to_string(p), p});
    ASSERT_TRUE(q.ParseWithAnswers(Q(six)));
    EXPECT_EQ(q.GetAnswerCount(), 6);
    // 81 is nine tenths of 40 + 30 + 20, the first three stored answers; nine tenths of all 108
    // points would be 97.
    EXPECT_EQ(q.GetAverage(), 81);
}

TEST_F(QuestionRecordTest, AtMostSevenAnswers) {
    std::vector<Answer> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back({L"a" + std::to_wstring(i), "K" + std::to_string(i), i});
    fw::test::LogCapture log;
    QuestionRecord q;
    ASSERT_TRUE(q.ParseWithAnswers(Q(nine)));
    EXPECT_TRUE(log.Contains(L"!! Question has more than 7 answers: QUID = Q42"));
    ASSERT_EQ(q.GetAnswerCount(), 7);
    // The limit applies in message order, before the reversal: a0 to a6 are kept, a7 and a8
    // dropped, and a6 then comes first.
    EXPECT_EQ(q.GetAnswerId(0), L"a6");
    EXPECT_EQ(q.GetAnswerId(6), L"a0");
}

TEST_F(QuestionRecordTest, DisplayTextsStayEnciphered) {
    // Only the part before a bar is shown, the marks ! ^ = # vanish, a word marked with ~ goes but
    // leaves its space, and a slash stays. Lower case becomes upper case. Keys are enciphered
    // before the message is joined, so a ~ inside one does not split it.
    const struct {
        const char* key;
        const wchar_t* shown;
    } cases[] = {
        {"CAR|AUTOMOBILE", L"CAR"}, {"!HOT ^DOG", L"HOT DOG"}, {"CAT/DOG", L"CAT/DOG"},
        {"~RED CAR", L" CAR"},      {"=big #cat", L"BIG CAT"},
    };
    for (const auto& c : cases) {
        QuestionRecord q;
        ASSERT_TRUE(q.ParseWithAnswers(Q({{L"a", c.key, 1}})));
        EXPECT_EQ(q.AnswerText(0), c.shown) << c.key;
        // Comparing with a fresh Enc works because the same text under the same key enciphers to
        // the same result.
        EXPECT_EQ(q._answerKeys[0], Enc(c.key)) << "kept as received";
        EXPECT_EQ(q._answerTexts[0], Enc(Debug::WS2S(c.shown)));
    }
}

TEST_F(QuestionRecordTest, BestMatch) {
    QuestionRecord q;
    ASSERT_TRUE(q.ParseWithAnswers(Q({{L"a", "HOT DOGS", 40}, {L"b", "HOT DOG", 30}, {L"c", "=CAR", 20},
                                      {L"d", "=AUTO", 10}})));
    // Stored: 0 =AUTO, 1 =CAR, 2 HOT DOG, 3 HOT DOGS.
    EXPECT_EQ(q.BestMatch(L"hot dogs"), 3) << "a strict match wins over an earlier fuzzy one";
    EXPECT_EQ(q.BestMatch(L"hot dog"), 2);
    EXPECT_EQ(q.BestMatch(L"sedan"), 0) << "equal fuzzy scores: the lower index";
    EXPECT_EQ(q.BestMatch(L"zebra"), -1);
    EXPECT_EQ(q.BestMatch(L""), -1);
    EXPECT_EQ(q.BestMatch(std::wstring(500, L'h')), -1);
    EXPECT_EQ(QuestionRecord().BestMatch(L"car"), -1);

    // The same record with another, smaller board: nothing of the earlier keys carries over,
    // nor of this board's once the key is gone.
    ASSERT_TRUE(q.ParseWithAnswers(Q({{L"e", "CAT", 10}, {L"f", "OX", 5}})));
    EXPECT_EQ(q.BestMatch(L"hot dogs"), -1);
    EXPECT_EQ(q.BestMatch(L"cat"), 1);
    EXPECT_EQ(q.BestMatch(L"ox"), 0);
    // "cat" was found a moment ago, so a deciphered copy still in use would give 1 here instead of
    // -1.
    PC1::ClearKey();
    EXPECT_EQ(q.BestMatch(L"cat"), -1);
}

TEST_F(QuestionRecordTest, SurveyQuestion) {
    QuestionRecord q;
    q._author = L"KEPT";
    // Survey texts arrive in plain form. An author of "-" leaves the earlier one in place.
    ASSERT_TRUE(q.Parse(L"sq~S1~favourite colour?~-"));
    EXPECT_EQ(q.GetId(), L"S1");
    EXPECT_EQ(q._text, L"FAVOURITE COLOUR?");
    EXPECT_EQ(q.GetWordCount(), 2);
    EXPECT_EQ(q.GetAuthor(), L"KEPT");
    // An address is cut at the @, and a fifth field is accepted. Three fields or six are refused
    // below, leaving the id at S2.
    ASSERT_TRUE(q.Parse(L"sq~S2~a b~jo@site.com~extra"));
    EXPECT_EQ(q.GetAuthor(), L"JO");
    EXPECT_EQ(q.GetAnswerCount(), 0);
    EXPECT_FALSE(q.Parse(L"sq~S3~a"));
    EXPECT_FALSE(q.Parse(L"sq~S3~a~b~c~d"));
    EXPECT_EQ(q.GetId(), L"S2");
}

TEST_F(QuestionRecordTest, HostileMessagesAreLoggedAndSkipped) {
    fw::test::LogCapture log;
    QuestionRecord q;
    EXPECT_FALSE(q.ParseWithAnswers(L"q~Q9~2~not a cipher"));
    EXPECT_FALSE(q.ParseWithAnswers(L"q~Q9~2~"));
    EXPECT_FALSE(q.ParseWithAnswers(L"q~Q9~2~12.999."));
    // Each of the three messages logs its own line, and none of them sets the id.
    EXPECT_EQ(log.Count(L"!! Question text does not decipher: QUID = Q9"), 3);
    EXPECT_TRUE(q.GetId().empty());

    // Fewer triples than announced, and a key the cipher cannot read: both answers dropped.
    std::wstring m = Q({{L"a", "CAT", 10}}, 3) + L"~b~garbage~20";
    ASSERT_TRUE(q.ParseWithAnswers(m));
    EXPECT_EQ(q.GetAnswerCount(), 1);
    EXPECT_EQ(q.GetAnswerId(0), L"a");
    // The log counts answers from 0 in message order: 2 is the third, announced but not sent, and
    // 1 is the second, with the unreadable key.
    EXPECT_TRUE(log.Contains(L"!! Question answer 2 is missing: QUID = Q42"));
    EXPECT_TRUE(log.Contains(L"!! Answer key 1 does not decipher: QUID = Q42"));
    EXPECT_EQ(q.GetAverage(), 9);
    EXPECT_TRUE(q.ParseWithAnswers(Q({}, -5)));
    EXPECT_EQ(q.GetAnswerCount(), 0);
    // An index past the end or below zero gives an empty text.
    EXPECT_EQ(q.AnswerKey(3), L"");
    EXPECT_EQ(q.AnswerText(-1), L"");

    PC1::ClearKey();
    EXPECT_FALSE(q.ParseWithAnswers(L"q~Q10~2~12.13."));
}

} // namespace
