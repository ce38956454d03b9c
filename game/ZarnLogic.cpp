/*
 * Runs the local player's side of a live quiz game as a state machine, from the holding pen
 * through four question rounds, the rushpot and the survey question, then back to the start.
 * DoState requests the next state itself, polls by requesting its own state again after a delay,
 * or starts a sub-script and waits for a cue. ReceiveMode and InitMode place a player who joins a
 * running game at the matching state, live or in practice mode. DoScript runs the state machine
 * first and then the one owned sub-script, which StartSubScript replaces. The practice, summary
 * and "got" flags tie the states together, so each must be reset before the phase that tests it.
 */
#include "game/ZarnLogic.h"

#include "comm/Date.h"
#include "framework/app/Application.h"
#include "framework/audio/Channel.h"
#include "framework/audio/Sound.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/core/Clock.h"
#include "game/AnswerInputField.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/LogicRPWrapUp.h"
#include "game/LogicRound.h"
#include "game/LogicRushpot.h"
#include "game/LogicScoreSummary.h"
#include "game/LogicSubScript.h"
#include "game/LogicSurveyQuestion.h"
#include "game/QuestionRecord.h"
#include "screens/GameScreen.h"
#include "shell/Bot.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <climits>
#include <cwctype>

namespace {

// Used twice: as the default of the config lookup, and directly when there is no application or
// config to ask.
const wchar_t* const kSupportMailDefault = L"support@zarnival.example";

// Changes A to Z only; accented and other letters stay as they are, whatever the locale. The
// parameter is a copy, so the caller's string is untouched.
std::wstring LowerAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

const wchar_t* YesNo(bool on) {
    return on ? L"true" : L"false";
}

} // namespace

ZarnLogic::ZarnLogic(GameTime* time) : Script(time), _app(TheApp()) {
    SetName(L"ZarnLogic");
}

ZarnLogic::~ZarnLogic() {
    DebugVar(0, L"ZarnLogic::~ZarnLogic() - Cleaning up anims");
    // Only this logic's notices: other listeners keep theirs.
    Channel::DetachCueListener(static_cast<CueListener*>(this));
    // Comes after the detach, so no notice from a fading channel can reach this half-destroyed
    // object.
    Channel::FadeAll(50);
    delete _subScript;
    _subScript = nullptr;
    delete _retiredSubScript;
    _retiredSubScript = nullptr;
    DeleteAnims();
    // This pointer only borrows a record owned by the slots or by _surveyQuestion, so it is
    // cleared, not deleted.
    _currentQuestion = nullptr;
    for (QuestionRecord* q : _questionSlots)
        delete q;
    _questionSlots.clear();
    if (_answerInput) {
        Cast::SafeDelete(_answerInput);
        _answerInput = nullptr;
    }
    if (_practiceText) {
        Cast::SafeDelete(_practiceText);
        _practiceText = nullptr;
    }
    delete _wordConfig;
    _wordConfig = nullptr;
    // Both pointers may hold the same record. Dropping one of them here keeps the two deletes
    // below from freeing it twice.
    if (_pendingSurveyQuestion == _surveyQuestion)
        _pendingSurveyQuestion = nullptr;
    delete _surveyQuestion;
    _surveyQuestion = nullptr;
    delete _pendingSurveyQuestion;
    _pendingSurveyQuestion = nullptr;
    if (_app)
        _app->_listener.ClearCache();
}

