// The answer field: shown, enabled, locked and reset with its buttons; a submission refused,
// taken as an operator command or handed to the running round script; the field's keys.

#include "tests/game/LogicDoubles.h"

#include "framework/cast/CastMemberButton.h"
#include "game/AnswerBoxImage.h"
#include "game/AnswerInputField.h"
#include "game/CastMemberCountdownTimer.h"
#include "shell/ZarnMPConfigFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using gameworld::GameWorld;
using logictest::Doubles;
using logictest::Room;
using logictest::ScriptDouble;

namespace {

// Stands in for the running round script. VerifyAnswer calls are counted here, while the states
// asked of the script are read from `requested`, so a test can tell which of the two ways an
// answer took.
class AnswerScript : public ScriptDouble {
public:
    using ScriptDouble::ScriptDouble;
    void VerifyAnswer() override { ++verifies; }
    int verifies = 0;
};

// A logic in `state` running a script in `scriptState`, with its answer field shown.
AnswerScript* Running(GameWorld& w, int state, int scriptState) {
    // The pointer is kept after StartSubScript so that the test can read what the logic asked of
    // the script.
    auto* script = new AnswerScript(w.logic, Doubles(w)->GetGameTime(), "answer");
    Doubles(w)->StartSubScript(script);
    Doubles(w)->SetState(state);
    script->SetState(scriptState);
    // Comes last, and callers set _rushpotRound and _surveyActive before calling Running, because
    // the field is placed by those flags when it is shown. It also makes sure that _answerInput
    // exists before a test sets its text.
    Doubles(w)->ShowAnswerInput(0);
    return script;
}

} // namespace

TEST(AnswerInput, ShownLockedWithPassOrEnabledWithout) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    ASSERT_NE(Doubles(w)->_answerBox, nullptr);
    ASSERT_EQ(Doubles(w)->_answerInput, nullptr) << "built on first use";

    // The argument 1 shows the field locked with both buttons disabled; 0, used further down,
    // opens the field and enables them.
    Doubles(w)->ShowAnswerInput(1);
    AnswerInputField* field = Doubles(w)->_answerInput;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(w.CountMembers(L"AnswerInputField"), 1);
    // The cast selects the logic's KeyListener base, the type of pointer the field hands back.
    EXPECT_EQ(field->GetKeyListener(), static_cast<KeyListener*>(w.logic));
    EXPECT_FALSE(Doubles(w)->_answerEnabled);
    EXPECT_FALSE(field->AllowInput());
    EXPECT_FALSE(Doubles(w)->_submitButton->IsEnabled());
    EXPECT_FALSE(Doubles(w)->_noAnswerButton->IsEnabled());

    Doubles(w)->ShowAnswerInput(0);
    EXPECT_EQ(Doubles(w)->_answerInput, field) << "built once";
    EXPECT_TRUE(Doubles(w)->_answerEnabled);
    EXPECT_TRUE(field->AllowInput());
    EXPECT_TRUE(field->IsBlinking());
    EXPECT_TRUE(field->HasFocus());
    EXPECT_TRUE(Doubles(w)->_submitButton->IsEnabled());
    EXPECT_TRUE(Doubles(w)->_noAnswerButton->IsEnabled());

    // Locking stops both input and the blinking caret but keeps the field, so a later
    // EnableAnswerInput can open the same one again.
    Doubles(w)->LockAnswerInput();
    EXPECT_FALSE(field->AllowInput());
    EXPECT_FALSE(field->IsBlinking());

    // Set before EnableAnswerInput, which reads it when it decides on the pass button. The submit
    // button is enabled either way.
    Doubles(w)->_noPass = true;
    Doubles(w)->EnableAnswerInput();
    EXPECT_TRUE(Doubles(w)->_submitButton->IsEnabled());
    EXPECT_FALSE(Doubles(w)->_noAnswerButton->IsEnabled()) << "no pass this game";
}

