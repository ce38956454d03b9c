/*
 * Plays one round as a state machine: the fly-in and round number, a banner for multiplied points
 * from round 3 on, the question word by word, then a loop of typing, testing and revealing or
 * striking until the board is full or three strikes have fallen. DoState() performs a step;
 * timers, ends of voice-overs, cue points of animations and the countdown choose the next. The
 * board, the typed answer and the flags for a full or nearly full board live in the owner.
 * InitAnims() can leave a member null, so states that would wait for its animation jump ahead
 * instead.
 */
#include "game/LogicRound.h"

#include "framework/app/Framework.h"
#include "framework/audio/Channel.h"
#include "framework/audio/Sound.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/StringUtils.h"
#include "game/AnswerInputField.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/CastMemberNameLabel.h"
#include "game/CastMemberRoundScore.h"
#include "game/QuestionRecord.h"
#include "game/ZarnLogic.h"
#include "screens/GameScreen.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <algorithm>
#include <new>

namespace {

// Board positions count from 1, so slot 0 of the owner's answer arrays is not used here. Answers
// in a QuestionRecord count from 0, which explains the + 1 and - 1 in the methods below.
constexpr int BOARD_SLOTS = ZarnLogic::ANSWER_SLOTS - 1;
// Words are also placed from 1 on; state 15 places no more than this many of a longer question.
constexpr int MAX_WORDS = ZarnLogic::WORD_SLOTS - 1;

// A key of the member's own animation file; a missing key reads as the framework's "NoDefault".
double DefineValue(const CastMemberImage* member, const wchar_t* key) {
    // A missing member, or one without an animation file, reads as 0, so callers can ask without
    // checking first, as state 4 does.
    const ConfigFile* config = member ? member->AnimConfig() : nullptr;
    return config ? config->Value(L"Defines", key, L"NoDefault").AsDouble() : 0.0;
}

int Define(const CastMemberImage* member, const wchar_t* key) {
    return static_cast<int>(DefineValue(member, key));
}

// The field is cleared before the member is deleted, so code that runs during the deletion finds
// null and not an object that is half gone.
template <typename T> void Drop(T*& member) {
    CastMember* m = member;
    member = nullptr;
    Cast::SafeDelete(m);
}

// Null on either side is no match, so a member that was not created cannot be taken for the sender
// of a cue.
bool Is(const CastMember* member, const CastMember* other) {
    return member && other && member == other;
}

} // namespace

LogicRound::LogicRound(ZarnLogic* owner, GameTime* time) : LogicSubScript(owner, time) {
    SetName(L"LogicRound");
}

LogicRound::~LogicRound() {
    Drop(_roundFlyIn);
    Drop(_roundNum);
    Drop(_scoresDoubled);
    Drop(_scoresDoubledSchw);
    Drop(_scoresTripled);
    Drop(_scoresTripledSchw);
    // The label's text and, below, the score's digits are deleted through their owners, so both
    // calls have to come before the Drop() that deletes the owner.
    if (_nameLabel)
        _nameLabel->DeleteText();
    Drop(_nameLabel);
    if (_roundScore)
        _roundScore->DeleteDigits();
    Drop(_roundScore);
    Drop(_strike);
}

void LogicRound::Start() {
    LogicSubScript::Start();
}