// Reads leading blanks, one optional sign and then digits, and stops at the first other character:
// " -12x" gives -12, while an empty field or "abc" gives 0. Numbers out of range end at the
// nearest int limit instead of wrapping.
int ZarnLogic::FieldToInt(const std::wstring& field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == L' ' || field[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == L'+' || field[i] == L'-')) {
        negative = field[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < field.size() && field[i] >= L'0' && field[i] <= L'9'; ++i) {
        value = value * 10 + (field[i] - L'0');
        // The cap is one above INT_MAX so that "-2147483648" keeps its exact value after the sign
        // is applied; a positive number of that size is lowered to INT_MAX further down. Capping
        // after each digit also keeps value * 10 far from overflow, however long the field is.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

// ---------------------------------------------------------------------------------------------
// Life cycle and server modes

void ZarnLogic::Init() {
    // Puts the counters and scores back to a new game, reads the settings and then requests
    // START_STATE. The animations are set up before that request, so the first state finds them
    // ready.
    DebugVar(0, L"ZarnLogic::Init()");
    _round = 1;
    _multiplier = 1;
    _expectedTotal = 0;
    _playerScore = 0;
    _rushpotPoints = 0;
    _rushpotBonus = 0;
    _teamScores[0] = _teamScores[1] = 0;
    _rushpotRound = _surveyActive = false;
    // The layout is loaded once and survives a second Init.
    if (!_wordLayoutLoaded)
        InitQuestionWordLayout();
    // Kept in lower case because it is the key for roster calls, and GetPlayerRecordFlag compares
    // it character by character with the roster names.
    _localName = LowerAscii(_app ? _app->GetLoginName() : std::wstring());
    if (_app && _app->_config) {
        // _answerTime is a choice, not a duration: GetAnswerTime takes 1 as short, 3 as long and
        // anything else as medium. _joinTime is the last second at which InitMode still lets a
        // joining player play live. The fallbacks below repeat the defaults given here.
        _answerTime = _app->_config->Value(L"game", L"answertime", L"2").AsInt();
        _joinTime = _app->_config->Value(L"game", L"jointime", L"30").AsInt();
    } else {
        _answerTime = 2;
        _joinTime = 30;
    }
    DebugVar(0, L"   Calling InitAnims...");
    InitAnims();
    ChangeState(START_STATE);
    StopThinkMusic(false);
}

// Turns the server's mode and the seconds already spent in it into a starting state: 0 and 8 are
// idle or game over, 1 is the survey, 2 to 5 are rounds 1 to 4, and 6 and 7 are the rushpot. The
// summary flag means the play of that round is over and its summary is running.
void ZarnLogic::InitMode(int mode, bool summary, int seconds) {
    if (mode < 0 || mode > 8) {
        // Nothing of an unknown mode is taken, not even its summary flag.
        DebugVar(0, L"ZarnLogic::InitMode() - Other server mode");
        return;
    }
    // A negative time counts as just started; otherwise 20 - seconds in the survey case would give
    // more than the full 20 seconds.
    if (seconds < 0)
        seconds = 0;
    ZarnMP::SetJoinedGameFlag(true);
    _joinSummary = summary;
    PlayerRoster* roster = _app ? &_app->_roster : nullptr;

    switch (mode) {
    case 0:
    case 8:
        DebugVar(0, L"ZarnLogic::InitMode() - SERVER_MODE_IDLE or SERVER_MODE_GAME_OVER");
        // Between games there is no summary to join. If the flag stayed set, RoundScriptMode would
        // hand mode 2 to the scripts of the coming game.
        _joinSummary = false;
        if (roster) {
            roster->ResetAllPoints();
            roster->SetFinished(_localName, false);
        }
        PlayersChanged();
        ChangeState(START_GAME_STATE);
        break;

    case 1:
        DebugVar(0, L"ZarnLogic::InitMode() - SERVER_MODE_SURVEY");
        // The survey question lasts 20 seconds here and the joiner gets what is left: at 7
        // seconds, 13 remain. From 10 seconds on the player goes to START_GAME_STATE instead, so a
        // survey that is shown has at least 11 seconds to run.
        if (seconds < 10) {
            DebugVar(0, L"   seconds is %d, we can start", seconds);
            if (roster)
                roster->SetIncludedInScoring(_localName, true);
            DebugVar(0, L"   include %s in scoring: true", _localName.c_str());
            if (_app && _app->_matcher)
                _app->_matcher->SendInGame();
            // This also discards the team totals that ReceiveMode has stored just before calling
            // InitMode.
            ZeroScores();
            PlayersChanged();
            LaunchSurveyQuestion(20 - seconds, RESET_GAME_STATE);
        } else {
            DebugVar(0, L"   seconds is %d, we have to wait", seconds);
            ChangeState(START_GAME_STATE);
        }
        break;

    case 2:
    case 3:
    case 4:
    case 5:
        DebugVar(0, L"ZarnLogic::InitMode() - SERVER_MODE_QUESTION_ROUND, mode = %d, summary = %d", mode,
                 summary ? 1 : 0);
        // The count is set one below the round, so WAIT_FOR_QUESTION_STATE waits for the current
        // question: mode 4 gives round 3 with 2 questions counted, and the third lets the player
        // go on.
        _round = mode - 1;
        _roundIndex = _questionCount = mode - 2;
        if (!summary) {
            if (seconds <= _joinTime) {
                DebugVar(0, L"   seconds is %d, _joinTime is %d, we can play live.", seconds, _joinTime);
                _practiceMode = false;
                if (_app && _app->_matcher)
                    _app->_matcher->SendInGame();
                // Keeps START_GAME_STATE from showing the start dialog to someone who joins a
                // running round 1.
                _gameStarted = true;
            } else {
                DebugVar(0, L"   seconds is %d, _joinTime is %d, we have to wait", seconds, _joinTime);
                Sound::PlayOneOf(L"VO_GAME_IN_PROGRESS", nullptr, -1, 1, false);
                _practiceMode = true;
                ShowPracticeText();
            }
            IncludeLocalPlayer(!_practiceMode);
            ChangeState(START_GAME_STATE);
        } else {
            // The round was already played without this player, so it counts as practice and goes
            // directly to the score summary. _joinSummary is set as well, which makes
            // RoundScriptMode return 2 there.
            _practiceMode = true;
            ShowPracticeText();
            ChangeState(SCORE_SUMMARY_STATE);
        }
        if (!_practiceMode) {
            if (roster)
                roster->SetFinished(_localName, false);
            PlayersChanged();
        }
        break;

    case 6:
    case 7:
        DebugVar(0, L"ZarnLogic::InitMode() - SERVER_MODE_QUESTION_RUSHPOT, mode = %d, summary = %d", mode,
                 summary ? 1 : 0);
        // All four round questions count as done; RUSHPOT_STATE sets _round to 5 itself.
        _roundIndex = _questionCount = 4;
        if (!summary) {
            if (seconds <= _joinTime) {
                DebugVar(0, L"   seconds is %d, _joinTime is %d, we can play live (for fun).", seconds,
                         _joinTime);
                _practiceMode = false;
                if (_app && _app->_matcher)
                    _app->_matcher->SendInGame();
            } else {
                DebugVar(0, L"   seconds is %d, _joinTime is %d, we only play 1/2 round in practice mode.",
                         seconds, _joinTime);
                Sound::PlayOneOf(L"VO_RP_JOIN_NO_POINTS", nullptr, -1, 1, false);
                _practiceMode = true;
                ShowPracticeText();
            }
            // Gives the local player the scoring flag at once. RUSHPOT_STATE later applies the
            // same practice rule to the whole roster through IncludeAllPlayers.
            IncludeLocalPlayer(!_practiceMode);
            if (!_practiceMode) {
                if (roster)
                    roster->SetFinished(_localName, false);
                PlayersChanged();
            }
            ChangeState(RUSHPOT_STATE);
        } else {
            // The rushpot has been played, so nothing is left to score: the totals are cleared and
            // the survey question starts directly, with 49 seconds instead of the 20 that
            // SURVEY_QUESTION_STATE gives.
            ZeroScores();
            PlayersChanged();
            LaunchSurveyQuestion(49, RESET_GAME_STATE);
        }
        break;

    default:
        break;
    }
}

void ZarnLogic::ShowPracticeText() {
    // A second practice entry replaces the notice instead of stacking another one.
    if (_practiceText) {
        Cast::SafeDelete(_practiceText);
        _practiceText = nullptr;
    }
    _practiceText = new CastMemberTextImage(L"cfg/animations/practicetext.cfg", nullptr,
                                            static_cast<CueListener*>(this), nullptr);
    _practiceText->StartAnimation(0, false);
}

void ZarnLogic::IncludeLocalPlayer(bool included) {
    if (_app)
        _app->_roster.SetIncludedInScoring(_localName, included);
    DebugVar(0, L"   include %s in scoring: %s", _localName.c_str(), YesNo(included));
}

// Works on a copied list and writes each flag back to the roster by name, since a change to the
// copies would be lost. In practice mode the local roster marks everyone as not scoring.
void ZarnLogic::IncludeAllPlayers() {
    if (!_app)
        return;
    std::vector<PlayerRecord> players;
    _app->_roster.GetPlayers(players, false, false);
    for (const PlayerRecord& p : players) {
        _app->_roster.SetIncludedInScoring(p.name, !_practiceMode);
        DebugVar(0, L"   include %s in scoring: %s", p.name.c_str(), YesNo(!_practiceMode));
    }
}

// The team totals are held twice, here and in the roster. Both are cleared together, as
// ReceiveMode also writes both, so that they cannot drift apart.
void ZarnLogic::ZeroScores() {
    _teamScores[0] = _teamScores[1] = 0;
    if (_app) {
        _app->_roster.redTotal = 0;
        _app->_roster.blueTotal = 0;
        _app->_roster.ResetAllPoints();
    }
}

// Outside team mode the header gets -1 for both sides, whatever totals were passed in.
// RESET_GAME_STATE uses the same pair.
void ZarnLogic::ShowTeamTotals(int red, int blue) {
    GameScreen* screen = GameScreenOf(_app);
    if (!screen)
        return;
    ZarnMPScript* script = MainScriptOf(_app);
    if (script && script->IsTeamMode())
        screen->SetHeaderScores(red, blue);
    else
        screen->SetHeaderScores(-1, -1);
}

void ZarnLogic::PlayersChanged() {
    if (GameScreen* screen = GameScreenOf(_app))
        screen->PlayersChanged();
}

// ---------------------------------------------------------------------------------------------
// The state machine

int ZarnLogic::RoundScriptMode() const {
    // 2 means joined during a summary, 1 practice and 0 live play. The summary flag is tested
    // first because a summary joiner also has _practiceMode set and would otherwise get 1.
    return _joinSummary ? 2 : (_practiceMode ? 1 : 0);
}

// The caller passes the new script to StartSubScript, which takes ownership and deletes it when
// another one replaces it. This holds for the other Create methods too.
LogicSubScript* ZarnLogic::CreateRound() {
    return new LogicRound(this, _gameTime);
}
LogicSubScript* ZarnLogic::CreateScoreSummary(int mode) {
    return new LogicScoreSummary(this, _gameTime, mode);
}
LogicSubScript* ZarnLogic::CreateRushpot(bool won, int mode) {
    return new LogicRushpot(this, _gameTime, won, mode);
}
LogicSubScript* ZarnLogic::CreateRPWrapUp() {
    return new LogicRPWrapUp(this, _gameTime);
}
LogicSubScript* ZarnLogic::CreateSurveyQuestion(int ownerState, bool solo, int seconds) {
    return new LogicSurveyQuestion(this, _gameTime, ownerState, solo, seconds);
}

// Carries out one state. A branch that requests no further state leaves the machine standing until
// a sub-script, a message or a cue moves it on. Script, screen and matcher may each be null and
// are tested where they are used.
void ZarnLogic::DoState(int state) {
    ZarnMPScript* script = MainScriptOf(_app);
    GameScreen* screen = GameScreenOf(_app);
    ZarnMatcher* matcher = _app ? _app->_matcher : nullptr;

    switch (state) {
    case START_STATE:
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Start", state);
        ZarnMP::SetChatAllowed(false);
        if (_app)
            _app->SetLockEnabled(true);
        if (matcher)
            matcher->SetReceiving(true);
        ChangeState(HOLDING_PEN_STATE);
        break;

    case HOLDING_PEN_STATE:
        // Requests nothing on purpose: the player stays here until something else changes the
        // state, such as InitMode after a mode message.
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Holding pen... waiting for ro~ or go~", state);
        break;

    case START_GAME_STATE: {
        Date now;
        now.GetLocal();
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Starting a game at %S", state, now.toString().c_str());
        const std::wstring mail =
            (_app && _app->_config)
                ? _app->_config->Value(L"support", L"email", kSupportMailDefault).AsString()
                : std::wstring(kSupportMailDefault);
        if (screen)
            screen->AddSystemText(L"If you have any problems, please contact support at " + mail, 20);
        if (TheBot)
            TheBot->SetPhase(1);
        // The dialog appears only for a live player in team mode, in round 1 of a game that has
        // not started, and then no state is requested, so the game waits for the button. Any other
        // case, such as joining in round 3, goes on without asking.
        if (script && script->_teamMode && !_practiceMode && !_gameStarted && _round == 1) {
            script->ShowMessageDialog2(L"startgame", 119);
            DebugVar(0, L"   ... waiting for player %s to push start button", _localName.c_str());
        } else {
            ChangeState();
        }
        break;
    }

    case WAIT_FOR_QUESTION_STATE:
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Waiting for question...", state);
        // Polls by requesting the same state again after 100. If the question was counted before
        // the state was entered, the first test passes and there is no wait.
        if (_questionCount < _round) {
            ChangeState(WAIT_FOR_QUESTION_STATE, 100);
        } else {
            ZarnMP::SetJoinedGameFlag(true);
            DebugVar(0, L"   ... Got question, continuing");
            ChangeState();
        }
        break;

    case PLAY_ROUND_STATE: {
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Starting round %d", state, _round);
        AnimationManager* manager = AnimationManager::Instance();
        if (Cast* cast = manager ? manager->GetCast() : nullptr)
            cast->ForceDialogsDispose();
        DebugVar(0, L"   ... practiceMode = %s", YesNo(_practiceMode));
        DebugVar(0, L"   ... joinSummary = %s", YesNo(_joinSummary));
        // Must be cleared before the round starts; a value left from the previous round would make
        // ONE_CUE_STATE believe that everyone has finished this one.
        _gotAllFinished = false;
        if (_waitText)
            _waitText->ChangeState(100);
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Setting 'IncludeInScoring' flag for all players present:",
                 state);
        // Repeated in each round so that players who came in since the last one get a scoring flag
        // too.
        IncludeAllPlayers();
        if (_thinkChannel >= 0) {
            Channel::FadeOutChannel(_thinkChannel, 1000);
            // A negative channel means that no waiting music runs, so a later StopThinkMusic
            // neither fades this channel again nor plays the win music a second time.
            _thinkChannel = -2;
            Sound::PlayOneOf(L"AU_WIN_MUSIC", nullptr, -1, 1, false);
        }
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Launching Play Round subscript", state);
        StartSubScript(CreateRound());
        DebugVar(0, L"   ... waiting for double-cue - one from script, one from apf~");
        ClearRoundProgress();
        break;
    }

    case ONE_CUE_STATE:
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Got one cue, waiting for second", state);
        // The local round is done but others may still be playing, so music and reminders fill the
        // wait. A lone player has nobody to wait for and gets none. In practice mode, once
        // everyone has finished, there is no second cue left to wait for and the state moves on
        // itself.
        if (!IsSoloGame() && !_gotAllFinished)
            PlayThinkMusic(L"VO_PLAYERWAITROUND", L"VO_PLAYERWAITROUNDMORE", L"VO_WAITINGTOJOINGAME");
        else if (_practiceMode && _gotAllFinished)
            ChangeState();
        break;

    case SCORE_SUMMARY_STATE: {
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Got second cue.  Starting score summary for round %d", state,
                 _round);
        // FINISH_ROUND_STATE switches caching off again, so a new path out of the summary must
        // pass through there or do the same.
        if (_app)
            _app->_listener.SetCaching(true);
        StopThinkMusic(true);
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Launching Score Summary subscript", state);
        const int mode = RoundScriptMode();
        DebugVar(0, L"   sending mode %d", mode);
        StartSubScript(CreateScoreSummary(mode));
        DebugVar(0, L"   ... waiting for subscript to cue");
        break;
    }

    case FINISH_ROUND_STATE:
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Finishing round %d", state, _round);
        if (_app)
            _app->_listener.SetCaching(false);
        // The round-over message has already come and will not come again, so waiting for it would
        // leave a practice player stuck. Instead this is the moment such a player joins in: the
        // practice and summary flags drop, the matcher is told and scoring is switched on.
        if (_practiceMode && _gotRoundOver) {
            DebugVar(0, L"   In practice mode and already got the ro~");
            // Used up here; if it stayed set, RUSHPOT_WRAP_UP_STATE would take it for its own
            // round-over message and skip the wrap-up.
            _gotRoundOver = false;
            _joinSummary = _practiceMode = false;
            if (matcher)
                matcher->SendInGame();
            if (_app)
                _app->_roster.SetIncludedInScoring(_localName, true);
            if (_practiceText)
                _practiceText->ChangeState(100);
            // Round 5 is the rushpot, which has no round question, so waiting for one would not
            // end.
            if (_round == 5)
                ChangeState(RUSHPOT_STATE);
            else
                ChangeState(WAIT_FOR_QUESTION_STATE, 1000);
        } else {
            // The normal way out: report that the round is finished here and request no state,
            // since the server's reply moves the game on.
            DebugVar(0, L"   ... sending rro~, waiting for ro~ to cue");
            if (matcher)
                matcher->SendRoundReallyOver();
            if (!IsSoloGame()) {
                // The low bit of a random number picks one of two pieces. The channel is kept so
                // that StopThinkMusic can fade it later.
                _thinkChannel =
                    Sound::Play((fw::Rand() & 1) ? L"AU_THINK25" : L"AU_THINK20", -1, nullptr, -1, 1);
                if (script)
                    script->ShowTextImage(L"cfg/animations/waittext2.cfg");
            }
        }
        break;

    case RUSHPOT_STATE: {
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Running Rushpot", state);
        // Reset before the script starts, so that WAIT_FOR_RUSHPOT_SCORES_STATE accepts only
        // scores that arrive during or after this rushpot.
        _gotRushpotScores = false;
        _round = 5;
        StopThinkMusic(true);
        DebugVar(0, L"   Setting 'IncludeInScoring' flag for all players present:");
        IncludeAllPlayers();
        // Set before the script is created, because GetAnswerTime and CuePoint change their
        // behaviour with this flag.
        _rushpotRound = true;
        const bool won = GetPlayerRecordFlag(_localName);
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Launching Rushpot subscript", state);
        const int mode = RoundScriptMode();
        DebugVar(0, L"   sending mode %d", mode);
        StartSubScript(CreateRushpot(won, mode));
        ClearRoundProgress();
        DebugVar(0, L"   ... waiting for subscript to cue");
        break;
    }

    case WAIT_FOR_RUSHPOT_SCORES_STATE:
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Waiting for RPS", state);
        _round = 6;
        // The scores may have come while the rushpot script was still running; then there is no
        // wait. Otherwise the flag is tested again after 200.
        if (_gotRushpotScores)
            ChangeState();
        else
            ChangeState(WAIT_FOR_RUSHPOT_SCORES_STATE, 200);
        break;

    case RUSHPOT_WRAP_UP_STATE:
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Running Rushpot wrap-up", state);
        if (_app)
            _app->_listener.SetCaching(true);
        StopThinkMusic(true);
        // The pass button works again in the next game.
        _noPass = false;
        // With the round-over message already here, nothing would be left to cue the end of a
        // wrap-up script, so the script is skipped.
        if (_gotRoundOver) {
            ChangeState();
        } else {
            DebugVar(0, L"ZarnLogic::DoState( %d ) - Launching RP Wrap Up subscript", state);
            StartSubScript(CreateRPWrapUp());
            // These resets follow StartSubScript, so the constructor and Start of the wrap-up
            // script still see the finished game's values, while its later frames see the cleared
            // ones.
            _roundIndex = _questionCount = 0;
            _rushpotRound = _surveyActive = _gameStarted = false;
            _currentQuestion = nullptr;
            DebugVar(0, L"   ... waiting for ro~ to cue");
        }
        break;

    case GAME_OVER_STATE:
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Game Over", state);
        if (_app)
            _app->_listener.SetCaching(false);
        _round = 1;
        _multiplier = 1;
        _expectedTotal = 0;
        _rushpotPoints = _rushpotBonus = 0;
        DeleteAnims();
        DebugVar(0, L"... deleting questions");
        // No later "ra" or "rp" may read a freed record.
        _currentQuestion = nullptr;
        // The slots own their records. An empty slot does no harm, since deleting a null pointer
        // has no effect.
        for (QuestionRecord* q : _questionSlots)
            delete q;
        _questionSlots.clear();
        _roundIndex = _questionCount = 0;
        _awards.clear();
        InitAnims();
        if (_app)
            _app->SetLockEnabled(true);
        if (screen)
            screen->OnRoomLockChanged();
        DebugVar(0, L"... changing state");
        // State 13 waits only on this game's own sound.
        _gameOverChannel = -1;
        // The wrap-up branch that launches a script clears _rushpotRound, while the branch that
        // skips it leaves the flag alone. The sound also gets a longer delay before the next
        // state.
        if (_rushpotRound && !_practiceMode) {
            _gameOverChannel = Sound::Play(L"AU_GAME_OVER", nullptr, -1, 1);
            ChangeState(GAME_OVER_PART1_STATE, 1400);
        } else {
            ChangeState(GAME_OVER_PART1_STATE);
        }
        break;

    case GAME_OVER_PART1_STATE:
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Game Over, part 1", state);
        ChangeState(GAME_OVER_SOUND_STATE);
        break;

    case GAME_OVER_SOUND_STATE:
        // Looks again after 100 while the game-over sound is playing. The remaining channels are
        // silenced only after it has ended, so StopAll does not cut it short.
        if (!Channel::GetChannel(_gameOverChannel)->IsPlaying()) {
            Channel::StopAll();
            ChangeState(SURVEY_QUESTION_STATE);
        } else {
            ChangeState(GAME_OVER_SOUND_STATE, 100);
        }
        break;

    case SURVEY_QUESTION_STATE:
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Survey question", state);
        StopThinkMusic(false);
        _rushpotRound = false;
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Launching Survey Question subscript", state);
        LaunchSurveyQuestion(20, RESET_GAME_STATE);
        DebugVar(0, L"   ... waiting for subscript to cue");
        break;

    case RESET_GAME_STATE:
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Starting game over, part I", state);
        _teamScores[0] = _teamScores[1] = 0;
        if (_app) {
            _app->_roster.redTotal = 0;
            _app->_roster.blueTotal = 0;
            _app->_roster.ResetAllPoints();
        }
        if (screen) {
            screen->GetMainScoreList()->ResetPoints();
            screen->GetBlueScoreList()->ResetPoints();
            screen->HighlightAll(false);
            screen->SetHeaderScores(-1, -1);
        }
        _playerScore = 0;
        _rushpotPoints = _rushpotBonus = 0;
        _expectedTotal = 0;
        // The survey record may still be the current question; the pointer has to go before the
        // record is freed.
        if (_currentQuestion == _surveyQuestion)
            _currentQuestion = nullptr;
        delete _surveyQuestion;
        _surveyQuestion = nullptr;
        // Ends practice mode for late joiners: with these flags cleared, the next game treats them
        // as live players from its first round.
        _practiceMode = _joinSummary = _gotRoundOver = _gotRushpotScores = _gotAllFinished = false;
        _noPass = false;
        ChangeState();
        break;

    case NEW_GAME_STATE:
        DebugVar(0, L"ZarnLogic::DoState( %d ) - Starting game over, part II", state);
        DebugVar(0, L"   ... and back to the beginning.");
        ChangeState(START_GAME_STATE, 500);
        break;

    default:
        break;
    }
}