TEST(AnswerInput, PlacedForRoundRushpotAndSurvey) {
    struct Case {
        bool rushpot, survey;
        int x, y;
    };
    // The survey position counts only outside a Rushpot round: with both flags set the field stays
    // at 32, 464.
    const Case cases[] = {{false, false, 32, 464}, {true, false, 32, 464}, {false, true, 132, 339},
                          {true, true, 32, 464}};
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    // One world serves every case, so the field built in the first is moved by the later calls.
    // The third case takes it to the survey position and the fourth brings it back.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rushpot) + std::to_string(c.survey));
        Doubles(w)->_rushpotRound = c.rushpot;
        Doubles(w)->_surveyActive = c.survey;
        Doubles(w)->ShowAnswerInput(1);
        ASSERT_NE(Doubles(w)->_answerInput, nullptr);
        EXPECT_EQ(Doubles(w)->_answerInput->GetX(), c.x);
        EXPECT_EQ(Doubles(w)->_answerInput->GetY(), c.y);
    }
}

TEST(AnswerInput, HidingTheButtonsResetsTheField) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Doubles(w)->ShowAnswerInput(0);
    AnswerInputField* field = Doubles(w)->_answerInput;
    field->SetText(L"CAT");
    // The field's text and the logic's own copy are filled separately, so the test notices if only
    // one of them is cleared.
    Doubles(w)->_typedAnswer = L"CAT";
    Doubles(w)->HideAnswerButtons();
    EXPECT_TRUE(field->GetText().empty());
    EXPECT_TRUE(Doubles(w)->GetTypedAnswer().empty());
    EXPECT_FALSE(field->IsVisible());
    EXPECT_FALSE(Doubles(w)->_answerEnabled);
    // No frame is stepped after the call, so 100 is seen here as the pending state of each button,
    // not yet the state it is in.
    EXPECT_EQ(Doubles(w)->_submitButton->GetNextState(), 100);
    EXPECT_EQ(Doubles(w)->_noAnswerButton->GetNextState(), 100);
    EXPECT_EQ(Doubles(w)->_answerBox->GetNextState(), 100) << "the box leaves 750 ms later";
}

// SubmitAnswer chooses by the logic's state and then by the script's. A play round in script state
// 20 or 31 is asked for state 21, the survey script in state 3 for state 10, and the Rushpot
// script gets a direct VerifyAnswer call. Other combinations are only logged.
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
    // The third row has one leading period and goes through as an ordinary answer; it takes two to
    // make an operator command. The row with script state 22 shows that the right logic state
    // alone is not enough.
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
        // A new world for each case, so that no lock or typed answer is left over from the one
        // before.
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        // Both flags have to be set before Running shows the field.
        Doubles(w)->_rushpotRound = c.rushpot;
        Doubles(w)->_surveyActive = c.survey;
        AnswerScript* script = Running(w, c.state, c.scriptState);
        Doubles(w)->_answerInput->SetText(c.text);
        Doubles(w)->SubmitAnswer();
        // An answer no script takes leaves nothing pending and the field as it was.
        const bool taken = !c.requested.empty() || c.verifies;
        // The answer is stored just as typed: " cat " keeps its spaces and its lower case. If no
        // script took it, the stored answer stays empty.
        EXPECT_EQ(Doubles(w)->GetTypedAnswer(), taken ? std::wstring(c.text) : L"") << "untrimmed";
        // The lock follows from the answer being taken, so after an unhandled submission the
        // player can still type and submit again.
        EXPECT_EQ(Doubles(w)->_answerEnabled, !taken) << "locked on submit";
        EXPECT_EQ(Doubles(w)->_submitButton->IsEnabled(), !taken);
        EXPECT_EQ(script->requested, c.requested);
        EXPECT_EQ(script->verifies, c.verifies);
        EXPECT_TRUE(w.harness.LogContains(c.log));
    }
}

