/*
 * Runs the wait between games as a chain of numbered states driven by delays, voice-over cues and
 * a one-second tick. States 0 to 3 start the music, announce the survey and wait for a question; 4
 * to 9 lay out its words and open the answer field; 10 to 12 send the answer, clear the words and
 * loop back to 3 for another. States 14 to 16 close the survey and hand the owner its return
 * state. The script writes straight into the owner's members, so the question position it shifts
 * at construction has to be put back before the owner moves on.
 */
#include "game/LogicSurveyQuestion.h"

#include "framework/app/Framework.h"
#include "framework/audio/Channel.h"
#include "framework/audio/Sound.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/cast/CastMemberTextImage.h"
#include "game/AnswerBoxImage.h"
#include "game/AnswerInputField.h"
#include "game/QuestionRecord.h"
#include "game/ZarnLogic.h"
#include "screens/GameScreen.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <algorithm>
#include <cstdio>

namespace {

// The survey question sits this much lower on the board than a round's question.
constexpr int SURVEY_DROP = 50;

// Taking the pointer by reference lets it be cleared here, so the destructor finds null, not a
// deleted member, after state 16 has already dropped the countdown text.
template <class T> void Drop(T*& member) {
    Cast::SafeDelete(member);
    member = nullptr;
}

} // namespace

// A seconds value of -1 turns the countdown off for the script's whole life; SetSecondsLeft cannot
// turn it on later.
LogicSurveyQuestion::LogicSurveyQuestion(ZarnLogic* owner, GameTime* time, int ownerState, bool solo, int seconds)
    : LogicSubScript(owner, time), _secondsLeft(seconds), _secondsGiven(seconds), _countdownActive(seconds != -1),
      _returnState(ownerState), _solo(solo) {
    SetName(L"LogicSurveyQuestion");
    _endGrace = 5000;
    // Both values are saved before the shift, because RestorePosition writes them back as they
    // were instead of subtracting the drop.
    _savedQuestionY = _owner->_questionPos.y;
    _savedQuestionTop = _owner->_questionY;
    _owner->_questionPos.y += SURVEY_DROP;
    // The word layout takes its top from here while no Rushpot round runs.
    _owner->_questionY += SURVEY_DROP;
    _positionMoved = true;
}

LogicSurveyQuestion::~LogicSurveyQuestion() {
    if (_surveyBack)
        _surveyBack->ChangeState(100);
    RestorePosition();
    Drop(_countdownText);
    Drop(_surveyTime);
    Drop(_surveyBack);
    Drop(_surveyAuthor);
}

// Called by state 16 and again by the destructor. The flag makes the second call do nothing;
// otherwise it would overwrite a position the owner has set since the survey ended.
void LogicSurveyQuestion::RestorePosition() {
    if (!_positionMoved)
        return;
    _positionMoved = false;
    _owner->_questionPos.y = _savedQuestionY;
    _owner->_questionY = _savedQuestionTop;
}

// States 15 and 16 both call this, and the flag lets only the first call act. State 12 clears the
// same flag when it hides the buttons itself, so nothing is hidden twice.
void LogicSurveyQuestion::HideInput() {
    if (!_inputShown)
        return;
    _inputShown = false;
    if (CastMemberButton* submit = _owner->GetSubmitButton())
        submit->ChangeState(100);
    if (CastMemberButton* pass = _owner->GetPassButton())
        pass->ChangeState(100);
    _owner->LockAnswerInput();
    _owner->ClearAnswerText();
    if (_owner->_answerBox)
        _owner->_answerBox->ChangeState(100);
}

void LogicSurveyQuestion::Start() {
    LogicSubScript::Start();
    _endGraceStart = static_cast<int>(GameTime::Time());
}

// Start runs this before state 0, which is why later states use these three members without a null
// check. The time and author members report their cues to this script; the back has no listener.
void LogicSurveyQuestion::InitAnims() {
    CueListener* me = static_cast<CueListener*>(this);
    _surveyTime = new CastMemberImage(L"cfg/animations/surveytime.cfg", nullptr, me, nullptr);
    _surveyBack = new CastMemberImage(L"cfg/animations/surveyback.cfg", nullptr, nullptr, nullptr);
    _surveyAuthor = new CastMemberTextImage(L"cfg/animations/surveyauthor.cfg", nullptr, me, nullptr);
    _surveyTime->SetName(L"SurveyTime");
    _surveyBack->SetName(L"SurveyBack");
    _surveyAuthor->SetName(L"SurveyAuthor");
}