// The own state machine runs before the sub-script, so a script started by a state change in that
// step gets its first frame in the same call.
void ZarnLogic::DoScript(unsigned time) {
    Script::DoScript(time);
    if (_subScript) {
        // Tells StartSubScript that the current script is on the call stack. A script replaced
        // during this call is parked in _retiredSubScript and freed only after its DoScript has
        // returned.
        _tickingSubScript = true;
        _subScript->DoScript(time);
        _tickingSubScript = false;
        delete _retiredSubScript;
        _retiredSubScript = nullptr;
    }
    if (!_waitReminder.empty()) {
        // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFFF0 and a time
        // of 0x10 give 32. A difference of signed values could overflow here.
        const unsigned since = GameTime::Time() - static_cast<unsigned>(_waitReminderTime);
        if (static_cast<int>(since) > _waitReminderDelay)
            PlayDelayedSound();
    }
}

// Takes ownership of the script and drops the previous one. Null is allowed and leaves no
// sub-script running.
void ZarnLogic::StartSubScript(LogicSubScript* script) {
    if (_tickingSubScript && _subScript) {
        // The old script is still inside its own frame: it goes after it.
        delete _retiredSubScript;
        _retiredSubScript = _subScript;
    } else {
        delete _subScript;
    }
    // Stored before Start is called, so anything Start triggers in this object already finds the
    // new script in _subScript.
    _subScript = script;
    if (_subScript)
        _subScript->Start();
}