TEST(AnswerInput, BlankSubmissionRefused) {
    // Spaces alone count as blank, like the empty text, although the field is not trimmed: the
    // three spaces are still in it afterwards.
    for (const wchar_t* text : {L"", L"   "}) {
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        AnswerScript* script = Running(w, ZarnLogic::PLAY_ROUND_STATE, 20);
        Doubles(w)->_answerInput->SetText(text);
        // Forgets the sounds played while the world was set up, so that the check below sees only
        // those of the submission.
        Audio::ClearPlayedSounds();
        Doubles(w)->SubmitAnswer();
        EXPECT_TRUE(w.Played(L"AU_SUBMIT_ANSWER_INCORRECT"));
        EXPECT_TRUE(w.harness.LogContains(L"   ... answer size < 1"));
        EXPECT_TRUE(Doubles(w)->_answerEnabled) << "the field keeps its state";
        EXPECT_EQ(Doubles(w)->_answerInput->GetText(), text);
        EXPECT_TRUE(Doubles(w)->GetTypedAnswer().empty());
        EXPECT_TRUE(script->requested.empty());
    }
}

// With the switch on, a text starting with two periods is used up here whether or not it names a
// known command: the sound plays, the field is emptied and the script is asked for nothing. The
// expected messages are the leaps' own "nr~" and no answer.
TEST(AnswerInput, OperatorCommandsNeverLeaveTheClient) {
    struct Case {
        const wchar_t* text;
        int round;
        int sent;       // "nr~" messages
        int roundAfter; // also the question index after
        bool finishRound;
    };
    // A leap sends as many "nr~" as the question index moves. From round 1, index 0, "..LEAP4"
    // sends three, leaves round and index both at 3 and asks for FINISH_ROUND_STATE. "..LEAP3"
    // does nothing from round 2, and "..leap3" shows that the names are case-sensitive.
    const Case cases[] = {
        {L"..LEAPRP", 1, 4, 4, true}, {L"..LEAP4", 1, 3, 3, true},  {L"..LEAP3", 1, 2, 2, true},
        {L"..LEAP2", 1, 1, 1, true},  {L"..LEAPX", 1, 0, 1, false}, {L"..LEAP3", 2, 0, 2, false},
        {L"..NOPE", 2, 0, 2, false},  {L"..leap3", 1, 0, 1, false}, {L"...", 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Debug::WS2S(c.text) + " in round " + std::to_string(c.round));
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        w.app._config->_operatorCommands = true;
        Doubles(w)->_round = c.round;
        // The index counts from 0 and the round from 1, so round 1 starts at index 0.
        Doubles(w)->_roundIndex = c.round - 1;
        AnswerScript* script = Running(w, ZarnLogic::PLAY_ROUND_STATE, 20);
        Doubles(w)->_answerInput->SetText(c.text);
        Audio::ClearPlayedSounds();
        Doubles(w)->SubmitAnswer();
        EXPECT_TRUE(w.Played(L"AU_RUSH_POT_5X3"));
        EXPECT_TRUE(Doubles(w)->_answerInput->GetText().empty());
        EXPECT_TRUE(Doubles(w)->GetTypedAnswer().empty());
        EXPECT_TRUE(script->requested.empty()) << "not an answer";
        EXPECT_EQ(Doubles(w)->_round, c.roundAfter);
        // Checked only after a leap: otherwise the index stays one below the round and would not
        // equal roundAfter.
        if (c.sent > 0) {
            EXPECT_EQ(Doubles(w)->_roundIndex, c.roundAfter);
        }
        EXPECT_EQ(Doubles(w)->GetNextState() == ZarnLogic::FINISH_ROUND_STATE, c.finishRound);
        // The logic may have no countdown here, hence the test for null. Where there is one, its
        // pending state is 100 exactly when the leap was carried out.
        if (Doubles(w)->_countdown) {
            EXPECT_EQ(Doubles(w)->_countdown->GetNextState() == 100, c.finishRound)
                << "the clock stops only for a leap";
        }
        // Builds a vector of c.sent copies of "nr~", so the comparison fixes the number of
        // messages and also that nothing else was sent. With 0 it is empty.
        EXPECT_EQ(w.Sent(), std::vector<std::string>(static_cast<std::size_t>(c.sent), "nr~"));
    }
}

