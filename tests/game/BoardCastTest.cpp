// The game board's cast: built from its animation files, taken down, built anew.
#include "tests/game/BoardRecorders.h"

#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberTextImage.h"
#include "game/AnswerBoxImage.h"
#include "game/AnswerInputField.h"
#include "game/CastMemberCountdownTimer.h"

#include <set>

using gameworld::GameWorld;
using boardtest::RecordingLogic;
using boardtest::Recorder;

namespace {

// Every debug name the board gives its members, with the number the cast should hold.
std::vector<std::wstring> BoardNames() {
    // Seven single names, then 35 words, 7 × 3 answer parts and 7 blanks make 70. The countdown's
    // two digits are listed because they are cast members with names of their own.
    std::vector<std::wstring> names = {L"CountdownTimer",
                                       L"CastMemberCountdownTimer::_tensDigit",
                                       L"CastMemberCountdownTimer::_onesDigit",
                                       L"AnswerInput",
                                       L"SubmitButton",
                                       L"NoAnswerButton",
                                       L"TopAnswerBoxOutline"};
    for (int i = 1; i <= 35; ++i)
        names.push_back(L"QuestionWord" + std::to_wstring(i));
    for (int i = 1; i <= 7; ++i) {
        names.push_back(L"TopAnswers" + std::to_wstring(i));
        names.push_back(L"TopAnswersText" + std::to_wstring(i));
        names.push_back(L"TopAnswersPoints" + std::to_wstring(i));
    }
    // Blanks are numbered by board position from 2 to 8, so there are seven of them but none for
    // position 1.
    for (int i = 2; i <= 8; ++i)
        names.push_back(L"TopAnswersBlank" + std::to_wstring(i));
    return names;
}

// Gathers the logic's own pointers into a set, so unset pointers collapse into one null entry and
// two slots holding the same member count once. Callers read both conditions from the result.
std::set<CastMember*> BoardMembers(const ZarnLogic& l) {
    std::set<CastMember*> out = {l._countdown, l._answerBox, l._submitButton, l._noAnswerButton,
                                 l._topAnswerOutline};
    for (int i = 1; i < ZarnLogic::WORD_SLOTS; ++i)
        out.insert(l._questionWords[i]);
    for (int i = 1; i < ZarnLogic::ANSWER_SLOTS; ++i) {
        out.insert(l._topAnswerBoxes[i]);
        out.insert(l._topAnswerTexts[i]);
        out.insert(l._topAnswerPoints[i]);
    }
    // The bound is inclusive here, unlike the loop above: answers use slots 1 to 7, while blanks
    // use 2 to 8.
    for (int i = 2; i <= ZarnLogic::ANSWER_SLOTS; ++i)
        out.insert(l._topAnswerBlanks[i]);
    return out;
}

// Checks the board from both sides: by name in the cast, then by the pointers the logic keeps. An
// exact count of one per name catches a member left over from an earlier build as well as a
// missing one.
void ExpectBuilt(GameWorld& b, const ZarnLogic& l) {
    for (const std::wstring& name : BoardNames())
        EXPECT_EQ(b.CountMembers(name), 1) << Debug::WS2S(name);
    // Slots are numbered from 1, so index 0 must stay null; the blanks also leave index 1 empty.
    EXPECT_EQ(l._questionWords[0], nullptr);
    EXPECT_EQ(l._topAnswerBoxes[0], nullptr);
    EXPECT_EQ(l._topAnswerBlanks[0], nullptr);
    EXPECT_EQ(l._topAnswerBlanks[1], nullptr);
    std::set<CastMember*> members = BoardMembers(l);
    EXPECT_EQ(members.count(nullptr), 0u);
    // This gives 68, two fewer than the names, because the countdown's digits are not reached
    // through the logic's pointers. A smaller size means that some slots share a member or are
    // null.
    EXPECT_EQ(members.size(), 5u + 35 + 21 + 7);
    for (CastMember* m : members)
        EXPECT_TRUE(b.harness.CurrentCast()->Contains(m)) << Debug::WS2S(m->GetName());
}

} // namespace

TEST(BoardCast, BuildDeleteAndRebuild) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    ZarnLogic* logic = b.UseLogic<RecordingLogic>(false);
    logic->InitQuestionWordLayout();
    logic->InitAnims();
    ExpectBuilt(b, *logic);
    // Kept for comparison after the rebuild; the total also covers members whose names are not in
    // the list.
    const size_t built = b.harness.CurrentCast()->Members().size();
    EXPECT_TRUE(b.harness.LogContains(L"ZarnLogic::InitAnims()"));

    // The buttons report to the logic with the ids it routes on.
    ASSERT_NE(logic->_submitButton, nullptr);
    EXPECT_EQ(logic->_submitButton->GetID(), 500);
    EXPECT_EQ(logic->_noAnswerButton->GetID(), 501);
    EXPECT_EQ(logic->_submitButton->GetButtonListener(), static_cast<ButtonListener*>(logic));
    EXPECT_TRUE(logic->_submitButton->UsesPerPixelAccuracy());
    EXPECT_EQ(logic->_countdown->GetCueListener(), static_cast<CueListener*>(logic));
    EXPECT_EQ(logic->_topAnswerBlanks[2]->GetCueListener(), nullptr);
    EXPECT_EQ(logic->_questionWords[7]->AnimConfig(), logic->_wordConfig) << "the words share one file";

    logic->DeleteAnims();
    for (const std::wstring& name : BoardNames())
        EXPECT_EQ(b.CountMembers(name), 0) << Debug::WS2S(name);
    // A set holding just null, not an empty set: every pointer must have been cleared, since one
    // stale pointer would add a second element.
    EXPECT_EQ(BoardMembers(*logic), std::set<CastMember*>{nullptr});
    logic->DeleteAnims(); // nothing left to take down

    logic->InitAnims();
    ExpectBuilt(b, *logic);
    // The old members are gone from the cast: it holds the new board in their place.
    EXPECT_EQ(b.harness.CurrentCast()->Members().size(), built);
}

