// The game logic's handlers of the server's game messages, and the question table they fill.
// Every message is outside input: fields are counted before they are read, counts are held to
// the fields present, and no record is freed while a pointer still refers to it.
#include "game/ZarnLogic.h"

#include "framework/cast/CastMemberTextImage.h"
#include "game/LogicSubScript.h"
#include "game/LogicSurveyQuestion.h"
#include "game/QuestionRecord.h"
#include "screens/GameScreen.h"
#include "shell/Bot.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <algorithm>
#include <climits>

namespace {

// Applies what the server sends during a game to the logic's counters, the roster and the state.
// Questions go into a table of owned records; round progress and the slot advance point
// _currentQuestion at an entry, and right answers are matched against it. Round over publishes the
// team totals and then moves the game on, or empties the table while the survey runs. The survey
// question is owned apart from the table, with a pending one that can take its place.
// _currentQuestion owns nothing, so it has to be cleared before the record it points to is
// deleted.
std::wstring LowerName(std::wstring text) {
    // Only A to Z change, whatever the locale: "ZARN7" becomes "zarn7", while an accented capital
    // stays as sent.
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

// Takes a long long so that callers can multiply or add two ints first and narrow afterwards; int
// arithmetic would already have overflowed. With a 32-bit int, 3000000000 comes back as
// 2147483647.
int ClampToInt(long long value) {
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
}

// A message with fewer fields after its code than needed is logged and, unless the handler
// says otherwise, skipped.
bool HasFieldsAfterCode(const wchar_t* handler, const std::vector<std::wstring>& fields, std::size_t needed,
                        const wchar_t* outcome = L"message skipped") {
    // Index 0 holds the message code, so the size must exceed the number needed: for 2, three
    // fields are required, and fields[1] and fields[2] may then be read. An empty vector fails as
    // well.
    if (fields.size() > needed)
        return true;
    Debug::DebugVar(-1, L"ZarnLogic::%s() - %d fields after the code, %d needed: %s", handler,
                    fields.empty() ? 0 : static_cast<int>(fields.size()) - 1, static_cast<int>(needed), outcome);
    return false;
}

// The count field at index 1, negative as 0, held to the entries of `width` fields that follow it.
int ClampedCount(const std::vector<std::wstring>& fields, std::size_t width) {
    const int sent = std::max(0, ZarnLogic::FieldToInt(fields[1]));
    // The caller must have made sure of two fields, or the unsigned subtraction would wrap to a
    // huge number. Seven fields at width 2 hold (7 - 2) / 2 = 2 whole entries, so a sent count of
    // 5 becomes 2 and the odd last field is ignored.
    const std::size_t present = (fields.size() - 2) / width;
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(sent), present));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Questions

void ZarnLogic::ReceiveQuestion(const std::wstring& message) {
    DebugVar(0, L" ");
    DebugVar(0, L"==> R%d", _round);
    DebugVar(0, L" ");
    DebugVar(0, L"ZarnLogic::ReceiveQuestion()");
    // Tested before anything is touched, so a surplus question changes neither the roster's flags
    // nor the bot's answer.
    if (_questionCount >= QUESTION_SLOTS) {
        DebugVar(-1, L"   ... the game's %d questions are in: question dropped", QUESTION_SLOTS);
        return;
    }
    if (_app)
        _app->_roster.ClearAllQuestionFlags();

    // The record belongs to this method until it is pushed into the table, so a failed parse has
    // to delete it here. Once in the table, it is freed by ReceiveRoundOver.
    QuestionRecord* question = new QuestionRecord();
    question->SetName(L"Question");
    if (!question->ParseWithAnswers(message)) {
        DebugVar(0, L"   Question could not be deciphered!");
        delete question;
        return;
    }
    if (TheBot)
        TheBot->ResetAnswer();

    // _questionCount can run ahead of the table, because a round over in practice mode raises it
    // to the round just played. Blank records fill the gap so that the index still matches the
    // round: with a count of 2 and an empty table, two blanks go in and the new question takes
    // index 2.
    while (static_cast<int>(_questionSlots.size()) < _questionCount)
        _questionSlots.push_back(new QuestionRecord());
    _questionSlots.push_back(question);
    ++_questionCount;

    ZarnMPScript* script = MainScriptOf(_app);
    // The answer keys reach the log only for a developer who switched both on.
    const bool dump = script && script->_questionDump && ZarnMP::OperatorCommandsEnabled();
    DebugVar(0, L"   Question is '%s'", question->_text.c_str());
    DebugVar(0, L"   Question ID is %s", question->GetId().c_str());
    DebugVar(0, L"   ReceiveIndex is %d", _questionCount);
    for (int i = 0; i < question->GetAnswerCount(); ++i)
        DebugVar(0, L"   (%s) %d %s", question->GetAnswerId(i).c_str(), question->GetAnswerPoints(i),
                 dump ? question->AnswerKey(i).c_str() : L"");
    DebugFlush();

    if (script && script->_showQuestionId && ZarnMP::OperatorCommandsEnabled())
        if (GameScreen* screen = GameScreenOf(_app))
            screen->AddSystemText(L"Question ID: " + question->GetId(), 20);

    // A round outside 1 to 4 keeps the multiplier it finds. The choice must come before the sum
    // below: an average of 45 in round 3 adds 45 x 2 = 90 to _expectedTotal, the score a lone
    // player is measured against.
    switch (_round) {
    case 1:
    case 2:
        _multiplier = 1;
        _gameStarted = true;
        break;
    case 3:
        _multiplier = 2;
        break;
    case 4:
        _multiplier = 3;
        break;
    default:
        break;
    }
    const int average = question->GetAverage();
    const int product = ClampToInt(static_cast<long long>(average) * _multiplier);
    DebugVar(0, L"   Round = %d, multiplier = %d", _round, _multiplier);
    DebugVar(0, L"   Average: %d x%d = %d", average, _multiplier, product);
    _expectedTotal = ClampToInt(static_cast<long long>(_expectedTotal) + product);
}

void ZarnLogic::ReceiveSurveyQuestion(const std::wstring& message) {
    DebugVar(0, L"ZarnLogic::ReceiveSurveyQuestion() - '%s'", message.c_str());
    DebugFlush();
    // The record being replaced may be the one on display.
    if (_currentQuestion && _currentQuestion == _surveyQuestion)
        _currentQuestion = nullptr;
    if (_pendingSurveyQuestion == _surveyQuestion)
        _pendingSurveyQuestion = nullptr;
    delete _surveyQuestion;
    _surveyQuestion = new QuestionRecord();
    // After a failed parse the pointer is set to null before AdvanceToPendingQuestion, which would
    // otherwise delete the same record again. That call then installs the pending question, if
    // there is one.
    if (!_surveyQuestion->Parse(message)) {
        DebugVar(0, L"   Question could not be deciphered!");
        delete _surveyQuestion;
        _surveyQuestion = nullptr;
        AdvanceToPendingQuestion();
    }
}

void ZarnLogic::ReceiveRightAnswer(const std::wstring& player, const std::wstring& questionId,
                                   const std::wstring& answerId) {
    DebugVar(0, L"ZarnLogic::ReceiveRightAnswer - %s, question = %s, answer = %s", player.c_str(),
             questionId.c_str(), answerId.c_str());
    DebugFlush();
    // An answer counts only for the question on the board. One that arrives late for an earlier
    // question carries another id, and its flag would land on an answer of the wrong question.
    if (!_currentQuestion || _rushpotRound || _currentQuestion->GetId() != questionId)
        return;
    const std::wstring name = LowerName(player);
    const int index = _currentQuestion->FindAnswer(answerId);
    DebugVar(0, L"   Setting answer %d for %s", index, name.c_str());
    if (index >= 0 && index < QuestionRecord::MAX_ANSWERS && _app)
        _app->_roster.SetQuestionFlag(name, index);
}

// While the survey runs, answers go to its question, whatever the board shows.
std::wstring ZarnLogic::GetCurrentQuestionId() {
    if (_surveyActive)
        return _surveyQuestion ? _surveyQuestion->GetId() : std::wstring();
    return _currentQuestion ? _currentQuestion->GetId() : std::wstring();
}

bool ZarnLogic::AdvanceQuestionSlot() {
    // Past index 8 the slots are used again from 4 on: _roundIndex 9 reads slot 4 and 13 reads
    // slot 8. At 14 the result is 9, which the range check refuses, leaving the index and the
    // current question as they were.
    const int slot = _roundIndex > 8 ? _roundIndex - 5 : _roundIndex;
    if (slot < 0 || slot >= 9 || slot >= static_cast<int>(_questionSlots.size()))
        return false;
    _currentQuestion = _questionSlots[static_cast<std::size_t>(slot)];
    ++_roundIndex;
    return true;
}

void ZarnLogic::AdvanceToPendingQuestion() {
    if (_surveyQuestion) {
        if (_currentQuestion == _surveyQuestion)
            _currentQuestion = nullptr;
        // The pending pointer may name the record about to go. Left set, it would make the block
        // below install a deleted record as the survey question.
        if (_pendingSurveyQuestion == _surveyQuestion)
            _pendingSurveyQuestion = nullptr;
        delete _surveyQuestion;
        _surveyQuestion = nullptr;
    }
    if (_pendingSurveyQuestion) {
        _surveyQuestion = _pendingSurveyQuestion;
        _pendingSurveyQuestion = nullptr;
    }
    // Sent whether or not a pending question took over, so the matcher also hears from the logic
    // after a survey message that failed to parse.
    if (_app && _app->_matcher)
        _app->_matcher->SendReadyForSurveyQuestion();
}

// ---------------------------------------------------------------------------------------------
// Round and game end

void ZarnLogic::ReceiveAllPlayersFinished(const std::vector<std::wstring>& /*fields*/) {
    DebugVar(0, L"ZarnLogic::ReceiveAllPlayersFinished()");
    // Only the first message acts. A repeat could otherwise call ChangeState a second time and cut
    // the following state short.
    if (_gotAllFinished) {
        DebugVar(0, L"   already received apf~");
        return;
    }
    _gotAllFinished = true;
    const int state = GetState();
    if (state == PLAY_ROUND_STATE || state == ONE_CUE_STATE || state == RUSHPOT_STATE) {
        // Practice leaves the subscript to wind down and an ordinary round advances the state
        // here, while a rushpot round outside practice does neither.
        if (_practiceMode) {
            DebugVar(0, L"   ... tell the subscript to end ASAP");
            // The script ends itself once its grace time has passed.
            if (_subScript)
                _subScript->RequestEnd();
        } else if (!_rushpotRound) {
            DebugVar(0, L"   ... cue the script");
            ChangeState();
        }
    } else {
        DebugVar(0, L"   ... unknown state! %d", state);
    }
}

void ZarnLogic::SetPlayerFinished(const std::vector<std::wstring>& fields) {
    if (fields.size() < 2)
        return;
    if (_app)
        _app->_roster.SetFinished(fields[1], true);
    PlayersChanged();
}

void ZarnLogic::ReceiveRoundOver(const std::vector<std::wstring>& fields) {
    if (!HasFieldsAfterCode(L"ReceiveRoundOver", fields, 2))
        return;
    DebugVar(0, L"ZarnLogic::ReceiveRoundOver()");
    // Read once, before anything changes it: the ChangeState calls below may alter the state, and
    // the wrap-up test at the end must judge the one in which the message arrived.
    const int state = GetState();
    // The totals are counted from the end, so extra fields before them do no harm: a code followed
    // by 7, 120 and 95 gives red 120 and blue 95.
    const int red = FieldToInt(fields[fields.size() - 2]);
    const int blue = FieldToInt(fields[fields.size() - 1]);
    _teamScores[0] = red;
    _teamScores[1] = blue;
    if (_app) {
        _app->_roster.ClearAllFinished();
        _app->_roster.redTotal = red;
        _app->_roster.blueTotal = blue;
    }
    ShowTeamTotals(red, blue);
    PlayersChanged();

    if (state == FINISH_ROUND_STATE) {
        DebugVar(0, L"   In FINISH_ROUND_STATE...");
        DebugVar(0, L"   ... and advancing out of Finish Round state");
        if (_round >= 4) {
            ChangeState(RUSHPOT_STATE);
        } else {
            ++_round;
            ChangeState(WAIT_FOR_QUESTION_STATE, 1000);
        }
        // A player who sat out the scoring joins the game proper here: both modes are switched
        // off, the matcher is told, and the local name starts to count.
        if (_practiceMode || _joinSummary) {
            _practiceMode = _joinSummary = false;
            if (_app && _app->_matcher)
                _app->_matcher->SendInGame();
            if (_app)
                _app->_roster.SetIncludedInScoring(_localName, true);
            if (_practiceText)
                _practiceText->ChangeState(100);
        }
    } else if (_surveyActive) {
        DebugVar(0, L"   ... and fixing the survey time");
        // The cast gives null when there is no subscript or it is of another type, and the time is
        // then left alone.
        if (auto* survey = dynamic_cast<LogicSurveyQuestion*>(_subScript))
            survey->SetSecondsLeft(27);
        // The counters return to their starting values together with the table, since slot numbers
        // are derived from them. The records are deleted before clear(), which drops only the
        // pointers.
        _roundIndex = _questionCount = 0;
        _round = _multiplier = 1;
        _expectedTotal = 0;
        // The survey question on display is not one of the table's records.
        if (std::find(_questionSlots.begin(), _questionSlots.end(), _currentQuestion) != _questionSlots.end())
            _currentQuestion = nullptr;
        for (QuestionRecord* q : _questionSlots)
            delete q;
        _questionSlots.clear();
    } else if (_practiceMode) {
        if (_round == 5) {
            _gotRoundOver = true;
            DebugVar(0, L"   We're in practice mode, still playing RP.");
        } else if (_round < 5) {
            _gotRoundOver = true;
            DebugVar(0, L"   We're in practice mode, so set the question vars to %d", _round + 1);
            // Lines the next question up with its round. After round 2 both values become 2 and
            // _round becomes 3, so ReceiveQuestion pads the table up to index 2 and
            // AdvanceQuestionSlot reads that same slot.
            _roundIndex = _questionCount = _round;
            ++_round;
        } else {
            DebugVar(0, L"   We're in practice mode after R4, so set the question vars to 0");
            _roundIndex = _questionCount = 0;
        }
    }

    // Stands outside the chain above because it applies whichever branch ran. ReceiveGameOver sets
    // this state at the end of a practice player's rushpot round.
    if (state == RUSHPOT_WRAP_UP_STATE) {
        ChangeState();
        AdvanceToPendingQuestion();
    }
}

void ZarnLogic::ReceiveGameOver(const std::vector<std::wstring>& fields) {
    // Without a count, or with a negative one, there is neither a forfeit nor a pair to read;
    // the end of a practice player's bonus round below still follows.
    const bool counted = HasFieldsAfterCode(L"ReceiveGameOver", fields, 1, L"no forfeit, no values");
    DebugVar(0, L"ZarnLogic::ReceiveGameOver()");
    // The forfeit is decided by the count as sent; the pairs read are those present.
    const int sent = counted ? FieldToInt(fields[1]) : -1;
    if (counted && sent < 0)
        DebugVar(-1, L"   ... count %d: no forfeit, no values", sent);
    // Only a count of exactly 0 is a forfeit. A missing count was turned into -1 above so that it
    // cannot pass for one, and a count of 4 with no pairs present merely stores nothing.
    if (sent == 0) {
        if (ZarnMPScript* script = MainScriptOf(_app)) {
            script->ChangeState(111);
            script->CloseDialogs();
        }
    } else if (sent > 0) {
        const int pairs = ClampedCount(fields, 2);
        for (int k = 0; k < pairs; ++k) {
            const std::size_t at = 2 + 2 * static_cast<std::size_t>(k);
            if (_app)
                _app->_roster.SetServletValue(LowerName(fields[at]), FieldToInt(fields[at + 1]));
        }
        PlayersChanged();
    }
    // The question pointer is dropped without deleting anything, as the records still belong to
    // the table. The state set here is what the next ReceiveRoundOver looks for before it moves on
    // and asks for a survey question.
    if (_rushpotRound && _practiceMode) {
        DebugVar(0, L"RP and PM, script is already exiting, prepare for cue to GAME_OVER");
        _roundIndex = _questionCount = 0;
        _gameStarted = _noPass = false;
        _currentQuestion = nullptr;
        SetState(RUSHPOT_WRAP_UP_STATE);
    }
}

// ---------------------------------------------------------------------------------------------
// Progress, scores and the rest

void ZarnLogic::ReceiveRoundProgress(const std::vector<std::wstring>& fields) {
    if (!HasFieldsAfterCode(L"ReceiveRoundProgress", fields, 1))
        return;
    DebugVar(0, L"ZarnLogic::ReceiveRoundProgress()");
    const int slot = _round - 1;
    // After a practice round over, _questionCount is one behind _round until the next question
    // arrives. With 2 against 3 the message is ignored, so a padding record is not taken for the
    // question.
    if (_questionCount < _round || slot < 0 || slot >= static_cast<int>(_questionSlots.size())) {
        DebugVar(0, L"   Haven't received the question yet... exiting");
        return;
    }
    _currentQuestion = _questionSlots[static_cast<std::size_t>(slot)];
    const int players = std::max(0, FieldToInt(fields[1]));
    DebugVar(0, L"   Number of players: %d", players);

    // Entries vary in length, so the player count cannot be held to the message beforehand. This
    // index never passes the end: it moves by 3 only when three fields remain, then by one for
    // each answer within the fields left. That keeps fields.size() - at from wrapping.
    std::size_t at = 2;
    for (int p = 0; p < players; ++p) {
        // A player's name, playing flag and answer count come together or not at all.
        if (fields.size() - at < 3) {
            DebugVar(-1, L"   ... message ends before player %d of %d", p + 1, players);
            break;
        }
        DebugVar(0, L"   %s", fields[at].c_str());
        const std::wstring name = LowerName(fields[at]);
        const bool playing = FieldToInt(fields[at + 1]) != 0;
        const int sentAnswers = std::max(0, FieldToInt(fields[at + 2]));
        at += 3;
        const int answers = static_cast<int>(
            std::min<std::size_t>(static_cast<std::size_t>(sentAnswers), fields.size() - at));
        // The player's flags are rebuilt from the message: cleared here, then set for the answer
        // ids the current question knows.
        if (_app) {
            _app->_roster.SetFinished(name, !playing);
            _app->_roster.ClearQuestionFlags(name);
        }
        DebugVar(0, L"      Number of answers: %d", sentAnswers);
        for (int a = 0; a < answers; ++a, ++at) {
            const int index = _currentQuestion->FindAnswer(fields[at]);
            if (index < 0 || index >= QuestionRecord::MAX_ANSWERS || !_app)
                continue;
            _app->_roster.SetQuestionFlag(name, index);
            // Takes the answer's value, times the multiplier, off the player's points: 40 points,
            // an answer worth 10 and a multiplier of 2 leave 20. The work is done in long long and
            // clamped when stored.
            const long long lowered =
                static_cast<long long>(_app->_roster.GetPoints(name)) -
                static_cast<long long>(_currentQuestion->GetAnswerPoints(index)) * _multiplier;
            _app->_roster.SetPoints(name, ClampToInt(lowered));
        }
    }
    if (_app)
        ShowTeamTotals(_app->_roster.redTotal, _app->_roster.blueTotal);
    PlayersChanged();
}

void ZarnLogic::ReceiveRushpotScores(const std::vector<std::wstring>& fields) {
    // A message without its count is still the scores' arrival (with none), or the logic
    // would wait for them for ever.
    const bool counted = HasFieldsAfterCode(L"ReceiveRushpotScores", fields, 1, L"taken as no scores");
    DebugVar(0, L"ZarnLogic::ReceiveRushpotScores()");
    // The first scores stand until _gotRushpotScores is reset; a later message must not clear
    // them.
    if (_gotRushpotScores)
        return;
    _rushpotScores.clear();
    const int pairs = counted ? ClampedCount(fields, 2) : 0;
    for (int k = 0; k < pairs; ++k) {
        const std::size_t at = 2 + 2 * static_cast<std::size_t>(k);
        const std::wstring name = LowerName(fields[at]);
        const std::wstring& text = fields[at + 1];
        RushpotScore entry;
        // A leading F marks a score played for fun and is cut off before the number is read:
        // "F120" gives 120 with forFun set, "120" gives 120 without it.
        entry.forFun = !text.empty() && text[0] == L'F';
        entry.score = FieldToInt(entry.forFun ? text.substr(1) : text);
        DebugVar(0, L"   %s = %d (%s)", name.c_str(), entry.score, entry.forFun ? L"For Fun" : L"For Pts");
        // A check for the log only. With 100 local points, both 100 and 20 pass; another value is
        // reported, yet the sent score is still the one stored.
        if (name == _localName && entry.score != _rushpotPoints && entry.score != _rushpotPoints / 5) {
            DebugVar(0, L"   Doesn't match player's score of %d", _rushpotPoints);
            DebugFlush();
        }
        _rushpotScores[name] = entry;
    }
    _gotRushpotScores = true;
}

void ZarnLogic::ReceiveRatings(const std::vector<std::wstring>& fields) {
    if (!HasFieldsAfterCode(L"ReceiveRatings", fields, 1))
        return;
    DebugVar(0, L"ZarnLogic::ReceiveRatings()");
    const int pairs = ClampedCount(fields, 2);
    for (int k = 0; k < pairs; ++k) {
        const std::size_t at = 2 + 2 * static_cast<std::size_t>(k);
        if (_app)
            _app->_roster.SetRating(LowerName(fields[at]), FieldToInt(fields[at + 1]));
    }
}

void ZarnLogic::ReceiveInGame(const std::vector<std::wstring>& fields) {
    if (!HasFieldsAfterCode(L"ReceiveInGame", fields, 1))
        return;
    DebugVar(0, L"ZarnLogic::ReceiveInGame() - %s joined", fields[1].c_str());
    const std::wstring name = LowerName(fields[1]);
    if (_app) {
        _app->_roster.SetIncludedInScoring(name, true);
        _app->_roster.SetFinished(name, false);
    }
    DebugVar(0, L"   include %s in scoring: true", name.c_str());
    PlayersChanged();
}

void ZarnLogic::ReceiveAward(const std::vector<std::wstring>& fields) {
    if (!HasFieldsAfterCode(L"ReceiveAward", fields, 3))
        return;
    DebugVar(0, L"ZarnLogic::ReceiveAward()");
    LogicAward award;
    award.type = FieldToInt(fields[1]);
    award.amount = FieldToInt(fields[2]);
    award.quantity = FieldToInt(fields[3]);
    // The limit keeps messages from growing the list without end. Awards already held stay and the
    // newcomer is dropped.
    if (_awards.size() >= MAX_AWARDS) {
        DebugVar(-1, L"   ... %d awards already: award %s - %s dropped", static_cast<int>(MAX_AWARDS),
                 fields[1].c_str(), fields[2].c_str());
        return;
    }
    _awards.push_back(award);
    DebugVar(0, L"Received award %s - %s", fields[1].c_str(), fields[2].c_str());
    DebugVar(0, L"Awards received so far:");
    for (const LogicAward& a : _awards)
        DebugVar(0, L"   Type = %d, amount = %d, qty = %d", a.type, a.amount, a.quantity);
}