// Below a minute the minutes are left out and the seconds padded: 5 gives ":05", 125 gives "2:05".
std::wstring LogicSurveyQuestion::CountdownText(int seconds) {
    wchar_t time[32];
    if (seconds > 59)
        swprintf(time, 32, L"%d:%02d", seconds / 60, seconds % 60);
    else
        swprintf(time, 32, L":%02d", seconds);
    return std::wstring(L"Next game begins in ") + time + L" seconds...";
}

// The count itself may fall below 0; only the displayed text stops at ":00". The text member is
// missing until state 6 creates it, and then just the number changes.
void LogicSurveyQuestion::CountdownStep() {
    --_secondsLeft;
    if (_countdownText)
        _countdownText->SetText(CountdownText(_secondsLeft < 0 ? 0 : _secondsLeft), false);
}

void LogicSurveyQuestion::SetSecondsLeft(int seconds) {
    if (!_countdownActive)
        return;
    // With the text already on display, the new value is stepped down at once: 20 shows ":19".
    // Without it the value is only stored, and counting starts from it in state 6.
    _secondsGiven = _secondsLeft = seconds;
    if (_countdownText) {
        CountdownStep();
        // The tick's next step is a second from now.
        _lastTick = static_cast<int>(GameTime::Time());
    }
}

void LogicSurveyQuestion::DoScript(unsigned time) {
    Script::DoScript(time);
    const int now = static_cast<int>(GameTime::Time());
    // State 6 switches the tick on by setting _countdownStart, and state 14 switches it off.
    // _lastTick starts at 0, so the first check after state 6 normally steps straight away, which
    // also gives the countdown text its first content.
    if (_countdownActive && _countdownStart != 0 && now - _lastTick >= 1000) {
        CountdownStep();
        // The 100 ms delay is shorter than a tick, so state 14 has stopped the countdown before
        // another step could ask for it again.
        if (_secondsLeft <= 0)
            ChangeState(14, 100);
        _lastTick = now;
    }
}

void LogicSurveyQuestion::EndAsap() {
    ChangeState(14);
}

// Button 502 takes the same way out as a countdown that reached 0, including the short delay.
void LogicSurveyQuestion::ButtonClicked(int id, int value) {
    LogicSubScript::ButtonClicked(id, value);
    if (id == 502)
        ChangeState(14, 100);
}

// The submit and pass buttons become usable when their own animation reaches cue point 1, not when
// they are first shown. The same point in the survey time animation starts the back behind it.
void LogicSurveyQuestion::CuePoint(CastMember* member, int code, int number) {
    if (code != 13 || !member)
        return;
    CastMemberButton* submit = _owner->GetSubmitButton();
    CastMemberButton* pass = _owner->GetPassButton();
    if (number == 1 && submit && member == static_cast<CastMember*>(submit))
        submit->SetEnabled(true);
    else if (number == 1 && pass && member == static_cast<CastMember*>(pass))
        pass->SetEnabled(true);
    else if (number == 1 && member == _surveyTime && _surveyBack)
        _surveyBack->StartAnimation(0, false);
}

void LogicSurveyQuestion::Cue(CastMember* member, int code, int /*value*/) {
    AnswerInputField* input = _owner->GetAnswerInput();
    if (code != 6 || !input || member != static_cast<CastMember*>(input))
        return;
    // The text exists twice, in the field and as the owner's typed answer, so both are emptied.
    // Full alpha makes the field visible for the next answer.
    input->Clear();
    _owner->ClearTypedAnswer();
    input->SetAlpha(255);
}

void LogicSurveyQuestion::Cue(CastMember* /*member*/, int /*code*/, const std::wstring& /*text*/) {}

// Voice-overs started with this script as listener come back here; the number given to
// Sound::Play, such as 3, 11 or 15, is the state to enter.
void LogicSurveyQuestion::ChangeStateSound(int state, int delay) {
    ChangeState(state, delay);
}

