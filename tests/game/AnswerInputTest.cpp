// The answer field: shown, enabled, locked and reset with its buttons; a submission refused,
// taken as an operator command or handed to the running round script; the field's keys.

#include "LogicTestApp.h"

#include "framework/cast/CastMemberButton.h"
#include "game/AnswerBoxImage.h"
#include "game/AnswerInputField.h"
#include "game/CastMemberCountdownTimer.h"
#include "shell/ZarnMPConfigFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using logictest::LogicWorld;
using logictest::ScriptDouble;

namespace {

class AnswerScript : public ScriptDouble {
public:
    using ScriptDouble::ScriptDouble;
    void VerifyAnswer() override { ++verifies; }
    int verifies = 0;
};

// A logic in `state` running a script in `scriptState`, with its answer field shown.
AnswerScript* Running(LogicWorld& w, int state, int scriptState) {
    auto* script = new AnswerScript(w.logic, w.logic->GetGameTime(), "answer");
    w.logic->StartSubScript(script);
    w.logic->SetState(state);
    script->SetState(scriptState);
    w.logic->ShowAnswerInput(0);
    return script;
}

} // namespace

TEST(AnswerInput, ShownLockedWithPassOrEnabledWithout) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    ASSERT_NE(w.logic->_answerBox, nullptr);
    ASSERT_EQ(w.logic->_answerInput, nullptr) << "built on first use";

    w.logic->ShowAnswerInput(1);
    AnswerInputField* field = w.logic->_answerInput;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(w.CountMembers(L"AnswerInputField"), 1);
    EXPECT_EQ(field->GetKeyListener(), static_cast<KeyListener*>(w.logic));
    EXPECT_FALSE(w.logic->_answerEnabled);
    EXPECT_FALSE(field->AllowInput());
    EXPECT_FALSE(w.logic->_submitButton->IsEnabled());
    EXPECT_FALSE(w.logic->_noAnswerButton->IsEnabled());

    w.logic->ShowAnswerInput(0);
    EXPECT_EQ(w.logic->_answerInput, field) << "built once";
    EXPECT_TRUE(w.logic->_answerEnabled);
    EXPECT_TRUE(field->AllowInput());
    EXPECT_TRUE(field->IsBlinking());
    EXPECT_TRUE(field->HasFocus());
    EXPECT_TRUE(w.logic->_submitButton->IsEnabled());
    EXPECT_TRUE(w.logic->_noAnswerButton->IsEnabled());

    w.logic->LockAnswerInput();
    EXPECT_FALSE(field->AllowInput());
    EXPECT_FALSE(field->IsBlinking());

    w.logic->_noPass = true;
    w.logic->EnableAnswerInput();
    EXPECT_TRUE(w.logic->_submitButton->IsEnabled());
    EXPECT_FALSE(w.logic->_noAnswerButton->IsEnabled()) << "no pass this game";
}

TEST(AnswerInput, PlacedForRoundRushpotAndSurvey) {
    struct Case {
        bool rushpot, survey;
        int x, y;
    };
    const Case cases[] = {{false, false, 32, 464}, {true, false, 32, 464}, {false, true, 132, 339},
                          {true, true, 32, 464}};
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rushpot) + std::to_string(c.survey));
        w.logic->_rushpotRound = c.rushpot;
        w.logic->_surveyActive = c.survey;
        w.logic->ShowAnswerInput(1);
        ASSERT_NE(w.logic->_answerInput, nullptr);
        EXPECT_EQ(w.logic->_answerInput->GetX(), c.x);
        EXPECT_EQ(w.logic->_answerInput->GetY(), c.y);
    }
}

TEST(AnswerInput, HidingTheButtonsResetsTheField) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.logic->ShowAnswerInput(0);
    AnswerInputField* field = w.logic->_answerInput;
    field->SetText(L"CAT");
    w.logic->_typedAnswer = L"CAT";
    w.logic->HideAnswerButtons();
    EXPECT_TRUE(field->GetText().empty());
    EXPECT_TRUE(w.logic->GetTypedAnswer().empty());
    EXPECT_FALSE(field->IsVisible());
    EXPECT_FALSE(w.logic->_answerEnabled);
    EXPECT_EQ(w.logic->_submitButton->GetNextState(), 100);
    EXPECT_EQ(w.logic->_noAnswerButton->GetNextState(), 100);
    EXPECT_EQ(w.logic->_answerBox->GetNextState(), 100) << "the box leaves 750 ms later";
}