// ---------------------------------------------------------------------------------------------
// Cues and buttons

void ZarnLogic::Cue(CastMember* member, int code, int value) {
    // Reacts only to code 0 from the countdown, which is its time-out; the null tests keep a
    // missing member from matching a missing countdown.
    if (code != 0 || !member || !_countdown || member != static_cast<CastMember*>(_countdown))
        return;
    if (!_subScript)
        return;
    // The Rushpot ends its panel itself, at once: a request for its time-out state could be
    // replaced by an answer or a pass in the next frame, and the countdown tells only once.
    if (GetState() == RUSHPOT_STATE) {
        _subScript->Cue(member, code, value);
        return;
    }
    // The time is up; an answer already typed keeps the turn alive.
    if (!GetTypedAnswer().empty())
        return;
    // This object's own state selects the branch, but 31 and 14 are states of the running
    // sub-script. They must stay in step with LogicRound and LogicSurveyQuestion, as the compiler
    // cannot check them.
    switch (GetState()) {
    case PLAY_ROUND_STATE:
        _subScript->ChangeState(31);
        break;
    case SURVEY_QUESTION_STATE:
        _subScript->ChangeState(14);
        break;
    default:
        break;
    }
}

void ZarnLogic::Cue(CastMember* /*member*/, int code, const std::wstring& /*text*/) {
    if (code != 11)
        return;
    // Asks for the same state that DoState requests in GAME_OVER_PART1_STATE, so it does not
    // matter which of the two requests comes first.
    if (GetState() == GAME_OVER_PART1_STATE)
        ChangeState(GAME_OVER_SOUND_STATE);
    else
        ChangeState(-1); // ignored: no such state
}