void LogicSurveyQuestion::DoState(int state) {
    auto log = [&](const wchar_t* name) { DebugVar(0, L"LogicSurveyQuestion::DoState( %d ) - %s", state, name); };
    ZarnLogic* o = _owner;
    CueListener* me = static_cast<CueListener*>(this);
    const int now = static_cast<int>(GameTime::Time());
    // Read anew on each call. State 4 sets the current question only after this point, so the word
    // count of a new question is first used in state 5.
    QuestionRecord* question = o->GetCurrentQuestion();
    // Words are counted from 1, so the highest usable number is one below the slot count. Without
    // a question the count is 0 and the word loops end at once.
    const int words = question ? std::min(question->GetWordCount(), ZarnLogic::WORD_SLOTS - 1) : 0;

    switch (state) {
    case 0:
        log(L"INIT_STATE");
        Channel::StopAll();
        ChangeState(1, 250);
        break;

    case 1:
        log(L"INIT2_STATE");
        // State 1 runs twice when the question arrives late, and the channel check keeps the music
        // from starting a second time.
        if (_musicChannel == -1)
            _musicChannel =
                Sound::Play(Framework::RandInt(0, 1) == 1 ? L"AU_THINK20" : L"AU_THINK25", 999, nullptr, -1, 1);
        // _firstPass stays true on this way out, so state 3 returns here for the introduction once
        // a question is there.
        if (!o->_surveyQuestion) {
            ChangeState(3);
            break;
        }
        _firstPass = false;
        if (GameScreen* screen = GameScreenOf(o->_app))
            if (screen->AreScoreListsShown())
                screen->AnimateScoreLists(false);
        if (_countdownActive)
            ChangeState(2);
        else
            Sound::Play(L"VO_WAITINGTOJOINGAME1", 0, me, 2, 1);
        break;

    case 2: {
        log(L"SHOW_SURVEY_TIME_STATE");
        Sound::Play(L"AU_RUSH_POT_SUMMARY_TOTAL1", nullptr, -1, 1);
        // With a 5 or 6 kept one time in five, each of them comes up about 1 time in 27, and each
        // of the other five numbers 5 times in 27.
        int n = Framework::RandInt(1, 7);
        // 5 and 6 are rarer than the others.
        while ((n == 5 || n == 6) && Framework::RandInt(1, 100) > 20)
            n = Framework::RandInt(1, 7);
        wchar_t id[32];
        swprintf(id, 32, L"VO_SURVEY_TIME%d", n);
        DebugVar(0, L"   We're playing %s, which will cue us to INIT_QUESTION_STATE", id);
        Sound::Play(id, 0, me, 3, 1);
        _surveyTime->StartAnimation(0, false);
        break;
    }

    case 3:
        log(L"WAIT_FOR_QUESTION_STATE");
        // Only the first pass asks the owner for a question. Passes 1 to 19 without one try again
        // a second later; the 20th goes to state 14.
        if (!o->_surveyQuestion) {
            if (_waitCount == 0)
                o->AdvanceToPendingQuestion();
            ++_waitCount;
            if (_waitCount >= 20) {
                DebugVar(0, L"   ... we've waited 20 seconds and don't have a survey question, end the survey.");
                ChangeState(14);
            } else {
                ChangeState(3, 1000);
            }
        } else if (_firstPass) {
            _firstPass = false;
            ChangeState(1, 100);
        } else {
            ChangeState(4, 100);
        }
        break;

    case 4:
        log(L"INIT_QUESTION_STATE");
        o->_currentQuestion = o->_surveyQuestion;
        o->ShowQuestionWords();
        _counter = 0;
        // Set before any word is placed, so a survey that ends halfway through the layout still
        // has its words removed by state 11.
        _questionShown = true;
        ChangeState(5, 100);
        break;

    case 5:
        if (_counter == 0)
            log(L"SHOW_QUESTION_STATE");
        // Each pass places one word and schedules the next. With 5 words, passes 1 to 5 place them
        // and the 6th moves on.
        ++_counter;
        if (_counter <= words) {
            o->PlaceQuestionWords(_counter);
            ChangeState(5, o->GetQuestionWordRate());
        } else {
            _counter = 0;
            // After the first question the field and the countdown are already on the board, so
            // later questions go straight to state 9.
            ChangeState(_inputShown ? 9 : (_countdownActive ? 6 : 7));
        }
        break;

    case 6:
        log(L"START_COUNTDOWN_TIMER_STATE");
        _countdownStart = now;
        if (!_countdownText) {
            _countdownText = new CastMemberTextImage(L"cfg/animations/surveycountdowntext.cfg", nullptr, me, nullptr);
            _countdownText->SetName(L"SurveyCountdown");
        }
        _countdownText->StartAnimation(0, false);
        ChangeState(7, 500);
        break;

    case 7:
        log(L"SHOW_INPUT_BOX_STATE");
        o->ShowAnswerInput(0);
        ChangeState(8, 200);
        break;

    case 8:
        log(L"SHOW_SUBMIT_BUTTON_STATE");
        if (CastMemberButton* submit = o->GetSubmitButton())
            submit->ChangeState(21);
        _inputShown = true;
        ChangeState(9);
        break;

    case 9: {
        log(L"ANSWERING_QUESTION_STATE");
        const std::wstring author = o->_surveyQuestion ? o->_surveyQuestion->GetAuthor() : std::wstring();
        if (!author.empty()) {
            _surveyAuthor->StartAnimation(0, false);
            _surveyAuthor->SetText(L"Submitted by: " + author, false);
        } else {
            // The author of the previous question may still be on display, so a question without
            // one has to hide the member.
            _surveyAuthor->ChangeState(100);
        }
        o->EnableAnswerInput();
        ZarnMP::SetChatAllowed(true);
        break;
    }

    case 10: {
        log(L"PROCESS_ANSWER_STATE");
        AnswerInputField* input = o->GetAnswerInput();
        const std::wstring text = input ? input->GetText() : std::wstring();
        ZarnMatcher* matcher = o->_app ? o->_app->_matcher : nullptr;
        // An empty field sends nothing, yet the question still counts as answered and the thanks
        // lead on to state 11.
        if (!text.empty() && matcher)
            matcher->SendSurveyAnswer(text);
        Sound::PlayOneOf(L"VO_SURVEY_THANKS", 0, me, 11, 1, false);
        _answered = true;
        if (input)
            input->Clear();
        break;
    }

    case 11:
        DebugVar(0, L"LogicSurveyQuestion::DoState( %d ) - REMOVE_QUESTION_STATE, _counter=%d, words=%d", state,
                     _counter, words);
        if (!_questionShown) {
            ChangeState(12, 300);
            break;
        }
        // Relies on _counter being 0 on entry: state 5 leaves it so after the layout, and state 15
        // resets it when the layout was cut short.
        ++_counter;
        if (_counter <= words) {
            if (CastMemberTextImage* word = o->GetWordMember(_counter))
                word->ChangeState(100);
            ChangeState(11, o->GetRemoveWordRate());
        } else if (IsEndRequested()) {
            // An end request skips state 12, so no further question is fetched.
            ChangeState(16);
        } else {
            o->AdvanceToPendingQuestion();
            ChangeState(12, 300);
        }
        break;

    case 12:
        log(L"REMOVE_QUESTION2_STATE");
        _counter = 0;
        _questionShown = false;
        if (_answered && _countdownActive && _secondsLeft > 8)
            Sound::PlayOneOf(L"VO_SURVEY_ANOTHER", nullptr, -1, 1, false);
        // Another question needs more than 8 seconds: with 9 left the field stays and state 3
        // follows, with 8 it is hidden and state 13 waits out the rest. Without a countdown the
        // questions simply go on.
        if ((_answered && _countdownActive && _secondsLeft <= 8) || !_answered) {
            if (_inputShown) {
                _inputShown = false;
                o->HideAnswerButtons();
            }
        }
        if (!_answered)
            ChangeState(16);
        else if (_countdownActive && _secondsLeft <= 8)
            ChangeState(13);
        else
            ChangeState(3);
        break;

    case 13:
        log(L"WAIT_FOR_TIMEOUT_STATE");
        // The tick counts the seconds; only without it does this state count them.
        if (_countdownStart == 0 || !_countdownActive)
            CountdownStep();
        if (_secondsLeft <= 0)
            ChangeState(14, 100);
        else
            ChangeState(13, 1000);
        break;

    case 14: {
        log(L"TIME_RAN_OUT_STATE");
        _countdownStart = 0;
        if (_inputShown)
            o->LockAnswerInput();
        // The listener is detached before the channels stop, so a voice-over cut off here cannot
        // send the script on to its own next state.
        Channel::DetachCueListener(me);
        Channel::StopAll();
        Sound::PlayOneOf(_countdownActive ? L"VO_GAMEBEGINAFTERSURVEY" : L"VO_OKAYYOUREIN", 0, me, 15, 1, false);
        break;
    }

    case 15:
        log(L"TIME_RAN_OUT_STATE");
        // This sends state 12 to the end state instead of back for another question, even if one
        // was answered earlier.
        _answered = false;
        // The field stays shown while the script waits for another question, so it goes
        // here whether or not a question is on the board.
        HideInput();
        if (!_questionShown) {
            _surveyBack->ChangeState(100);
            ChangeState(16);
            break;
        }
        _counter = 0;
        ChangeState(11, 100);
        break;

    case 16: {
        log(L"END_SUBSCRIPT_STATE");
        // Nothing of the survey stays over the next game's board.
        HideInput();
        _surveyBack->ChangeState(100);
        _surveyTime->ChangeState(100);
        _surveyAuthor->ChangeState(100);
        Drop(_countdownText);
        if (ZarnMPScript* script = MainScriptOf(o->_app))
            script->CloseDialogs();
        if (Channel::GetChannel(_musicChannel)->IsPlaying())
            Channel::GetChannel(_musicChannel)->FadeOut(500);
        // The position goes back before the owner changes state, so whatever that state lays out
        // uses the normal place.
        RestorePosition();
        o->_surveyActive = false;
        o->ChangeState(_returnState);
        ZarnMP::SetChatAllowed(false);
        break;
    }

    default:
        break;
    }
}