TEST(AnswerInput, SubmissionGoesToTheRunningScript) {
    struct Case {
        const wchar_t* text;
        int state, scriptState;
        bool rushpot, survey;
        std::vector<int> requested; // of the script
        int verifies;
        const wchar_t* log;
    };
    const int PLAY = ZarnLogic::PLAY_ROUND_STATE;
    const Case cases[] = {
        {L" cat ", PLAY, 20, false, false, {21}, 0, L"to TEST_ANSWER_STATE"},
        {L"CAT", PLAY, 31, false, false, {21}, 0, L"to TEST_ANSWER_STATE"},
        {L".CAT", PLAY, 20, false, false, {21}, 0, L"to TEST_ANSWER_STATE"},
        {L"CAT", ZarnLogic::RUSHPOT_STATE, 12, true, false, {}, 1, L"Rushpot subscript's VerifyAnswer"},
        {L"CAT", ZarnLogic::SURVEY_QUESTION_STATE, 3, false, true, {10}, 0, L"PROCESS_ANSWER_STATE"},
        // After "apf" the round still takes the answer.
        {L"CAT", ZarnLogic::ONE_CUE_STATE, 20, false, false, {21}, 0, L"to TEST_ANSWER_STATE"},
        {L"CAT", PLAY, 22, false, false, {}, 0, L"   ... Unhandled state:  4 (subscript 22)"},
        {L"CAT", ZarnLogic::SCORE_SUMMARY_STATE, 20, false, false, {}, 0, L"Unhandled state:  6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Debug::WS2S(c.text) + " " + std::to_string(c.state) + "/" + std::to_string(c.scriptState));
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.logic->_rushpotRound = c.rushpot;
        w.logic->_surveyActive = c.survey;
        AnswerScript* script = Running(w, c.state, c.scriptState);
        w.logic->_answerInput->SetText(c.text);
        w.logic->SubmitAnswer();
        // An answer no script takes leaves nothing pending and the field as it was.
        const bool taken = !c.requested.empty() || c.verifies;
        EXPECT_EQ(w.logic->GetTypedAnswer(), taken ? std::wstring(c.text) : L"") << "untrimmed";
        EXPECT_EQ(w.logic->_answerEnabled, !taken) << "locked on submit";
        EXPECT_EQ(w.logic->_submitButton->IsEnabled(), !taken);
        EXPECT_EQ(script->requested, c.requested);
        EXPECT_EQ(script->verifies, c.verifies);
        EXPECT_TRUE(w.harness.LogContains(c.log));
    }
}

TEST(AnswerInput, BlankSubmissionRefused) {
    for (const wchar_t* text : {L"", L"   "}) {
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        AnswerScript* script = Running(w, ZarnLogic::PLAY_ROUND_STATE, 20);
        w.logic->_answerInput->SetText(text);
        Audio::ClearPlayedSounds();
        w.logic->SubmitAnswer();
        EXPECT_TRUE(w.Played(L"AU_SUBMIT_ANSWER_INCORRECT"));
        EXPECT_TRUE(w.harness.LogContains(L"   ... answer size < 1"));
        EXPECT_TRUE(w.logic->_answerEnabled) << "the field keeps its state";
        EXPECT_EQ(w.logic->_answerInput->GetText(), text);
        EXPECT_TRUE(w.logic->GetTypedAnswer().empty());
        EXPECT_TRUE(script->requested.empty());
    }
}

TEST(AnswerInput, OperatorCommandsNeverLeaveTheClient) {
    struct Case {
        const wchar_t* text;
        int round;
        int sent;       // "nr~" messages
        int roundAfter; // also the question index after
        bool finishRound;
    };
    const Case cases[] = {
        {L"..LEAPRP", 1, 4, 4, true}, {L"..LEAP4", 1, 3, 3, true},  {L"..LEAP3", 1, 2, 2, true},
        {L"..LEAP2", 1, 1, 1, true},  {L"..LEAPX", 1, 0, 1, false}, {L"..LEAP3", 2, 0, 2, false},
        {L"..NOPE", 2, 0, 2, false},  {L"..leap3", 1, 0, 1, false}, {L"...", 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Debug::WS2S(c.text) + " in round " + std::to_string(c.round));
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        w.app._config->_operatorCommands = true;
        w.Connect();
        w.logic->_round = c.round;
        w.logic->_roundIndex = c.round - 1;
        AnswerScript* script = Running(w, ZarnLogic::PLAY_ROUND_STATE, 20);
        w.logic->_answerInput->SetText(c.text);
        Audio::ClearPlayedSounds();
        w.logic->SubmitAnswer();
        EXPECT_TRUE(w.Played(L"AU_RUSH_POT_5X3"));
        EXPECT_TRUE(w.logic->_answerInput->GetText().empty());
        EXPECT_TRUE(w.logic->GetTypedAnswer().empty());
        EXPECT_TRUE(script->requested.empty()) << "not an answer";
        EXPECT_EQ(w.logic->_round, c.roundAfter);
        if (c.sent > 0) {
            EXPECT_EQ(w.logic->_roundIndex, c.roundAfter);
        }
        EXPECT_EQ(w.logic->GetNextState() == ZarnLogic::FINISH_ROUND_STATE, c.finishRound);
        if (w.logic->_countdown) {
            EXPECT_EQ(w.logic->_countdown->GetNextState() == 100, c.finishRound)
                << "the clock stops only for a leap";
        }
        EXPECT_EQ(w.Sent(), std::vector<std::string>(static_cast<std::size_t>(c.sent), "nr~"));
    }
}

TEST(AnswerInput, WithoutOperatorCommandsTwoPeriodsAreAnAnswer) {
    for (const wchar_t* text : {L"..LEAP3", L"..ZLISTON", L"..ZKYON", L"..."}) {
        SCOPED_TRACE(Debug::WS2S(text));
        LogicWorld w;
        ASSERT_TRUE(w.booted);
        ASSERT_FALSE(ZarnMP::OperatorCommandsEnabled()) << "off as shipped";
        w.Connect();
        w.logic->_round = 1;
        w.logic->_roundIndex = 0;
        AnswerScript* script = Running(w, ZarnLogic::PLAY_ROUND_STATE, 20);
        w.logic->_answerInput->SetText(text);
        Audio::ClearPlayedSounds();
        w.logic->SubmitAnswer();
        EXPECT_FALSE(w.Played(L"AU_RUSH_POT_5X3"));
        EXPECT_EQ(w.logic->GetTypedAnswer(), text);
        EXPECT_EQ(script->requested, std::vector<int>{21}) << "to the answer test";
        EXPECT_FALSE(w.logic->_answerEnabled);
        EXPECT_NE(w.logic->GetNextState(), ZarnLogic::FINISH_ROUND_STATE);
        EXPECT_EQ(w.logic->_round, 1);
        EXPECT_FALSE(w.app._script->_questionDump);
        EXPECT_FALSE(w.app._script->_showQuestionId);
        EXPECT_TRUE(w.Sent().empty());
    }
}

TEST(AnswerInput, SwitchCommandsSetTheMainScriptsFlags) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.app._config->_operatorCommands = true;
    ZarnMPScript* script = w.app._script;
    Running(w, ZarnLogic::PLAY_ROUND_STATE, 20);
    auto submit = [&](const wchar_t* text) {
        w.logic->_answerInput->SetText(text);
        w.logic->SubmitAnswer();
    };
    submit(L"..ZLISTON");
    submit(L"..ZKYON");
    EXPECT_TRUE(script->_questionDump);
    EXPECT_TRUE(script->_showQuestionId);
    submit(L"..ZLISTOFF");
    EXPECT_FALSE(script->_questionDump);
    EXPECT_TRUE(script->_showQuestionId);
    submit(L"..ZKYOFF");
    EXPECT_FALSE(script->_showQuestionId);
    EXPECT_NE(w.logic->GetNextState(), ZarnLogic::FINISH_ROUND_STATE) << "switches skip no round";
}