void ZarnLogic::CuePoint(CastMember* member, int cue, int value) {
    // Cue 13 serves three purposes, told apart by the member that sends it: the countdown begins
    // to run, an answer button becomes usable, or the last word of a rushpot question has finished
    // its animation.
    if (cue != 13)
        return;
    if (member && _countdown && member == static_cast<CastMember*>(_countdown) && value == 1) {
        _countdown->StartCountdown();
        return;
    }
    CastMemberButton* button = nullptr;
    if (member && _submitButton && member == static_cast<CastMember*>(_submitButton))
        button = _submitButton;
    else if (member && _noAnswerButton && member == static_cast<CastMember*>(_noAnswerButton))
        button = _noAnswerButton;
    // The comparison relies on the order of the state values: each state before RUSHPOT_STATE
    // counts as a normal round. From the rushpot on, the button is not enabled here and the cue
    // falls through to the tests below.
    if (button && value == 1 && GetState() < RUSHPOT_STATE) {
        button->SetEnabled(true);
        return;
    }
    if (!_rushpotRound)
        return;
    DebugVar(0, L"ZarnLogic::CuePoint - we're in RP and we got an animation cue");
    // The sub-script's GetValue names the member it is waiting for, so cues from other words of
    // the question are ignored.
    if (!_subScript || !member || member != _subScript->GetValue())
        return;
    DebugVar(0, L"   ... and it's from the last word in a question...");
    const int scriptState = _subScript->GetState();
    // Only the two removing states wait for this cue, and each has its own successor. In any other
    // state a late cue must not move the script, so it is just logged.
    if (scriptState == LogicRushpot::REMOVE_QUESTION) {
        DebugVar(0, L"   ... and the script is in REMOVE_QUESTION state, so we cue it to QUESTION_DONE");
        _subScript->ChangeState(LogicRushpot::QUESTION_DONE);
    } else if (scriptState == LogicRushpot::REMOVE_RECAP_QUESTION) {
        DebugVar(0, L"   ... and the script is in REMOVE_RECAP_QUESTION state, so we cue it to END_REVIEW");
        _subScript->ChangeState(LogicRushpot::END_REVIEW);
    } else {
        DebugVar(0, L"   ... and the script is in some other state that we don't care about: %d",
                 scriptState);
    }
}