TEST(AnswerInput, WithoutOperatorCommandsTwoPeriodsAreAnAnswer) {
    for (const wchar_t* text : {L"..LEAP3", L"..ZLISTON", L"..ZKYON", L"..."}) {
        SCOPED_TRACE(Debug::WS2S(text));
        GameWorld w{Room()};
        ASSERT_TRUE(w.booted);
        ASSERT_FALSE(ZarnMP::OperatorCommandsEnabled()) << "off as shipped";
        // Round 1 at index 0 is where "..LEAP3" works in the test above, so the switch alone
        // accounts for the different result.
        Doubles(w)->_round = 1;
        Doubles(w)->_roundIndex = 0;
        AnswerScript* script = Running(w, ZarnLogic::PLAY_ROUND_STATE, 20);
        Doubles(w)->_answerInput->SetText(text);
        Audio::ClearPlayedSounds();
        Doubles(w)->SubmitAnswer();
        EXPECT_FALSE(w.Played(L"AU_RUSH_POT_5X3"));
        EXPECT_EQ(Doubles(w)->GetTypedAnswer(), text);
        // The same request as for a plain answer in script state 20: the periods have no meaning
        // while the switch is off.
        EXPECT_EQ(script->requested, std::vector<int>{21}) << "to the answer test";
        EXPECT_FALSE(Doubles(w)->_answerEnabled);
        EXPECT_NE(Doubles(w)->GetNextState(), ZarnLogic::FINISH_ROUND_STATE);
        EXPECT_EQ(Doubles(w)->_round, 1);
        EXPECT_FALSE(w.app._script->_questionDump);
        EXPECT_FALSE(w.app._script->_showQuestionId);
        EXPECT_TRUE(w.Sent().empty());
    }
}

TEST(AnswerInput, SwitchCommandsSetTheMainScriptsFlags) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    w.app._config->_operatorCommands = true;
    ZarnMPScript* script = w.app._script;
    Running(w, ZarnLogic::PLAY_ROUND_STATE, 20);
    // Sets the text anew for each command, since a command empties the field.
    auto submit = [&](const wchar_t* text) {
        Doubles(w)->_answerInput->SetText(text);
        Doubles(w)->SubmitAnswer();
    };
    submit(L"..ZLISTON");
    submit(L"..ZKYON");
    EXPECT_TRUE(script->_questionDump);
    EXPECT_TRUE(script->_showQuestionId);
    // Switching one flag off while both are on shows that they are independent: the question id
    // stays shown until its own command comes.
    submit(L"..ZLISTOFF");
    EXPECT_FALSE(script->_questionDump);
    EXPECT_TRUE(script->_showQuestionId);
    submit(L"..ZKYOFF");
    EXPECT_FALSE(script->_showQuestionId);
    EXPECT_NE(Doubles(w)->GetNextState(), ZarnLogic::FINISH_ROUND_STATE) << "switches skip no round";
}

TEST(AnswerInput, FieldKeys) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    Doubles(w)->ShowAnswerInput(0);
    AnswerInputField* field = Doubles(w)->_answerInput;
    ASSERT_TRUE(field->HasFocus());
    // Five keys go in and three reach the text. The letters come out in upper case and the keypad
    // period counts although it carries no character, while Tab and Return add nothing and make no
    // key click.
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
    // The focus is taken away first, so that finding it on the field afterwards can only be the
    // work of the press. The caret was put at 1, away from the end of the three characters, so a
    // press that moved it there would show.
    field->GetCast()->SetFocus(nullptr);
    EXPECT_TRUE(Doubles(w)->_answerBox->MouseDown(0, 0, 1));
    EXPECT_TRUE(field->HasFocus());
    EXPECT_EQ(field->GetCaretOffset(), 1);
}

// The box is there before the field, which is built only when first shown. A press in that time
// has nothing to focus and must still report itself as handled.
TEST(AnswerInput, ClickWithoutAFieldIsHandled) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    ASSERT_EQ(Doubles(w)->_answerInput, nullptr);
    EXPECT_TRUE(Doubles(w)->_answerBox->MouseDown(0, 0, 1));
}