void LogicRound::InitAnims() {
    CueListener* cues = static_cast<CueListener*>(this);
    // new with nothrow gives null when memory runs out, so the states test these fields before
    // they use them.
    auto image = [&](const wchar_t* path, const wchar_t* name) -> CastMemberImage* {
        auto* m = new (std::nothrow) CastMemberImage(path, nullptr, cues, nullptr);
        if (m)
            m->SetName(name);
        return m;
    };
    _roundFlyIn = image(L"cfg/animations/roundflyin.cfg", L"RoundFlyIn");
    _roundNum = image(L"cfg/animations/roundnum.cfg", L"RoundNum");
    _scoresDoubled = image(L"cfg/animations/scoresdoubled.cfg", L"ScoresDoubled");
    _scoresDoubledSchw = image(L"cfg/animations/scoresdoubledschw.cfg", L"ScoresDoubledSchw");
    _scoresTripled = image(L"cfg/animations/scorestripled.cfg", L"ScoresTripled");
    _scoresTripledSchw = image(L"cfg/animations/scorestripledschw.cfg", L"ScoresTripledSchw");
    ZarnMPScript* mainScript = MainScriptOf(_owner ? _owner->_app : nullptr);
    // The label gets this object twice, as cue listener and as remove listener. Without an owner
    // its name is empty.
    _nameLabel = new (std::nothrow)
        CastMemberNameLabel(mainScript, _owner ? _owner->_localName : std::wstring(),
                            L"cfg/animations/playernameback.cfg", cues, static_cast<RemoveListener*>(this));
    if (_nameLabel)
        _nameLabel->Debug::SetName(L"PlayerNameLabel");
    _roundScore =
        new (std::nothrow) CastMemberRoundScore(mainScript, L"cfg/animations/roundscore.cfg", cues, nullptr);
    if (_roundScore)
        _roundScore->Debug::SetName(L"RoundScore");
    _strike = image(L"cfg/animations/strike.cfg", L"CastMemberRoundScore -- Strike");
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool LogicRound::OperatorCommandsOn() {
    return ZarnMP::OperatorCommandsEnabled();
}

// State -1 gives the sound no target: its end arrives as Cue() with code 11, which moves on to the
// number after the current state. A state that calls this has to be in the list there, or the
// round stops at it.
void LogicRound::SayThenCue(const std::wstring& id) {
    Sound::PlayOneOf(id, 0, static_cast<CueListener*>(this), -1, 1, false);
}

// Names the following state outright. The end of the sound comes in through ChangeStateSound(), so
// the list in Cue() plays no part.
void LogicRound::SayThen(const std::wstring& id, int state) {
    Sound::PlayOneOf(id, 0, static_cast<CueListener*>(this), state, 1, false);
}

int LogicRound::AnswerCount() const {
    // Limited to the board, so 1 to AnswerCount() are valid positions in the owner's answer
    // arrays. Without an owner it is 0.
    return std::clamp(_owner ? _owner->GetAnswerCount() : 0, 0, BOARD_SLOTS);
}

bool LogicRound::TeamGame() const {
    ZarnMPScript* script = MainScriptOf(_owner ? _owner->_app : nullptr);
    return script && script->IsTeamMode();
}

bool LogicRound::RoundScoreShown() const {
    // The mark is 0 from state 2 on and 2 once state 26 has brought the score on. It stays 2 when
    // the score leaves and is cleared by the next round's state 2.
    return _roundScore && _roundScore->_textMark == 2;
}

void LogicRound::SendIncorrect(const std::wstring& answer) {
    // The text tells three cases apart: what was typed is a wrong answer, a single blank is a pass
    // and an empty string is time run out. Without a question, app or matcher nothing is sent, and
    // the round goes on.
    QuestionRecord* q = _owner->GetCurrentQuestion();
    if (q && _owner->_app && _owner->_app->_matcher)
        _owner->_app->_matcher->SendIncorrectAnswer(q->GetId(), answer);
}

void LogicRound::RestartCountdown() {
    // The animation has to be started along with the clock, because its cue point 1 is what makes
    // CuePoint() call StartCountdown(). Each call gives the full answer time again, after a right
    // answer as well as after a strike.
    if (CastMemberCountdownTimer* countdown = _owner->GetCountdown()) {
        countdown->Start(_owner->GetAnswerTime());
        countdown->StartAnimation(0, false);
    }
}

// True means that the text is wider than its TEXT_WIDTH, so it does not fit yet. This just
// measures; ShowAnswerOnBoard() does the narrowing. A missing text gives false, and nothing is
// done about it.
bool LogicRound::FitAnswerText(CastMemberTextImage* text) {
    if (!text)
        return false;
    return text->GetTextW() > DefineValue(text, L"TEXT_WIDTH");
}

// Puts one answer with its points into its box and marks it as revealed. All checks come first, so
// when it returns false the board has not been changed. It works on the owner passed in and uses
// no field of the round.
bool LogicRound::ShowAnswerOnBoard(ZarnLogic* owner, int position, bool setTextAgain) {
    QuestionRecord* q = owner ? owner->GetCurrentQuestion() : nullptr;
    if (!q || position < 1 || position > BOARD_SLOTS || position > q->GetAnswerCount()) {
        Debug::DebugVar(-1, L"LogicRound::ShowAnswerOnBoard() - no answer %d to show", position);
        return false;
    }
    CastMemberImage* box = owner->_topAnswerBoxes[position];
    CastMemberTextImage* text = owner->_topAnswerTexts[position];
    CastMemberTextImage* points = owner->_topAnswerPoints[position];
    if (!box || !text || !points)
        return false;
    const std::wstring answer = q->AnswerText(position - 1);

    box->ChangeState(Define(box, L"REVEAL_STATE"));
    text->StartAnimation(0, false);
    // The text images serve every round: a long answer's fitting must not carry over.
    if (Font* normal = text->AnimConfig() ? text->AnimConfig()->RegisteredFont(L"Init") : nullptr)
        text->SetFont(normal);
    text->SetSpacing(0, true);
    text->SetText(answer, false);
    // 2 means revealed: TestAnswer() looks for it to recognise a repeated answer, and
    // RevealAnswer() counts it.
    text->_textMark = 2;
    int extraY = 0;
    // Narrower spacing first, then the small font (set a little lower), then tighter still.
    if (FitAnswerText(text)) {
        text->SetSpacing(-1, true);
        // On request the text is set anew so that it is laid out with the new spacing before it is
        // measured again.
        if (setTextAgain)
            text->SetText(answer, false);
        if (FitAnswerText(text)) {
            if (Font* small = ConfigFile::GetRegisteredFont(L"ANSWERS_SMALL"))
                text->SetFont(small);
            extraY = 4;
            if (FitAnswerText(text)) {
                // The width is measured after each step, and the narrowing ends with the first one
                // that fits. Spacing -2 in the small font is the last resort; a text that is still
                // too wide is shown like that.
                text->SetSpacing(-1, true);
                if (FitAnswerText(text))
                    text->SetSpacing(-2, true);
            }
        }
    }
    // The offsets are relative to the box, so the text lands in it wherever the box's own
    // animation has left it.
    text->Move(box->GetX() + Define(text, L"POS_OFFSETX"),
               box->GetY() + Define(text, L"POS_OFFSETY") + extraY, true);

    points->StartAnimation(0, false);
    // Position 1 on the board is answer 0 of the question.
    points->SetTextNumber(q->GetAnswerPoints(position - 1), false);
    points->Move(box->GetX() + Define(points, L"POS_OFFSETX"), box->GetY() + Define(points, L"POS_OFFSETY"),
                 true);
    return true;
}

void LogicRound::RevealAnswer(int position) {
    if (!ShowAnswerOnBoard(_owner, position, true))
        return;
    // The marks are counted afresh each time, so no separate tally can get out of step with the
    // board. With five answers, four marks set _oneLeft and five set _allRevealed; states 25, 28
    // and 29 choose by these flags. If the reveal failed, the return above leaves them as they
    // were.
    const int n = AnswerCount();
    int revealed = 0;
    for (int i = 1; i <= n; ++i)
        if (_owner->_topAnswerTexts[i] && _owner->_topAnswerTexts[i]->_textMark == 2)
            ++revealed;
    _owner->_allRevealed = revealed == n;
    _owner->_oneLeft = revealed == n - 1;
    Sound::Play(L"AU_ANSWER_REVEAL_DING", nullptr, -1, 1);
}

// Where the score may not have come on yet, callers pass RoundScoreShown() as the first flag, so
// that a score that is not there gets no leaving animation. The input and its buttons are cleared
// whatever the flags say.
void LogicRound::ClearAnswerDisplays(bool hideRoundScore, bool hideNameLabel) {
    _owner->HideAnswerButtons();
    if (hideRoundScore && _roundScore)
        _roundScore->ChangeState(CastMemberRoundScore::LEAVE_STATE);
    if (hideNameLabel && _nameLabel)
        _nameLabel->ChangeState(100);
    _owner->ResetAnswerInput();
}

// The input is locked first, so that no answer can follow the pass. The two flags are read in
// state 34: a pass skips the wrong-answer voice and goes straight to the strike count.
void LogicRound::PassAnswer() {
    _owner->LockAnswerInput();
    _owner->ClearAnswerText();
    _ranOutOfTime = false;
    _passed = true;
    // A pass is one blank: the server tells it from an empty answer (time out).
    SendIncorrect(L" ");
    ChangeState(STRIKE);
}

void LogicRound::EndAsap() {
    // Only a practice round can be cut short, and only while it waits for an answer or has reached
    // its end. In the other states a timer, voice or animation may still be about to change the
    // state.
    if (!_owner->IsPracticeMode())
        return;
    const int state = GetState();
    if (state != ANSWERING && state != END) {
        // Not at a point where the round can stop: asked again on the next frame.
        _endHandled = false;
        return;
    }
    // Detached before StopAll(); otherwise the end of a stopped voice could come back as a cue and
    // lead the round away from ANNOUNCE_JOIN.
    Channel::DetachCueListener(static_cast<CueListener*>(this));
    Channel::StopAll();
    if (CastMemberCountdownTimer* countdown = _owner->GetCountdown())
        countdown->ChangeState(CastMemberCountdownTimer::LEAVE_STATE);
    ClearAnswerDisplays(RoundScoreShown(), true);
    ChangeState(ANNOUNCE_JOIN, 750);
}

// ---------------------------------------------------------------------------------------------
// Cues

void LogicRound::CuePoint(CastMember* member, int code, int number) {
    // Code 13 is a cue point, and number tells which one of the animation it is. States 2, 3, 7,
    // 8, 10, 26 and 27 set no timer and depend on these numbers, so an animation file that loses
    // its cue point stops the round there.
    if (code != 13 || !member)
        return;
    if (Is(member, _owner->GetCountdown())) {
        if (number == 1)
            _owner->GetCountdown()->StartCountdown();
    } else if (Is(member, _roundFlyIn)) {
        if (number == 1)
            ChangeState(3);
    } else if (Is(member, _roundNum)) {
        if (number == 1)
            ChangeState(4);
    } else if (Is(member, _owner->GetSubmitButton()) || Is(member, _owner->GetPassButton())) {
        // A button can be pressed once its entrance has reached this point, not as soon as state
        // 18 or 19 starts it. Is() has shown that member is one of the two buttons, so the cast
        // holds.
        if (number == 1)
            static_cast<CastMemberButton*>(member)->SetEnabled(true);
    } else if (Is(member, _roundScore)) {
        // Cue point 1 belongs to the entrance begun in state 26, cue point 2 to the adding of
        // points in state 27.
        if (number == 1)
            ChangeState(27);
        else if (number == 2)
            ChangeState(28);
    } else if (Is(member, _scoresDoubled) || Is(member, _scoresTripled)) {
        // Cue point 1 brings on the second banner image; cue point 2 comes from the leaving
        // animation that state 9 starts, and leads to the survey voice.
        if (number == 1)
            ChangeState(8);
        else if (number == 2)
            ChangeState(11);
    } else if (Is(member, _scoresDoubledSchw) || Is(member, _scoresTripledSchw)) {
        if (number == 1)
            ChangeState(9);
    }
}

void LogicRound::Cue(CastMember* member, int code, int /*value*/) {
    // The countdown sends code 0 when the time has run out. Code 6 from the input field empties
    // the field and the owner's copy of the typed answer together, so the two do not differ, and
    // makes the field fully opaque again.
    if (code == 0 && Is(member, _owner->GetCountdown())) {
        ChangeState(TIME_OUT);
    } else if (code == 6 && Is(member, _owner->GetAnswerInput())) {
        AnswerInputField* field = _owner->GetAnswerInput();
        field->Clear();
        _owner->ClearTypedAnswer();
        field->SetAlpha(255);
    }
}

void LogicRound::Cue(CastMember* /*member*/, int code, const std::wstring& /*text*/) {
    if (code != 11)
        return;
    // A voice-over started with state -1 has ended: on to the state after it.
    switch (GetState()) {
    // These are the states that call SayThenCue(). A sound that ends in any other state is logged
    // and otherwise ignored, so a late voice cannot push the round on.
    case 6:
    case 11:
    case 12:
    case 13:
    case 22:
    case 28:
    case 29:
    case 34:
    case 35:
    case 36:
        ChangeState(GetState() + 1);
        break;
    default:
        DebugVar(0, L"LogicRound::Cue() - sound ended in state %d, nothing follows", GetState());
        break;
    }
}

// Receives the state that SayThen() gave to its sound.
void LogicRound::ChangeStateSound(int state, int delay) {
    ChangeState(state, delay);
}

// ---------------------------------------------------------------------------------------------
// The answer test

void LogicRound::TestAnswer() {
    // Sorts out repeated answers and nothing more. Whether the answer is right is kept in
    // _matchedAnswer and acted on in state 24, so right and wrong answers take the same path until
    // then. State 27 reads it again for the points, so it must not change in between.
    Channel::StopChannel(_owner->_clockVoiceChannel);
    QuestionRecord* q = _owner->GetCurrentQuestion();
    const int n = AnswerCount();
    _matchedAnswer = q ? q->BestMatch(_owner->GetTypedAnswer()) : -1;
    // A match beyond the board has no slot to be shown in, so it is treated as no match, which is
    // -1.
    if (_matchedAnswer >= n)
        _matchedAnswer = -1;
    CastMemberCountdownTimer* countdown = _owner->GetCountdown();

    CastMemberTextImage* text = _matchedAnswer >= 0 ? _owner->_topAnswerTexts[_matchedAnswer + 1] : nullptr;
    if (text && text->_textMark == 2) {
        DebugVar(0, L"   Correct answer, but we already have it.");
        Sound::Play(L"AU_GOT_THAT_ANSWER", nullptr, -1, 1);
        _owner->ClearAnswerText();
        // With a second or more left the clock is not stopped: the repeat costs no strike, but the
        // time runs on while the player types again.
        if (countdown && countdown->GetSecondsLeft() >= 1) {
            Sound::PlayOneOf(L"VO_GOT_THAT_ANSWER", nullptr, -1, 1, false);
            _owner->EnableAnswerInput();
            SetState(ANSWERING);
            ChangeState(ANSWERING);
        } else {
            // In the last second a repeat counts as running out of time. The clock stops first,
            // so its own time-out cannot send the empty answer a second time.
            if (countdown)
                countdown->ChangeState(CastMemberCountdownTimer::LEAVE_STATE);
            SendIncorrect(L"");
            _ranOutOfTime = true;
            _passed = false;
            ChangeState(STRIKE);
        }
        return;
    }
    // Stopped before the pause of 500, so the clock cannot run out while the answer is on its way
    // to being judged.
    if (countdown)
        countdown->ChangeState(CastMemberCountdownTimer::LEAVE_STATE);
    Sound::Play(L"AU_SUBMIT_ANSWER", nullptr, -1, 1);
    ChangeState(22, 500);
}

void LogicRound::JudgeAnswer() {
    QuestionRecord* q = _owner->GetCurrentQuestion();
    ZarnMatcher* matcher = _owner->_app ? _owner->_app->_matcher : nullptr;
    if (_matchedAnswer != -1 && q) {
        DebugVar(0, L"   Right answer, do a reveal");
        // Revealed first, so that _allRevealed and _oneLeft are up to date when states 25 to 29
        // read them.
        RevealAnswer(_matchedAnswer + 1);
        const std::wstring answerId = q->GetAnswerId(_matchedAnswer);
        // Telling the server depends on a matcher; the marking below happens without one too.
        if (matcher)
            matcher->SendCorrectAnswer(q->GetId(), answerId);
        // Marked at once, as the server's "ra" would.
        _owner->ReceiveRightAnswer(_owner->_localName, q->GetId(), answerId);
        ChangeState(25, Framework::RandInt(400, 700));
    } else {
        DebugVar(0, L"   Wrong answer, do a strike");
        // Has to be sent before the typed answer is cleared below. Afterwards the text would be
        // empty, and that stands for time run out.
        SendIncorrect(_owner->GetTypedAnswer());
        _ranOutOfTime = false;
        _passed = false;
        _owner->ClearTypedAnswer();
        _owner->LockAnswerInput();
        ChangeState(STRIKE);
    }
    if (AnswerInputField* field = _owner->GetAnswerInput())
        field->Clear();
    _owner->ClearTypedAnswer();
}

// ---------------------------------------------------------------------------------------------
// The states

void LogicRound::DoState(int state) {
    // Indexed by the state number, so a new state needs its label at the same place in the list.
    // The range check below keeps the index inside the array.
    static const wchar_t* const LABELS[] = {
        L"Start [immed (r1) or VO]",
        L"Round flyin, part I [timed]",
        L"Round flyin, part II [anim]",
        L"Round flyin, part III [anim]",
        L"Round fadeout, part I [timed]",
        L"Round fadeout, part II [immed]",
        L"Multiplied, part I [VO]",
        L"Multiplied, part II [anim]",
        L"Multiplied, part III [anim]",
        L"Multiplied, part IV [timed]",
        L"Multiplied, part V [anim]",
        L"'We surveyed...' [VO]",
        L"'Top answers on the board' [VO]",
        L"Introduce question [VO]",
        L"Set up question [timed]",
        L"Show question [immed]",
        L"Start countdown [timed]",
        L"Show input box [timed]",
        L"Show submit button [timed]",
        L"Show no answer button [timed]",
        L"Answering question [submit or no answer]",
        L"Test answer, part I [immed]",
        L"Test answer, part II [VO]",
        L"Test answer, part III [timed]",
        L"Test answer, part IV [immmed or timed]",
        L"Display correct answer [timed]",
        L"Add points, part I [anim or immed]",
        L"Add points, part II [anim]",
        L"Get another answer, part I [VO]",
        L"Get another answer, part II [immed or VO]",
        L"Restart time [immed]",
        L"Timer ran out [immed]",
        L"Strike, part I [timed]",
        L"Strike, part II [timed]",
        L"Strike, part III [immed or VO]",
        L"Strike, part IV [VO]",
        L"Strike, part V [timed or VO]",
        L"Strike, part VI [immed]",
        L"End of round [timed]",
        L"End",
        L"Announce join",
        L"Announce join 2",
    };
    if (state < 0 || state > ANNOUNCE_JOIN_2 || !_owner)
        return;
    // State 15 runs once per word; just its first run, with the counter at 0, is logged.
    if (state != 15 || _counter == 0)
        DebugVar(0, L"LogicRound::DoState( %d ) - %s", state, LABELS[state]);

    ZarnMP* app = _owner->_app;
    GameScreen* screen = GameScreenOf(app);
    QuestionRecord* q = _owner->GetCurrentQuestion();
    CastMemberCountdownTimer* countdown = _owner->GetCountdown();
    const bool practice = _owner->IsPracticeMode();
    const int round = _owner->_round;
    const int n = AnswerCount();
    // The states past the introduction need the round's question.
    if (state >= 11 && state <= 37 && (!q || n < 1)) {
        DebugVar(-1, L"   No question with answers for round %d, ending the round", round);
        ClearAnswerDisplays(RoundScoreShown(), true);
        ChangeState(END_OF_ROUND);
        return;
    }

    switch (state) {
    case 0:
        // q and n above were read before this call, so this state uses neither. Later states get
        // them anew with each DoState().
        _owner->AdvanceQuestionSlot();
        // A full board in the last round must not carry over into this one.
        _owner->_allRevealed = false;
        _owner->_oneLeft = false;
        if (screen) {
            if (screen->AreScoreListsShown())
                screen->AnimateScoreLists(false);
            screen->PlayersChanged();
            if (TeamGame())
                screen->SetHeaderScores(_owner->_teamScores[0], _owner->_teamScores[1]);
            else
                screen->SetHeaderScores(-1, -1);
        }
        // Practice starts without a voice and so moves on by itself. The other branches go on to
        // state 1 when their voice ends.
        if (practice)
            ChangeState(1);
        else if (round > 1)
            SayThen(L"VO_NEXT_ROUND", 1);
        else
            SayThen(TeamGame() ? L"VO_REDVSBLUE_INTRO" : L"VO_SOLO_INTRO", 1);
        break;

    case 1:
        Sound::Play(L"AU_APPLAUSE2", nullptr, -1, 1);
        ChangeState(2, practice ? 2000 : 1000);
        break;

    case 2:
        // Strikes and the score's mark belong to one round. Clearing the mark lets state 26 bring
        // the score on again with the first right answer.
        _strikes = 0;
        if (_roundScore)
            _roundScore->_textMark = 0;
        // Cue point 1 of the animation leads to state 3. Without the member no cue would come, so
        // the state moves on itself; the states below follow the same pattern.
        if (_roundFlyIn)
            _roundFlyIn->StartAnimation(0, false);
        else
            ChangeState(3);
        break;

    case 3:
        if (_roundNum) {
            _roundNum->StartAnimation(0, false);
            // The frame is the round number as it stands: round 3 shows frame 3.
            _roundNum->SetFrame(round, 0);
        } else {
            ChangeState(4);
        }
        break;

    case 4:
        // The pause is read from the number's own animation file. A negative value is raised to 0,
        // and without the member Define() gives 0.
        ChangeState(5, std::max(0, Define(_roundNum, L"PAUSE_BEFORE_OVER")));
        break;

    case 5:
        // Rounds 1 and 2 have no multiplier and skip states 6 to 10. For them state 11 sends the
        // round number away, which state 6 does for the others.
        ChangeState(round < 3 ? 11 : 6);
        break;

    case 6:
        if (_roundNum)
            _roundNum->ChangeState(100);
        if (_roundFlyIn)
            _roundFlyIn->ChangeState(100);
        if (round == 3) {
            DebugVar(0, L"   Announcing round 3");
            SayThenCue(L"VO_ROUND3_INTRO");
        } else if (round == 4 && !practice) {
            DebugVar(0, L"   Announcing round 4");
            if (TeamGame()) {
                // The teams are compared by average. On a tie no voice plays, so no cue would
                // follow, and the state has to change directly.
                const int red = _owner->GetTeamAverage(0);
                const int blue = _owner->GetTeamAverage(1);
                if (red > blue) {
                    DebugVar(0, L"   Team play, red's leading");
                    SayThenCue(L"VO_RED_LEADING");
                } else if (blue > red) {
                    DebugVar(0, L"   Team play, blue's leading");
                    SayThenCue(L"VO_BLUE_LEADING");
                } else {
                    DebugVar(0, L"   Team play, teams are tied (no VO)");
                    ChangeState(7);
                }
            } else if (_owner->IsLocalPlayerLeading()) {
                DebugVar(0, L"   Solo, player is ahead");
                SayThenCue(L"VO_ROUND4_AHEAD");
            } else {
                DebugVar(0, L"   Solo, player is behind");
                SayThenCue(L"VO_ROUND4_BEHIND");
            }
        } else {
            ChangeState(7);
        }
        break;

    case 7: {
        CastMemberImage* banner = round == 3 ? _scoresDoubled : _scoresTripled;
        // This voice has no listener; the banner's cue points lead on, 1 to state 8 and later 2 to
        // state 11.
        Sound::Play(round == 3 ? L"VO_ROUND3_DOUBLE_POINTS" : L"VO_ROUND4_TRIPLE_POINTS", nullptr, -1, 1);
        if (banner)
            banner->StartAnimation(0, false);
        else
            ChangeState(11);
        break;
    }

    case 8: {
        CastMemberImage* shadow = round == 3 ? _scoresDoubledSchw : _scoresTripledSchw;
        if (shadow)
            shadow->StartAnimation(0, false);
        else
            ChangeState(9);
        break;
    }

    case 9:
        // Sends the banner away. State 10 then sets no timer, since the next step comes from the
        // banner itself.
        if (CastMemberImage* banner = round == 3 ? _scoresDoubled : _scoresTripled)
            banner->ChangeState(100);
        ChangeState(10);
        break;

    case 10:
        // The banner's leaving animation sends cue point 2.
        if (ZarnMPScript* script = MainScriptOf(app))
            script->_burstPending = true;
        break;

    case 11:
        if (round < 3) {
            if (_roundNum)
                _roundNum->ChangeState(100);
            if (_roundFlyIn)
                _roundFlyIn->ChangeState(100);
        }
        // Groups 2 and 3 have their own voice; any other value takes the general one.
        SayThenCue(q->_surveyGroup == 2   ? L"VO_SURVEY_MEN"
                   : q->_surveyGroup == 3 ? L"VO_SURVEY_WOMEN"
                                          : L"VO_SURVEY_PEOPLE");
        break;

    case 12:
        for (int i = 1; i <= n; ++i)
            if (_owner->_topAnswerBoxes[i])
                _owner->_topAnswerBoxes[i]->StartAnimation(0, false);
        SayThenCue(n == 4   ? L"VO_SURVEY_TOP4_ANSWERS"
                   : n == 5 ? L"VO_SURVEY_TOP5_ANSWERS"
                   : n == 6 ? L"VO_SURVEY_TOP6_ANSWERS"
                   : n == 7 ? L"VO_SURVEY_TOP7_ANSWERS"
                            : L"VO_SURVEY_TOP3_ANSWERS");
        break;

    case 13: {
        for (int i = 1; i <= n; ++i)
            if (CastMemberImage* box = _owner->_topAnswerBoxes[i])
                box->ChangeState(Define(box, L"MOVE_DOWN_STATE"));
        if (_owner->_topAnswerOutline)
            _owner->_topAnswerOutline->StartAnimation(0, false);
        // Places 2 and 3 have no position keys: with fewer than three answers they stay empty.
        for (int p = std::max(n + 1, 4); p <= BOARD_SLOTS + 1; ++p) {
            CastMemberImage* blank = _owner->_topAnswerBlanks[p];
            if (!blank)
                continue;
            // A blank fills a place on the board that has no answer. The keys carry the place
            // number: with five answers the first blank is at place 6 and reads POS6X and POS6Y.
            blank->StartAnimation(0, false);
            const std::wstring x = L"POS" + std::to_wstring(p) + L"X";
            const std::wstring y = L"POS" + std::to_wstring(p) + L"Y";
            blank->Move(Define(blank, x.c_str()), Define(blank, y.c_str()), true);
        }
        if (_nameLabel) {
            _nameLabel->StartAnimation(0, false);
            _nameLabel->SetTeamColor();
        }
        SayThenCue(L"VO_QUESTION_INTRO");
        break;
    }

    case 14:
        _owner->ShowQuestionWords();
        // State 15 raises the counter before it uses it, so the first word is number 1.
        _counter = 0;
        ChangeState(15, 100);
        break;

    case 15:
        ++_counter;
        // The state enters itself again for each word. With six words, runs 1 to 6 place one each,
        // and the seventh goes on to state 16. A negative word rate is raised to 0.
        if (_counter <= std::min(q->GetWordCount(), MAX_WORDS)) {
            _owner->PlaceQuestionWords(_counter);
            ChangeState(15, std::max(0, _owner->GetQuestionWordRate()));
        } else {
            _counter = 0;
            ChangeState(16);
        }
        break;

    case 16:
        // The countdown's animation starts 900 before ANSWERING is entered: 500 until the input
        // box, then 200 each for the two buttons.
        RestartCountdown();
        ChangeState(17, 500);
        break;

    case 17:
        _owner->ShowAnswerInput(1);
        ChangeState(18, 200);
        break;

    case 18:
        if (CastMemberButton* submit = _owner->GetSubmitButton())
            submit->ChangeState(1);
        ChangeState(19, 200);
        break;

    case 19:
        if (CastMemberButton* pass = _owner->GetPassButton())
            pass->ChangeState(1);
        ChangeState(ANSWERING);
        break;

    case ANSWERING:
        // Nothing is scheduled here: the round waits for a submitted answer, a pass or the
        // countdown's code 0.
        _owner->EnableAnswerInput();
        break;

    case TEST_ANSWER:
        TestAnswer();
        break;

    case 22:
        if (countdown)
            countdown->ChangeState(CastMemberCountdownTimer::LEAVE_STATE);
        // A draw below 25 gives the usual line, so the other one is heard rarely. State 28 and
        // state 34 mix their voices in the same way, with 10 as the limit.
        SayThenCue(Framework::RandInt(1, 25) < 25 ? L"VO_SURVEY_SAYS" : L"VO_MISC_OTHER");
        break;

    case 23:
        ChangeState(24, Framework::RandInt(500, 1200));
        break;

    case 24:
        JudgeAnswer();
        break;

    case 25:
        if (_owner->_allRevealed)
            Sound::Play(L"AU_APPLAUSE_WITH_MUSIC", nullptr, -1, 1);
        else
            Sound::PlayOneOf(L"AU_APPLAUSE", nullptr, -1, 1, false);
        ChangeState(26, 500);
        break;

    case 26:
        // The first right answer of the round brings the score on, and its cue point 1 leads to
        // state 27. For later answers it is already there, so no entrance is played and the state
        // moves on directly.
        if (RoundScoreShown() || !_roundScore) {
            ChangeState(27);
        } else {
            _roundScore->_textMark = 2;
            _roundScore->SetScore(0);
            _roundScore->StartAnimation(0, false);
            if (_nameLabel)
                _nameLabel->MoveOver(0);
        }
        break;

    case 27: {
        const int points = _matchedAnswer >= 0 ? q->GetAnswerPoints(_matchedAnswer) : 0;
        const int multiplier = _owner->_multiplier;
        // Practice points appear on the round score but do not count for the player. An answer
        // worth 32 with a multiplier of 2 adds 64.
        if (!practice)
            _owner->_playerScore += points * multiplier;
        // The score gets the points and the multiplier separately, and its cue point 2 leads to
        // state 28 when it is done.
        if (_roundScore)
            _roundScore->AddPoints(points, multiplier);
        else
            ChangeState(28);
        break;
    }

    case 28:
        if (_owner->_allRevealed)
            SayThenCue(L"VO_GOT_ALL");
        else
            SayThenCue(Framework::RandInt(1, 10) < 10 ? L"VO_RIGHT_ANSWER" : L"VO_MISC_POSITIVE");
        break;

    case 29:
        // A full board ends the round. Otherwise the voice leads to state 30, which starts the
        // clock again.
        if (_owner->_allRevealed) {
            DebugVar(0, L"   All answers have been guessed, ending the round");
            ClearAnswerDisplays(true, true);
            ChangeState(END_OF_ROUND);
        } else {
            _owner->ClearAnswerText();
            SayThenCue(_owner->_oneLeft ? L"VO_TRY_AGAIN_LAST_ANSWER" : L"VO_TRY_AGAIN");
        }
        break;

    case 30:
        RestartCountdown();
        _owner->EnableAnswerInput();
        ChangeState(ANSWERING);
        break;

    case TIME_OUT: {
        // Locked before the field is read, so the text cannot change under the test below.
        _owner->LockAnswerInput();
        AnswerInputField* field = _owner->GetAnswerInput();
        const std::wstring text = field ? field->GetText() : std::wstring();
        const bool command = text.compare(0, 2, L"..") == 0;
        // What stands in the field when time runs out still counts: "dog" is submitted like any
        // answer, while an empty field or one with blanks alone costs a strike.
        if (StringUtils::Trim(text).empty() || (command && OperatorCommandsOn())) {
            // An operator command at the buzzer is not run: the round must not stay locked.
            SendIncorrect(L"");
            _ranOutOfTime = true;
            _passed = false;
            ChangeState(STRIKE);
        } else {
            // Without operator commands ".." is an answer like any other.
            _owner->SubmitAnswer();
        }
        break;
    }

    case STRIKE:
        if (countdown)
            countdown->ChangeState(CastMemberCountdownTimer::LEAVE_STATE);
        if (_strike) {
            _strike->StartAnimation(0, false);
            // _strikes is used before it is raised: the first strike shows frame 0, the third
            // frame 2, and min() goes no higher.
            _strike->SetFrame(std::min(_strikes, 2), 0);
        }
        // From here on the count includes the current strike; states 34 to 36 rely on that when
        // they compare it with 3.
        ++_strikes;
        ChangeState(33, 500);
        break;

    case 33:
        Sound::PlayOneOf(L"AU_ANSWER_AWWW", nullptr, -1, 1, false);
        ChangeState(34, 1000);
        break;

    case 34:
        // Checked before the pass and the strike count, so running out of time gets its own voice
        // even on the third strike.
        if (_ranOutOfTime) {
            DebugVar(0, L"   Ran out of time.  VO will cue.");
            SayThenCue(L"VO_TIME_UP");
        } else {
            DebugVar(0, L"   Guessed a wrong answer...");
            if (!_passed && _strikes != 3) {
                DebugVar(0, L"   ... the VO will cue.");
                SayThenCue(Framework::RandInt(1, 10) < 10 ? L"VO_WRONG_ANSWER" : L"VO_MISC_NEGATIVE");
            } else {
                DebugVar(0, L"   ... and this is No Answer or 3 strikes.  Immediate cue.");
                ChangeState(35);
            }
        }
        break;

    case 35:
        _owner->ClearAnswerText();
        SayThenCue(_strikes <= 1 ? L"VO_STRIKE_ONE"
                                 : (_strikes == 2 ? L"VO_STRIKE_TWO" : L"VO_STRIKE_THREE"));
        break;

    case 36:
        // The third strike clears the displays and ends the round after 500. With fewer, the voice
        // leads through state 37 to 30, where the clock starts afresh; the answers already
        // revealed stay on the board.
        if (_strikes >= 3) {
            DebugVar(0, L"   3rd strike, the round is over.  Immed cue.");
            ClearAnswerDisplays(RoundScoreShown(), true);
            ChangeState(END, 500);
        } else {
            DebugVar(0, L"   Try again.  VO cue.");
            SayThenCue(L"VO_TRY_AGAIN_AFTER_STRIKE");
        }
        break;

    case 37:
        ChangeState(30);
        break;

    case END_OF_ROUND:
        _counter = 0;
        ChangeState(END, 500);
        break;

    case END:
        // The round is over: the owner's own state machine takes the next step.
        _owner->ChangeState();
        break;

    case ANNOUNCE_JOIN:
        SayThen(L"VO_WE_ARE_IN", ANNOUNCE_JOIN_2);
        break;

    case ANNOUNCE_JOIN_2:
        _owner->ChangeState();
        ChangeState(END, 500);
        break;

    default:
        break;
    }
}