void ZarnLogic::ChangeStateSound(int state, int delay) {
    ChangeState(state, delay);
}

void ZarnLogic::ButtonClicked(int id, int value) {
    ButtonListener::ButtonClicked(id, value);
    if (id == 500)
        SubmitAnswer();
    else if (id == 501)
        PassPressed();
}

void ZarnLogic::OnKeyDown(CastMember* /*input*/, int /*key*/, int /*mods*/, wchar_t /*character*/,
                          bool /*down*/, const std::wstring& /*text*/) {
    Sound::Play(L"AU_ANSWER_KEY_CLICK");
}

// ---------------------------------------------------------------------------------------------
// Waiting music and prompts

void ZarnLogic::PlayThinkMusic(const std::wstring& now, const std::wstring& reminder,
                               const std::wstring& laterReminder) {
    // Plays the first prompt and the music at once, and stores the two reminders for DoScript,
    // which acts once _waitReminderDelay has passed since the time taken here. An empty reminder
    // text switches that check off. Both channels are kept so that StopThinkMusic can end them.
    _waitVoiceChannel = Sound::PlayOneOf(now, nullptr, -1, 1, false);
    _thinkChannel = Sound::Play((fw::Rand() & 1) ? L"AU_THINK25" : L"AU_THINK20", -1, nullptr, -1, 1);
    _waitReminder = reminder;
    _waitReminderLate = laterReminder;
    _waitReminderCount = 0;
    _waitReminderTime = static_cast<int>(GameTime::Time());
    if (ZarnMPScript* script = MainScriptOf(_app))
        script->ShowTextImage(L"cfg/animations/waittext.cfg");
}