TEST(AnswerInput, FieldKeys) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    w.logic->ShowAnswerInput(0);
    AnswerInputField* field = w.logic->_answerInput;
    ASSERT_TRUE(field->HasFocus());
    w.harness.Type(L"ab");
    w.harness.Key(SDLK_TAB, KMOD_NONE, L'\t');
    w.harness.Key(SDLK_KP_PERIOD, KMOD_NONE, 0);
    w.harness.Key(SDLK_RETURN, KMOD_NONE, L'\r');
    w.harness.Step(2);
    EXPECT_EQ(field->GetText(), L"AB.") << "Tab and Enter are the game screen's";
    const std::vector<std::wstring> sounds = w.SoundIds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"AU_ANSWER_KEY_CLICK"), 3) << "one per key typed";

    // A press on the box behind the field focuses it and leaves the caret alone.
    field->SetCaretOffset(1);
    field->GetCast()->SetFocus(nullptr);
    EXPECT_TRUE(w.logic->_answerBox->MouseDown(0, 0, 1));
    EXPECT_TRUE(field->HasFocus());
    EXPECT_EQ(field->GetCaretOffset(), 1);
}

TEST(AnswerInput, ClickWithoutAFieldIsHandled) {
    LogicWorld w;
    ASSERT_TRUE(w.booted);
    ASSERT_EQ(w.logic->_answerInput, nullptr);
    EXPECT_TRUE(w.logic->_answerBox->MouseDown(0, 0, 1));
}