TEST(BoardCast, WordSettingsAndTheLayoutOfAQuestion) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    ZarnLogic* logic = b.UseLogic<RecordingLogic>(false);
    logic->InitQuestionWordLayout();
    // The settings checked below mean something only once the layout has been loaded, so the test
    // stops here otherwise.
    ASSERT_TRUE(logic->_wordLayoutLoaded);
    EXPECT_EQ(logic->_questionX, 126);
    EXPECT_EQ(logic->_questionLineWidth, 354);
    EXPECT_EQ(logic->_maxLines, 3);
    EXPECT_GT(logic->_questionWordRate, 0);
    EXPECT_GT(logic->_questionRemoveWordRate, 0);
    logic->InitAnims();

    auto* q = new QuestionRecord();
    for (const wchar_t* w : {L"NAME", L"SOMETHING", L"PEOPLE", L"OFTEN", L"FORGET", L"TO", L"PACK"})
        q->_words.push_back(w);
    logic->_questionSlots.push_back(q);
    logic->_currentQuestion = q;
    logic->ShowQuestionWords();

    const int n = static_cast<int>(q->_words.size());
    // With a single line, the balance check at the end would compare that line with itself and
    // pass for nothing.
    ASSERT_GE(logic->_lineCount, 2);
    ASSERT_LE(logic->_lineCount, logic->_maxLines);
    int lineWidth[ZarnLogic::LINE_SLOTS] = {};
    for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        CastMemberTextImage* word = logic->GetWordMember(i);
        ASSERT_NE(word, nullptr);
        // Word members count from 1 and the record's words from 0, so member 1 shows "NAME", the
        // word at index 0.
        EXPECT_EQ(word->GetText(), q->_words[static_cast<size_t>(i - 1)]);
        // Sums the fitted widths per line, independently of the logic's line table, for the
        // centring check after the loop.
        lineWidth[logic->_wordLayout[i].line] += logic->_wordFit[i].width;
        // Placing comes before the comparison, as the member's own coordinates must then match the
        // computed position.
        logic->PlaceQuestionWords(i);
        const Point p = logic->GetWordPosition(i);
        EXPECT_EQ(word->GetX(), p.x);
        EXPECT_EQ(word->GetY(), p.y);
        // Every word stays within the question's lines.
        EXPECT_GE(p.x, logic->_questionX);
        // The right edge is 126 + 354 = 480, and the word's drawn width counts towards it.
        EXPECT_LE(p.x + word->GetW(), logic->_questionX + logic->_questionLineWidth);
    }
    // Each line is centred, and the balancing pass left them of about equal width.
    for (int j = 1; j <= logic->_lineCount; ++j) {
        EXPECT_EQ(logic->_lineTable[j], (logic->_questionLineWidth - lineWidth[j]) / 2) << j;
        EXPECT_LE(lineWidth[j], logic->_questionLineWidth);
    }
    // The first and last lines may differ by less than 177, half of 354; a middle line is not
    // compared.
    EXPECT_LT(std::abs(lineWidth[1] - lineWidth[logic->_lineCount]), logic->_questionLineWidth / 2);

    // Taken away all at once; with nothing left, the removal cues the waiting script itself.
    b.Step();
    logic->RemoveQuestionWordsFast();
    b.Step();
    // State 100 is what each word member must have reached after one step, before the second
    // removal is asked for.
    for (int i = 1; i <= n; ++i)
        EXPECT_EQ(logic->GetWordMember(i)->GetState(), 100);
    logic->RemoveQuestionWordsFast();
    EXPECT_TRUE(b.harness.LogContains(L"   No question, manually cuing"));
}

// A press on the box behind the answer field gives that field the keyboard.
TEST(BoardCast, PressOnTheAnswerBoxGoesToTheAnswerField) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    ZarnLogic* logic = b.UseLogic<RecordingLogic>(false);
    logic->InitQuestionWordLayout();
    logic->InitAnims();
    ASSERT_NE(logic->_answerBox, nullptr);
    EXPECT_TRUE(logic->_answerBox->MouseDown(40, 440, 1)) << "handled while there is no field";

    // InitAnims leaves the input field unset, so the test supplies one and adds it to the current
    // cast itself.
    logic->_answerInput = new AnswerInputField();
    b.harness.CurrentCast()->Add(logic->_answerInput);
    // Without focus beforehand, the focus seen after the same press can be put down to the press
    // and not to creating or adding the field.
    ASSERT_FALSE(logic->_answerInput->HasFocus());
    EXPECT_TRUE(logic->_answerBox->MouseDown(40, 440, 1));
    EXPECT_TRUE(logic->_answerInput->HasFocus());
}