void ZarnLogic::StopThinkMusic(bool playSting) {
    // The win music plays only if waiting music was really running, so calling this twice, or with
    // nothing playing, adds no sound.
    if (_thinkChannel >= 0) {
        Channel::FadeOutChannel(_thinkChannel, 500);
        _thinkChannel = -2;
        if (playSting)
            Sound::PlayOneOf(L"AU_WIN_MUSIC", nullptr, -1, 1, false);
    }
    // Emptying this text is what stops the reminder check in DoScript; without it a prompt could
    // still come after the wait is over.
    _waitReminder.clear();
    _waitReminderLate.clear();
    DebugVar(0, L"Stopping sound on channel %d", _waitVoiceChannel);
    Channel::StopChannel(_waitVoiceChannel);
    if (_waitText)
        _waitText->ChangeState(100);
}

// ---------------------------------------------------------------------------------------------
// Game messages

void ZarnLogic::ReceiveMode(const std::vector<std::wstring>& fields) {
    // Field 1 is the mode, 2 the summary flag, 3 the seconds, 4 to 7 the red scores and 8 to 11
    // the blue ones, so the highest index read is 11. A shorter message changes nothing.
    if (fields.size() < 12) {
        DebugVar(-1, L"ZarnLogic::ReceiveMode() - %d fields, 12 needed: message skipped",
                 static_cast<int>(fields.size()));
        return;
    }
    // Four values near INT_MAX add up to about 8.6 billion, too much for an int, so the sums are
    // wider and are brought back into int range below.
    long long sums[2] = {0, 0};
    for (int i = 0; i < 4; ++i) {
        sums[0] += FieldToInt(fields[4 + i]);
        sums[1] += FieldToInt(fields[8 + i]);
    }
    for (long long& s : sums)
        s = s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : s);
    const int red = static_cast<int>(sums[0]);
    const int blue = static_cast<int>(sums[1]);
    _teamScores[0] = red;
    _teamScores[1] = blue;
    if (_app) {
        _app->_roster.redTotal = red;
        _app->_roster.blueTotal = blue;
    }
    DebugVar(0, L"ZarnLogic::ReceiveMode() - Team scores so far are %d:%d", red, blue);
    // Comes last because InitMode may start scripts and refresh the player display, which should
    // find the new totals, and because its survey and rushpot-summary cases clear them again.
    InitMode(FieldToInt(fields[1]), fields[2] == L"1", FieldToInt(fields[3]));
}

// The other game messages are in ZarnLogicMessages.cpp.

// ---------------------------------------------------------------------------------------------
// Helpers of the round scripts and handlers

void ZarnLogic::LaunchSurveyQuestion(int seconds, int ownerState) {
    // The last round's question must not count as current while the survey runs.
    _currentQuestion = nullptr;
    _surveyActive = true;
    ZarnMPScript* script = MainScriptOf(_app);
    // Solo here means simply not in team mode, or no main script. IsSoloGame is stricter, as it
    // also counts the players.
    const bool solo = !(script && script->_teamMode);
    StartSubScript(CreateSurveyQuestion(ownerState, solo, seconds));
}

void ZarnLogic::ClearRoundProgress() {
    _roundProgress.clear();
    PlayersChanged();
}

// True only outside team mode with exactly one scoring player. None at all is not solo: in
// practice mode IncludeAllPlayers takes everyone out of scoring, so the count is 0 and the waiting
// music may still play.
bool ZarnLogic::IsSoloGame() {
    ZarnMPScript* script = MainScriptOf(_app);
    if ((script && script->_teamMode) || !_app)
        return false;
    std::vector<PlayerRecord> included;
    _app->_roster.GetPlayers(included, false, true);
    return included.size() == 1;
}

// Returns whether the player is marked as a winner, searching only the list of that player's own
// team. The name must match exactly, including case; a player who is not in the list gives false.
bool ZarnLogic::GetPlayerRecordFlag(const std::wstring& player) {
    if (!_app)
        return false;
    std::vector<PlayerRecord> team;
    if (_app->_roster.GetTeam(player) == 0)
        _app->_roster.GetRedPlayers(team, false, true);
    else
        _app->_roster.GetBluePlayers(team, false, true);
    for (const PlayerRecord& p : team)
        if (p.name == player)
            return p.isWinner;
    return false;
}

// Team 0 is red; any other number is counted as blue.
int ZarnLogic::GetTeamPlayerCount(int team) {
    if (!_app)
        return 0;
    std::vector<PlayerRecord> players;
    if (team == 0)
        _app->_roster.GetRedPlayers(players, false, true);
    else
        _app->_roster.GetBluePlayers(players, false, true);
    return static_cast<int>(players.size());
}

// Without a config the rushpot gets 45 and a normal round 15. With one, each has its own short,
// medium and long value, chosen by _answerTime: 1 is short, 3 is long, and 2 or a stray 7 is
// medium.
int ZarnLogic::GetAnswerTime() {
    ZarnMPConfigFile* config = _app ? _app->_config : nullptr;
    if (!config)
        return _rushpotRound ? 45 : 15;
    if (_rushpotRound)
        return _answerTime == 1
                   ? config->_answerTimeShortRp
                   : (_answerTime == 3 ? config->_answerTimeLongRp : config->_answerTimeMediumRp);
    return _answerTime == 1 ? config->_answerTimeShort
                            : (_answerTime == 3 ? config->_answerTimeLong : config->_answerTimeMedium);
}
