/*
 * Runs the rushpot, where five questions are asked on panel 1 and, outside practice, again on
 * panel 2, with the points adding up to one total. DoState performs one numbered step; the next
 * follows from a delay, from a sound's end through ChangeStateSound, or from an animation through
 * CuePoint. Each panel goes from showing its boxes (5 to 16) through answering against the
 * countdown (17 to 21) to the review (26 to 46), where ScoreAnswer credits the answers.
 * _panelNumber picks the cast members in use, and the owner's _roundIndex, 5 to 9 here, picks the
 * question.
 */
#include "game/LogicRushpot.h"

#include "framework/audio/Channel.h"
#include "framework/audio/Sound.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/config/ConfigFile.h"
#include "game/AnswerInputField.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/QuestionRecord.h"
#include "game/ZarnLogic.h"
#include "screens/GameScreen.h"
#include "shell/Bot.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMatcher.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

// The %d takes a box number from 1 to 5, one above the array index that InitAnims counts with.
const wchar_t* const BOX_FILE = L"cfg/animations/rushpotanswerbox%d.cfg";
const wchar_t* const TEXT_FILE = L"cfg/animations/rushpottopanswertext.cfg";
const wchar_t* const POINTS_FILE = L"cfg/animations/rushpottopanswerpoints.cfg";
const wchar_t* const REVEAL_FILE = L"cfg/animations/rushpotanswerreveal.cfg";

// The listener passed here is the script itself, which is how animation cues reach Cue and
// CuePoint.
template <class T> T* Make(const wchar_t* file, CueListener* listener) {
    return new T(file, nullptr, listener, nullptr);
}

// Takes the pointer by reference so that the field itself becomes null and no deleted member can
// be reached through it.
template <class T> void SafeDeleteAs(T*& member) {
    Cast::SafeDelete(member);
    member = nullptr;
}

// The array is taken by reference with its size, so std::begin and std::end work on it. The test
// compares addresses and tells which group of cast members sent a cue.
template <class T> bool IsOneOf(const CastMember* m, T* const (&list)[LogicRushpot::QUESTIONS]) {
    return std::find(std::begin(list), std::end(list), m) != std::end(list);
}

// Plays without a listener, so the end of the sound moves nothing on. Use PlayTo, PlayOneOfTo or
// PlayInTurnTo when the script has to wait for the sound.
void PlainPlay(const wchar_t* id) {
    Sound::Play(id, nullptr, -1, 1);
}
void PlainPlayOneOf(const wchar_t* id) {
    Sound::PlayOneOf(id, nullptr, -1, 1, false);
}

// Adds in long long, where two ints cannot overflow, and then limits the result to the int range:
// INT_MAX plus 1 stays INT_MAX instead of wrapping to a negative score.
int AddClamped(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}

} // namespace

LogicRushpot::LogicRushpot(ZarnLogic* owner, GameTime* time, bool forPoints, int mode)
    : LogicSubScript(owner, time), _forPoints(forPoints), _playMode(mode) {
    SetName(L"LogicRushpot");
}

// The script owns every cast member made in InitAnims. They were given this object as their
// listener, so they go before it does.
LogicRushpot::~LogicRushpot() {
    SafeDeleteAs(_logo);
    SafeDeleteAs(_panel1);
    SafeDeleteAs(_panel2);
    SafeDeleteAs(_panel3);
    for (int i = 0; i < QUESTIONS; ++i) {
        SafeDeleteAs(_boxes1[i]);
        SafeDeleteAs(_texts1[i]);
        SafeDeleteAs(_points1[i]);
        SafeDeleteAs(_boxes2[i]);
        SafeDeleteAs(_texts2[i]);
        SafeDeleteAs(_points2[i]);
        SafeDeleteAs(_reveals1[i]);
        SafeDeleteAs(_reveals2[i]);
        SafeDeleteAs(_topBoxes[i]);
        SafeDeleteAs(_topTexts[i]);
    }
    SafeDeleteAs(_total);
    SafeDeleteAs(_totalScore);
    SafeDeleteAs(_totalLabel);
    SafeDeleteAs(_topAnswerAnim);
    SafeDeleteAs(_ssPoints);
    SafeDeleteAs(_ssPlus);
    SafeDeleteAs(_ssBonusPoints);
    SafeDeleteAs(_ssEquals);
    SafeDeleteAs(_ssTotalPoints);
    SafeDeleteAs(_ssSnowball);
    SafeDeleteAs(_ssX5);
    SafeDeleteAs(_ssX5Equals);
    SafeDeleteAs(_ssX5Total);
}

// Clears what is remembered per question before the base class starts the states. An index of -1
// means no matching answer, because 0 is a real one, the top answer.
void LogicRushpot::Start() {
    std::fill(std::begin(_matchIndex), std::end(_matchIndex), -1);
    std::fill(std::begin(_topFound), std::end(_topFound), false);
    LogicSubScript::Start();
}

void LogicRushpot::InitAnims() {
    CueListener* me = static_cast<CueListener*>(this);
    _logo = Make<CastMemberImage>(L"cfg/animations/rushpotlogo.cfg", me);
    _panel1 = Make<CastMemberImage>(L"cfg/animations/rushpotpanel1.cfg", me);
    // Panel 2 loads the same file as panel 1, so both share one layout and the same cue numbers.
    // CuePoint tells them apart by pointer, not by cue value.
    _panel2 = Make<CastMemberImage>(L"cfg/animations/rushpotpanel1.cfg", me);
    _panel3 = Make<CastMemberImage>(L"cfg/animations/rushpotpanel3.cfg", me);
    _logo->SetName(L"Logo");
    _panel1->SetName(L"Panel1");
    _panel2->SetName(L"Panel2");
    _panel3->SetName(L"Panel3");
    _panel1->UseTransparency(false);
    _panel2->UseTransparency(false);
    _panel3->UseTransparency(false);

    _topAnswerAnim = Make<CastMemberImage>(L"cfg/animations/rushpottopansweranim.cfg", me);
    _total = Make<CastMemberImage>(L"cfg/animations/rushpottotal.cfg", me);
    _totalScore = Make<CastMemberTextImage>(L"cfg/animations/rushpottopanswertotalpoints.cfg", me);
    _totalLabel = Make<CastMemberTextImage>(L"cfg/animations/rushpottotal.cfg", me);
    _ssPoints = Make<CastMemberTextImage>(L"cfg/animations/scoresummaryrushpotpoints.cfg", me);
    _ssPlus = Make<CastMemberTextImage>(L"cfg/animations/scoresummaryplus2.cfg", me);
    _ssBonusPoints = Make<CastMemberTextImage>(L"cfg/animations/scoresummarybonuspoints.cfg", me);
    _ssEquals = Make<CastMemberTextImage>(L"cfg/animations/scoresummaryequals.cfg", me);
    _ssTotalPoints = Make<CastMemberTextImage>(L"cfg/animations/scoresummarytotalpoints.cfg", me);
    _ssSnowball = Make<CastMemberImage>(L"cfg/animations/scoresummarysnowball.cfg", me);
    _ssX5 = Make<CastMemberTextImage>(L"cfg/animations/scoresummaryx5.cfg", me);
    _ssX5Equals = Make<CastMemberTextImage>(L"cfg/animations/scoresummaryx5.cfg", me);
    // The three times-five texts share one file; state 51 starts them in animation states 0, 1 and
    // 2 to make them differ.
    _ssX5Total = Make<CastMemberTextImage>(L"cfg/animations/scoresummaryx5.cfg", me);
    _topAnswerAnim->SetName(L"TopAnswerAnim");
    _total->SetName(L"Total");
    _totalScore->SetName(L"TotalScore");
    _totalLabel->SetName(L"TotalLabel");
    _ssPoints->SetName(L"ScoreSummaryPoints");
    _ssPlus->SetName(L"ScoreSummaryPlus");
    _ssBonusPoints->SetName(L"ScoreSummaryBonusPoints");
    _ssEquals->SetName(L"ScoreSummaryEquals");
    _ssTotalPoints->SetName(L"ScoreSummaryTotalPoints");
    _ssSnowball->SetName(L"ScoreSummarySnowball");
    _ssX5->SetName(L"ScoreSummaryX5");
    _ssX5Equals->SetName(L"ScoreSummaryX5Equals");
    _ssX5Total->SetName(L"ScoreSummaryX5Total");

    for (int i = 0; i < QUESTIONS; ++i) {
        wchar_t box[64];
        // The longest path needs 36 characters and the terminator, so 64 is enough. The same box
        // file serves panel 1, panel 2 and the top answer panel at this index.
        swprintf(box, 64, BOX_FILE, i + 1);
        _boxes1[i] = Make<CastMemberImage>(box, me);
        _texts1[i] = Make<CastMemberTextImage>(TEXT_FILE, me);
        _points1[i] = Make<CastMemberTextImage>(POINTS_FILE, me);
        _reveals1[i] = Make<CastMemberImage>(REVEAL_FILE, me);
        _boxes2[i] = Make<CastMemberImage>(box, me);
        _texts2[i] = Make<CastMemberTextImage>(TEXT_FILE, me);
        _points2[i] = Make<CastMemberTextImage>(POINTS_FILE, me);
        _reveals2[i] = Make<CastMemberImage>(REVEAL_FILE, me);
        _topBoxes[i] = Make<CastMemberImage>(box, me);
        _topTexts[i] = Make<CastMemberTextImage>(TEXT_FILE, me);
        _boxes1[i]->SetName(L"Answers1");
        _texts1[i]->SetName(L"Answers1Text");
        _points1[i]->SetName(L"Answers1Points");
        _reveals1[i]->SetName(L"Answers1Reveal");
        _boxes2[i]->SetName(L"Answers2");
        _texts2[i]->SetName(L"Answers2Text");
        _points2[i]->SetName(L"Answers2Points");
        _reveals2[i]->SetName(L"Answers2Reveal");
        _topBoxes[i]->SetName(L"TopAnswer");
        _topTexts[i]->SetName(L"TopAnswerText");
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers

int LogicRushpot::QuestionPosition() const {
    const int q = _owner->_roundIndex - 5;
    return q > 4 || q < 0 ? 0 : q;
}

// Takes a slot index, not a board position: board positions 0 to 4 are slots 4 to 8. Gives null
// outside the table, so callers test the result.
QuestionRecord* LogicRushpot::QuestionAt(int index) const {
    const auto& table = _owner->_questionSlots;
    return index >= 0 && index < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(index)] : nullptr;
}

// Panel 2 gives the second set and any other number the first. A position outside 0 to 4 gives
// null.
CastMemberTextImage* LogicRushpot::GetText(int panel, int q) const {
    if (q < 0 || q >= QUESTIONS)
        return nullptr;
    return panel == 2 ? _texts2[q] : _texts1[q];
}
CastMemberTextImage* LogicRushpot::GetPoints(int panel, int q) const {
    if (q < 0 || q >= QUESTIONS)
        return nullptr;
    return panel == 2 ? _points2[q] : _points1[q];
}
CastMemberImage* LogicRushpot::GetBox(int panel, int q) const {
    if (q < 0 || q >= QUESTIONS)
        return nullptr;
    return panel == 2 ? _boxes2[q] : _boxes1[q];
}

// Counts the mark 2 that RevealAnswerBox leaves on a text of the current panel. State 6 sets the
// marks to 0, so the count starts afresh with each panel, and a passed question is not counted.
int LogicRushpot::AnsweredOnPanel() {
    int n = 0;
    for (CastMemberTextImage** t = Texts(); t != Texts() + QUESTIONS; ++t)
        n += (*t)->_textMark == 2;
    return n;
}

// Word members are numbered from 1, so the highest usable number is WORD_SLOTS - 1 and longer
// questions are cut to it. Null means there is no word whose removal could be waited for, which
// states 20 and 45 test.
CastMember* LogicRushpot::LastWord() const {
    QuestionRecord* q = _owner->GetCurrentQuestion();
    const int words = q ? std::min(q->GetWordCount(), ZarnLogic::WORD_SLOTS - 1) : 0;
    return words > 0 ? _owner->GetWordMember(words) : nullptr;
}

bool LogicRushpot::IsPlaying(int channel) const {
    return Channel::GetChannel(channel)->IsPlaying();
}

// Reads a layout number from the member's own animation file. A missing member or file gives 0,
// which callers take as no offset.
int LogicRushpot::Define(const CastMemberImage* member, const wchar_t* key) const {
    const ConfigFile* config = member ? member->AnimConfig() : nullptr;
    return config ? config->Value(L"Defines", key, L"NoDefault").AsInt() : 0;
}

// The three helpers below hand over this script and a state; when the sound ends, that state
// arrives in ChangeStateSound. They differ in how the sound is picked for the id.
void LogicRushpot::PlayOneOfTo(const wchar_t* id, int state) {
    Sound::PlayOneOf(id, 0, static_cast<CueListener*>(this), state, 1, false);
}
void LogicRushpot::PlayInTurnTo(const wchar_t* id, int state) {
    Sound::PlayInOrder(id, 0, static_cast<CueListener*>(this), state, 1, false, true);
}
void LogicRushpot::PlayTo(const wchar_t* id, int state) {
    Sound::Play(id, 0, static_cast<CueListener*>(this), state, 1);
}

// ---------------------------------------------------------------------------------------------
// The board

void LogicRushpot::RevealAnswerBox(CastMemberTextImage* text, CastMemberImage* box, const std::wstring& answer,
                                   bool top) {
    if (!text || !box)
        return;
    text->StartAnimation(top ? 2 : 0, false);
    text->SetText(answer, false);
    // This mark is what counts the question as answered: AnsweredOnPanel adds it up and state 21
    // passes over marked positions.
    text->_textMark = 2;
    int yAdjust = 0;
    if (IsAnswerTextTooWide(text, top)) {
        text->SetSpacing(-1, true);
        if (IsAnswerTextTooWide(text, top)) {
            text->SetFont(ConfigFile::GetRegisteredFont(L"ANSWERS_SMALLER"));
            // The smaller font sits 2 units lower in the box; the amount goes into the Move below,
            // after the final size is known.
            yAdjust = 2;
            if (IsAnswerTextTooWide(text, top)) {
                text->SetSpacing(-1, true);
                if (IsAnswerTextTooWide(text, top))
                    text->SetSpacing(-2, true);
            }
        }
    }
    // The offsets come from the text's file, while RevealAnswerPoints takes them from the box's
    // file.
    const int dx = Define(text, L"POS_OFFSETX");
    const int dy = Define(text, L"POS_OFFSETY");
    text->Move(box->GetX() + dx, box->GetY() + dy + yAdjust, true);
    Sound::Play(L"AU_ANSWER_REVEAL_DING", nullptr, -1, 1);
}

// Compares strictly, so a text exactly as wide as the limit still fits: with a limit of 200, 200
// stays and 201 is shrunk. Top answers have a limit of their own.
bool LogicRushpot::IsAnswerTextTooWide(CastMemberTextImage* text, bool top) {
    const int limit = Define(text, top ? L"TEXT_TOP_ANSWER_WIDTH" : L"TEXT_WIDTH");
    return limit < text->GetTextW();
}

// Starts the animation that leads to scoring: its cue value 2 takes state 32 to 33 in CuePoint,
// and its value 1 plays the groan when there was no answer. With q out of range the sound plays
// but no such cue follows.
void LogicRushpot::StartAnswerReveal(int q) {
    PlainPlay(L"AU_RUSH_POT_PREREVEAL");
    if (q < 0 || q >= QUESTIONS)
        return;
    CastMemberImage* reveal = Reveals()[q];
    CastMemberImage* box = Boxes()[q];
    reveal->StartAnimation(0, false);
    reveal->Move(box->GetX() + 6, box->GetY() + 1, true);
}

// The sound depends on whether the answer scored and plays even when there is no text or box to
// draw on.
void LogicRushpot::RevealAnswerPoints(int points, CastMemberTextImage* pointsText, CastMemberImage* box) {
    PlainPlay(points != 0 ? L"AU_COUNTDOWN_APPEARS" : L"AU_RUSH_POT_NO_POINTS");
    if (!pointsText || !box)
        return;
    pointsText->StartAnimation(0, false);
    pointsText->SetTextNumber(points, false);
    pointsText->Move(box->GetX() + Define(box, L"POS_POINTS_OFFSETX"), box->GetY() + Define(box, L"POS_POINTS_OFFSETY"),
                     true);
}

// Places the running total by the offsets of the total box, so _total has to be started before
// this is called; state 25 does that on panel 1, ahead of the first ScoreAnswer.
void LogicRushpot::ShowBonusTotal() {
    _totalScore->StartAnimation(1, false);
    _totalScore->Move(_total->GetX() + Define(_total, L"POS_POINTS_OFFSETX"),
                      _total->GetY() + Define(_total, L"POS_POINTS_OFFSETY"), true);
    _totalScore->SetTextNumber(_owner->_rushpotPoints, false);
    // Three digits need tighter spacing to fit: 99 is drawn normally, 100 is drawn closer.
    if (_owner->_rushpotPoints >= 100)
        _totalScore->SetSpacing(-1, true);
}

// Sends the whole board to one phase. The members number their states differently, so fixed steps
// are added: s = 50 gives 50 for panel 1, 54 for the total score and panel 2, 52 for panel 2's
// boxes and 56 for the top answer panel.
void LogicRushpot::SetPanelsState(int s) {
    _panel1->ChangeState(s);
    for (int i = 0; i < QUESTIONS; ++i) {
        _boxes1[i]->ChangeState(s);
        _texts1[i]->ChangeState(s);
        _points1[i]->ChangeState(s);
        _reveals1[i]->ChangeState(s);
    }
    _total->ChangeState(s);
    _totalScore->ChangeState(s + 4);
    _totalLabel->ChangeState(s);
    // Panel 2 and the top answer panel take part once they have been started, so a change of state
    // does not reach members that were never on screen.
    if (_panelNumber == 2) {
        _panel2->ChangeState(s + 4);
        for (int i = 0; i < QUESTIONS; ++i) {
            _boxes2[i]->ChangeState(s + 2);
            _texts2[i]->ChangeState(s + 2);
            _points2[i]->ChangeState(s + 2);
            _reveals2[i]->ChangeState(s);
        }
    }
    if (_topPanelShown) {
        _panel3->ChangeState(s + 6);
        for (int i = 0; i < QUESTIONS; ++i) {
            _topBoxes[i]->ChangeState(s + 6);
            _topTexts[i]->ChangeState(s + 6);
        }
    }
    QuestionRecord* q = _owner->GetCurrentQuestion();
    // Uses the same limit as LastWord, so the loop stays within the word slots.
    const int words = q ? std::min(q->GetWordCount(), ZarnLogic::WORD_SLOTS - 1) : 0;
    for (int i = 1; i <= words; ++i)
        if (CastMemberTextImage* word = _owner->GetWordMember(i))
            word->ChangeState(s);
}

// ---------------------------------------------------------------------------------------------
// Cues

void LogicRushpot::Cue(CastMember* /*member*/, int /*code*/, const std::wstring& /*text*/) {}

// The countdown has run out. A null member is refused first, so a missing countdown cannot compare
// equal to it and is not used below.
void LogicRushpot::Cue(CastMember* member, int code, int /*value*/) {
    CastMemberCountdownTimer* countdown = _owner->GetCountdown();
    if (code != 0 || !member || member != static_cast<CastMember*>(countdown) || _ending)
        return;
    // Set before the early return below, because state 19 reads it to decide between ending the
    // panel and going to the next question.
    _panelOver = true;
    _owner->LockAnswerInput();
    countdown->ChangeState(100);
    // An answer taken before the time ran out, in this frame, still goes on the board: state
    // 19 shows it and then ends the panel.
    if (!_owner->GetTypedAnswer().empty() && GetNextState() == 19)
        return;
    _owner->ClearAnswerText();
    ChangeState(23);
}

// Animations report cue 13 with a value, and the sender and the value together choose the next
// state. Once _ending is set, cues are ignored so that they cannot interfere with the change to
// 58.
void LogicRushpot::CuePoint(CastMember* m, int cue, int value) {
    if (cue != 13 || !m || _ending)
        return;
    const bool reveal = IsOneOf(m, _reveals1) || IsOneOf(m, _reveals2);
    if (m == _logo && value == 1)
        ChangeState(3);
    else if ((m == _panel1 || m == _panel2) && value == 1)
        ChangeState(6);
    else if ((m == _panel1 || m == _panel2) && value == 2)
        ChangeState(49);
    else if (m == _panel3 && value == 1)
        ChangeState(39);
    else if ((m == _boxes1[4] || m == _boxes2[4]) && value == 1)
        ChangeState(7);
    else if (m == _topBoxes[4] && value == 1)
        ChangeState(40);
    else if (m == _panel1 && value == 62)
        ChangeState(57);
    else if (m == _ssTotalPoints && value == 1)
        ChangeState(56);
    else if (reveal && value == 1 && _noAnswer)
        Sound::PlayOneOf(L"AU_ANSWER_AWWW", nullptr, -1, 1, false);
    else if (reveal && value == 2 && GetState() == 32)
        ChangeState(33);
}

void LogicRushpot::ChangeStateSound(int state, int delay) {
    // The times-five voice-over may end before the total has been multiplied: 52 waits for 51.
    if (state == 52 && !_timesFiveApplied) {
        // If the voice-over ends after 600 ms, 51 is still to come at 1000 ms, so the end is just
        // noted and 51 goes to 52 itself. If it ends after 2500 ms, the total is already
        // multiplied and 52 starts directly.
        _timesFiveVoiceDone = true;
        return;
    }
    ChangeState(state, delay);
}

// ---------------------------------------------------------------------------------------------
// The player's answer, pass and the end request

void LogicRushpot::VerifyAnswer() {
    if (_ending)
        return;
    const int q = QuestionPosition();
    AnswerInputField* input = _owner->GetAnswerInput();
    const std::wstring text = input ? input->GetText() : _owner->GetTypedAnswer();
    bool duplicate = false;
    // Panel 1's texts and match indexes stay in place while panel 2 is answered, and q is the same
    // question on both, so one comparison per question is enough.
    if (_panelNumber == 2) {
        if (text == _texts1[q]->GetText()) {
            duplicate = true;
        } else if (QuestionRecord* question = _owner->GetCurrentQuestion()) {
            const int match = question->BestMatch(text);
            // A different wording still counts as a repeat when it matches the same listed answer.
            // Two answers that match nothing both have -1 and must not count as the same, hence
            // the test for -1.
            duplicate = match != -1 && match == _matchIndex[q];
        }
    }
    if (duplicate) {
        DebugVar(0, L"LogicRushpot::VerifyAnswer() - already given on panel 1");
        PlainPlay(L"AU_GOT_THAT_ANSWER");
        PlainPlayOneOf(L"VO_GOT_THAT_ANSWER");
        _owner->ClearAnswerText();
        _owner->EnableAnswerInput();
        return;
    }
    // The typed answer is not cleared here, since state 19 still has to put it on the board.
    _owner->LockAnswerInput();
    CastMemberCountdownTimer* countdown = _owner->GetCountdown();
    // The remark is left out on the last question and when time is short: 13 seconds left allows
    // it, 12 does not.
    if (q != 4 && countdown && countdown->GetSecondsLeft() > 12)
        PlainPlayOneOf(L"VO_MISC_COMMENT");
    ChangeState(19);
}

// Clears the answer before going to state 19, which then reveals nothing. The position stays
// unmarked, so the search in state 21 comes back to it as long as time remains.
void LogicRushpot::PassAnswer() {
    if (_ending)
        return;
    _owner->LockAnswerInput();
    _owner->ClearAnswerText();
    ChangeState(19);
}

// Ends a practice game early, cleaning up as much as the current state has put on screen, and
// leads to the announcement in 58. In any other game the request is ignored.
void LogicRushpot::EndAsap() {
    if (!_owner->_practiceMode)
        return;
    DebugVar(0, L"LogicRushpot::EndAsap() - in state %d", GetState());
    // An animation still running (a panel sliding in) would otherwise replace the change to 58.
    _ending = true;
    // ChangeStateSound does not look at _ending, so the script is taken off the channels before
    // they are stopped; the end of a sound then cannot choose another state.
    Channel::DetachCueListener(static_cast<CueListener*>(this));
    Channel::StopAll();
    if (GetState() > 10)
        if (CastMemberCountdownTimer* countdown = _owner->GetCountdown())
            countdown->ChangeState(100);
    // From state 8 on, the answer controls and the board may be showing, so they are taken away as
    // well.
    if (GetState() > 7) {
        _owner->RemoveQuestionWordsFast();
        _owner->HideAnswerButtons();
        SetPanelsState(50);
        _topAnswerAnim->ChangeState(200);
    }
    ChangeState(58, 750);
}

// ---------------------------------------------------------------------------------------------
// Scoring one reviewed answer

void LogicRushpot::ScoreAnswer() {
    const int q = QuestionPosition();
    QuestionRecord* question = _owner->GetCurrentQuestion();
    std::wstring text = Texts()[q]->GetText();
    const int index = question ? question->BestMatch(text) : -1;
    // Kept for panel 2, where VerifyAnswer uses it to recognise a repeated answer.
    _matchIndex[q] = index;
    // Index 0 is the top answer. Once found on either panel the flag stays set, so panel 2's
    // review also honours a top answer given on panel 1.
    if (!_topFound[q] && index == 0)
        _topFound[q] = true;
    ZarnMatcher* matcher = _owner->_app ? _owner->_app->_matcher : nullptr;
    const std::wstring id = question ? question->GetId() : std::wstring();
    // An index of 0 or more implies that there is a question, since a missing one gives -1, so
    // question can be used here.
    if (index >= 0) {
        _reviewPoints = question->GetAnswerPoints(index);
        if (matcher)
            matcher->SendCorrectAnswer(id, question->GetAnswerId(index));
    } else {
        _reviewPoints = 0;
        // In a game for fun an unmatched answer is reported as a single space and not as what the
        // player typed.
        if (!_forPoints)
            text = L" ";
        if (matcher)
            matcher->SendIncorrectAnswer(id, text);
    }
    ++_reviewedCount;
    _owner->_rushpotPoints = AddClamped(_owner->_rushpotPoints, _reviewPoints);
    DebugVar(0, L"   answer '%s' matched %d for %d points, total %d", text.c_str(), index, _reviewPoints,
             _owner->_rushpotPoints);
    ShowBonusTotal();
    // Tested after the new points are in, so the answer that reaches GOAL already counts as the
    // winning one for state 34.
    _goalReached = _owner->_rushpotPoints >= GOAL;
    RevealAnswerPoints(_reviewPoints, PointTexts()[q], Boxes()[q]);
}

// ---------------------------------------------------------------------------------------------
// The states

void LogicRushpot::DoState(int state) {
    auto log = [&](const wchar_t* label) { DebugVar(0, L"LogicRushpot::DoState( %d ) - %s", state, label); };
    ZarnLogic* o = _owner;
    CastMemberCountdownTimer* countdown = o->GetCountdown();
    // Read once before the switch. A state that calls AdvanceQuestionSlot must not use q
    // afterwards for the new question; the next state reads it again.
    const int q = QuestionPosition();

    switch (state) {
    // Panels and questions.
    case 0:
        log(L"Start [immed]");
        if (TheBot)
            TheBot->SetPhase(1);
        _counter = 0;
        ChangeState(1);
        break;

    case 1:
        // This state repeats while it waits, and the counter makes the log line and the hiding of
        // the score lists happen just once.
        if (_counter == 0) {
            log(L"Prepare script [timed]");
            if (GameScreen* screen = GameScreenOf(o->_app))
                if (screen->AreScoreListsShown())
                    screen->AnimateScoreLists(false);
            ++_counter;
        }
        // The rushpot uses slots 4 to 8, so nine questions have to be there. Until then the state
        // looks again every 100 ms.
        if (o->_questionCount < 9) {
            ChangeState(1, 100);
            break;
        }
        // One below the first rushpot question; the advance then moves to 5, which is board
        // position 0.
        o->_roundIndex = 4;
        o->AdvanceQuestionSlot();
        _panelNumber = 1;
        if (TheBot)
            TheBot->SetPhase(1);
        o->_rushpotPoints = 0;
        // The total, the goal flags and the per-question memory are reset here and not at the
        // start of panel 2, because they span both panels.
        _goalReached = _goalAnnounced = _topPanelShown = false;
        std::fill(std::begin(_topFound), std::end(_topFound), false);
        std::fill(std::begin(_matchIndex), std::end(_matchIndex), -1);
        ChangeState(2, o->_practiceMode ? 7000 : 1000);
        break;

    case 2:
        log(L"Show the logo [anim]");
        PlainPlay(L"AU_RUSH_POT_THEME");
        _logo->StartAnimation(0, false);
        break;

    case 3:
        log(L"Instruction, part I [timed]");
        ChangeState(4, 1100);
        break;

    case 4:
        log(L"Instruction, part II [VO]");
        if (o->_practiceMode)
            ChangeState();
        else
            PlayOneOfTo(_forPoints ? L"VO_RUSH_POT_SETUP" : L"VO_RP_FOR_FUN", 5);
        break;

    // Entered once per panel, from 4 and again from 49. The panel's cue value 1 brings state 6.
    case 5:
        log(L"Display panel 1 [anim]");
        ZarnMP::SetChatAllowed(false);
        PanelImage()->StartAnimation(0, false);
        break;

    case 6: {
        log(L"Display answer boxes [anim]");
        // The channel is kept because this voice-over has no listener; state 10 asks the channel
        // whether it is still speaking.
        if (_panelNumber == 1)
            _canPassChannel = Sound::PlayOneOf(L"VO_RUSH_POT_CAN_PASS", nullptr, -1, 1, false);
        CastMemberImage* panel = PanelImage();
        const int x = panel->GetX() + Define(panel, L"OFFSETX");
        const int y = panel->GetY() + Define(panel, L"OFFSETY");
        for (int i = 0; i < QUESTIONS; ++i) {
            // Without this reset, AnsweredOnPanel could count marks that do not belong to this
            // panel's answers.
            Texts()[i]->_textMark = 0;
            Boxes()[i]->StartAnimation(0, false);
            // All five boxes get the same base position. Each was made from its own numbered file.
            Boxes()[i]->Move(x, y, true);
        }
        break;
    }

    case 7:
        log(L"Show input box [timed]");
        o->ShowAnswerInput(1);
        ChangeState(8, 200);
        break;

    case 8:
        log(L"Show submit button [timed]");
        if (CastMemberButton* submit = o->GetSubmitButton())
            submit->ChangeState(1);
        ChangeState(9, 200);
        break;

    case 9:
        log(L"Show pass button [immed]");
        if (CastMemberButton* pass = o->GetPassButton())
            pass->ChangeState(1);
        ChangeState();
        break;

    case 10:
        log(L"Start the countdown, part I [VO or timed]");
        // Checks again every 50 ms until the passing hint from state 6 is over, so the countdown's
        // voice-overs do not talk across it.
        if (_panelNumber == 1 && IsPlaying(_canPassChannel)) {
            ChangeState(10, 50);
        } else if (_panelNumber == 2) {
            DebugVar(0, L"   ... waiting for VO to cue");
            PlayOneOfTo(L"VO_RUSH_POT_PLAYER2_DUP_ANSWER", 11);
        } else {
            DebugVar(0, L"   ... cuing after 250 mils");
            ChangeState(12, 250);
        }
        break;

    case 11:
        log(L"Start the countdown, part II [timed]");
        ChangeState(12, 250);
        break;

    case 12: {
        log(L"Start the countdown, part III [VO]");
        // Panel 2 gets five seconds more. With an answer time of 45, panel 1 announces 45 and
        // panel 2 announces 50; any other length has no voice-over and goes straight on. State 14
        // repeats this sum, and the two have to agree or the announced time would be wrong.
        const int t = o->GetAnswerTime() + (_panelNumber == 2 ? 5 : 0);
        if (t == 45)
            PlayOneOfTo(L"VO_RUSH_POT_45_CLOCK", 13);
        else if (t == 50)
            PlayOneOfTo(L"VO_RUSH_POT_50_CLOCK", 13);
        else
            ChangeState(13);
        break;
    }

    case 13:
        log(L"Start the countdown, part IV [timed]");
        ChangeState(14, 250);
        break;

    case 14:
        log(L"Start the countdown, part V [timed]");
        if (countdown) {
            countdown->Start(o->GetAnswerTime() + (_panelNumber == 2 ? 5 : 0));
            countdown->StartAnimation(1, false);
        }
        PlainPlay(L"AU_COUNTDOWN_APPEARS");
        ChangeState(15, 500);
        break;

    case 15:
        log(L"Start the countdown, part VI [VO]");
        PlayOneOfTo(L"VO_RUSH_POT_1_START", 16);
        break;

    case 16:
        log(L"Start the countdown music [immed]");
        _musicChannel = Sound::Play(L"AU_THINK25", 999, nullptr, -1, 1);
        // These flags belong to one panel. They are cleared before StartCountdown, and a
        // _panelOver left from panel 1 would make state 18 end panel 2 at once.
        _allAnswersGiven = false;
        o->_noPass = false;
        _panelOver = false;
        if (countdown)
            countdown->StartCountdown();
        ChangeState();
        break;

    case 17:
        log(L"Show the question, part I [immed]");
        o->ShowQuestionWords();
        _counter = 0;
        // Input opens before the words are placed, so an answer may arrive while state 18 is still
        // at work.
        o->EnableAnswerInput();
        ChangeState(18);
        break;

    case 18: {
        if (_counter == 0)
            log(L"Show the question, part II [timer or answer]");
        if (_panelOver) {
            ChangeState(23);
            break;
        }
        QuestionRecord* question = o->GetCurrentQuestion();
        const int words = question ? question->GetWordCount() : 0;
        // Places one word per pass and calls itself again. With three words, passes 1 to 3 place
        // them and pass 4 stops without choosing a state; from there the answer, a pass or the
        // countdown moves the script on.
        ++_counter;
        if (_counter <= words) {
            o->PlaceQuestionWords(_counter);
            ChangeState(18);
        }
        break;
    }

    case 19:
        log(L"Next question [immed]");
        // Reached after an answer and after a pass; a pass has cleared the text, so nothing goes
        // on the board. This comes before ClearAnswerText, which would lose the answer.
        if (!o->GetTypedAnswer().empty())
            RevealAnswerBox(Texts()[q], Boxes()[q], o->GetTypedAnswer(), false);
        if (_panelOver) {
            o->ClearAnswerText();
            ChangeState(23);
            break;
        }
        _counter = 0;
        // Noted while this question is still the current one, for the check in state 20.
        _lastWordMember = LastWord();
        o->ClearAnswerText();
        ChangeState(20);
        break;

    case 20:
        log(L"Remove the question [anim]");
        o->RemoveQuestionWordsFast();
        // A question without words has no word to wait for.
        if (!_lastWordMember)
            ChangeState(QUESTION_DONE);
        break;

    case 21: {
        log(L"Set up the next question [immed]");
        const int n = AnsweredOnPanel();
        DebugVar(0, L"   %d questions answered so far", n);
        // With four answered, one question is left and a pass would have nowhere else to go.
        if (n == 4)
            o->_noPass = true;
        if (n == 5)
            _panelOver = true;
        if (_panelOver) {
            DebugVar(0, L"   All answers given for this panel");
            _allAnswersGiven = true;
            if (countdown)
                countdown->ChangeState(100);
            ChangeState(23);
            break;
        }
        DebugVar(0, L"   Go to next question, wrapping if necessary");
        // One position past the current one: _roundIndex 7 is position 2, so the search starts at
        // 3. From 9 it would be 5, which wraps to 0.
        int p = o->_roundIndex - 4;
        if (p > 4 || p < 0)
            p = 0;
        // Looks for the next unanswered position, going round from 4 to 0. It ends because a panel
        // with five answers has already left this state above.
        while (Texts()[p]->_textMark == 2)
            p = p + 1 > 4 ? 0 : p + 1;
        // Set one below the wanted question, as the advance moves on to it: position 3 sets 7 and
        // ends at 8.
        o->_roundIndex = p + 4;
        o->AdvanceQuestionSlot();
        ChangeState(17);
        break;
    }

    case 22:
        log(L"Timer ran out [immed]");
        _panelOver = true;
        o->LockAnswerInput();
        o->ClearAnswerText();
        if (countdown)
            countdown->ChangeState(100);
        ChangeState(23);
        break;

    case 23:
        log(L"All answers given, part I [timed]");
        // Several ways lead here, by time and by a full board, so the music is faded if its
        // channel is still playing.
        if (IsPlaying(_musicChannel))
            Channel::GetChannel(_musicChannel)->FadeOut(1000);
        PlainPlay(L"AU_RUSH_POT_PLAYER_DONE");
        o->RemoveQuestionWordsFast();
        o->HideAnswerButtons();
        ChangeState(24, 500);
        break;

    case 24:
        log(L"All answers given, part II [timed]");
        if (_allAnswersGiven)
            PlainPlayOneOf(L"VO_MISC_POSITIVE");
        PlainPlayOneOf(L"AU_APPLAUSE");
        ChangeState(25, 2200);
        break;

    case 25:
        log(L"All answers given, part III [VO or timed]");
        _counter = 0;
        // The total box and its label are started once and stay for panel 2, whose points add to
        // the same total.
        if (_panelNumber == 1) {
            _total->StartAnimation(1, false);
            _totalLabel->StartAnimation(2, false);
            _totalLabel->ChangeState(5);
            _totalLabel->SetText(_forPoints ? L"POINTS TOTAL" : L"FOR FUN TOTAL", false);
        }
        // Back to one below the first question, since state 27 advances at the start of each
        // review and would otherwise begin in the wrong place.
        o->_roundIndex = 4;
        if (_panelNumber == 1)
            PlayOneOfTo(_forPoints ? L"VO_RUSH_POT_1_SCORE" : L"VO_RP_REVEAL_NO_POINTS", 26);
        else if (!_forPoints || _goalReached)
            PlayTo(L"VO_RP_WRAPUP3", 26);
        else
            PlayOneOfTo(L"VO_RP_WRAPUP", 26);
        break;

    // Review, scoring and the result.
    case 26:
        log(L"Review answers, part I [timed]");
        ChangeState(27, 500);
        break;

    case 27:
        log(L"Review answers, part II [VO]");
        // Each pass through the review takes the next question, so state 46 can return to 26
        // without touching the index.
        o->AdvanceQuestionSlot();
        o->ShowQuestionWords();
        _counter = 0;
        _lastWordMember = LastWord();
        // Once the goal is reached the rest goes quickly: no recap, no reveal animation and no top
        // answer voice-over, but the answers are still scored and reported.
        if (_goalReached)
            ChangeState(31, 100);
        else
            PlayInTurnTo(L"VO_RUSH_POT_1_RECAP", 28);
        break;

    case 28:
        log(L"Show recap, part I [timed]");
        ChangeState(29, 500);
        break;

    case 29: {
        if (_counter == 0)
            log(L"Show recap, part II [timed]");
        QuestionRecord* question = o->GetCurrentQuestion();
        const int words = question ? question->GetWordCount() : 0;
        // Works like state 18, but here the pass after the last word leads on to 30 after a second
        // instead of waiting for the player.
        ++_counter;
        if (_counter <= words) {
            o->PlaceQuestionWords(_counter);
            ChangeState(29);
        } else {
            _lastWordMember = LastWord();
            ChangeState(30, 1000);
        }
        break;
    }

    case 30:
        log(L"Show recap, part III [VO]");
        PlayInTurnTo(L"VO_RUSH_POT_2_RECAP", 31);
        break;

    case 31:
        log(L"Show points, part I [timed]");
        // Set before the reveal starts in 32, because the animation's first cue reads it to decide
        // on the groan.
        _noAnswer = Texts()[q]->GetText().empty();
        ChangeState(32, _noAnswer ? 500 : 1);
        break;

    case 32:
        log(L"Show points, part II [anim]");
        if (_noAnswer)
            PlainPlayOneOf(L"VO_RUSH_POT_NO_ANSWER");
        // Without the reveal animation there is no cue to bring state 33, so this path has to move
        // on by itself.
        if (_goalReached)
            ChangeState();
        else
            StartAnswerReveal(q);
        break;

    case 33:
        log(L"Show points, part III [timed]");
        ScoreAnswer();
        ChangeState(34, 500);
        break;

    case 34:
        log(L"Show points, part IV [VO]");
        _counter = 0;
        // The win is celebrated once: the first answer that reaches the goal leads to 35, and
        // later ones go straight to 38. With another play mode this branch is not taken, and the
        // applause goes by points alone.
        if (_playMode == 0 && _goalReached) {
            if (!_goalAnnounced) {
                _goalAnnounced = true;
                ChangeState();
            } else {
                ChangeState(38);
            }
        } else if (_reviewPoints == 0) {
            PlayTo(L"AU_APPLAUSE1", 38);
        } else if (_reviewPoints >= 30) {
            PlayTo(L"AU_APPLAUSE3", 38);
        } else {
            PlayOneOfTo(L"AU_APPLAUSE", 38);
        }
        break;

    case 35:
        log(L"Won, part I [VO]");
        if (_forPoints && o->_app)
            o->_app->_roster.SetRushpotFlag(o->_localName, true);
        PlayOneOfTo(L"VO_RUSH_POT_200_POINTS", 36);
        break;

    case 36:
        log(L"Won, part II [VO]");
        PlainPlay(L"AU_APPLAUSE_LONG");
        PlayTo(L"AU_RUSH_POT_GOT_200", 37);
        break;

    case 37:
        log(L"Won, part III [VO]");
        o->RemoveQuestionWordsFast();
        if (_forPoints) {
            // Lets state 38 say the line about playing on once. The game for fun says it below,
            // and the condition in 38 leaves that game out.
            _continueSaid = false;
            PlayOneOfTo(L"VO_RUSH_POT_200_BONUS", 38);
        } else {
            PlainPlayOneOf(L"VO_RUSH_POT_200_CONTINUE");
            ChangeState(38, 500);
        }
        break;

    case 38:
        log(L"Show top answer panel, part I [anim]");
        // The line is said while questions remain: on panel 1 at any position, on panel 2 not
        // after the last.
        if (_goalReached && _forPoints && !_continueSaid && (q < 4 || _panelNumber == 1)) {
            PlainPlayOneOf(L"VO_RUSH_POT_200_CONTINUE");
            _continueSaid = true;
        }
        // Outside practice the same questions come again on panel 2, so panel 1's review passes
        // over the top answers, which would give them away.
        if (_panelNumber == 1 && !o->_practiceMode) {
            _counter = 0;
            ChangeState(45);
        } else if (!_topPanelShown) {
            _panel3->StartAnimation(0, false);
            _topPanelShown = true;
        } else {
            ChangeState(40);
        }
        break;

    case 39: {
        log(L"Show top answer panel, part II [anim]");
        const int x = _panel3->GetX() + Define(_panel3, L"OFFSETX");
        const int y = _panel3->GetY() + Define(_panel3, L"OFFSETY");
        for (int i = 0; i < QUESTIONS; ++i) {
            _topTexts[i]->_textMark = 0;
            _topBoxes[i]->StartAnimation(2, false);
            _topBoxes[i]->Move(x, y, true);
        }
        _topAnswerAnim->StartAnimation(0, false);
        break;
    }

    case 40:
        log(L"Show top answer, part I [VO]");
        _topAnswerAnim->ChangeState(1);
        if (_goalReached)
            ChangeState(41, 100);
        else
            PlayInTurnTo(L"VO_RUSH_POT_TOP_ANSWER", 41);
        break;

    case 41:
        log(L"Show top answer, part II [timed]");
        ChangeState(42, 500);
        break;

    case 42: {
        log(L"Show top answer, part III [timed]");
        // Slots count from 0 and _roundIndex is one ahead: 5 reads slot 4. Answer 0 is the top
        // answer, and a missing question shows an empty text.
        QuestionRecord* question = QuestionAt(o->_roundIndex - 1);
        RevealAnswerBox(_topTexts[q], _topBoxes[q], question ? question->AnswerText(0) : std::wstring(), true);
        _counter = 0;
        _lastWordMember = LastWord();
        // After a win this goes to 46 directly and leaves out both the praise and the groan, even
        // if the player had the top answer.
        if (_goalReached) {
            ChangeState(46, 750);
        } else if (_topFound[q]) {
            ChangeState(43, 100);
        } else {
            PlainPlayOneOf(L"AU_ANSWER_AWWW");
            ChangeState(45, 1000);
        }
        break;
    }

    case 43:
        log(L"Got top answer, part I [VO]");
        PlayInTurnTo(L"VO_RUSH_POT_GOT_TOP_ANSWER", 44);
        break;

    case 44:
        log(L"Got top answer, part II [timed]");
        PlainPlayOneOf(L"AU_APPLAUSE");
        ChangeState(45, 500);
        break;

    case 45:
        log(L"Remove question [anim]");
        o->RemoveQuestionWordsFast();
        // Same check as in state 20: without a word on screen, nothing would finish the removal.
        if (!_lastWordMember)
            ChangeState(END_REVIEW);
        break;

    case 46:
        log(L"End review, part I [timed]");
        // Values 5 to 8 leave 1 to 4, so another question follows; 9 gives 5 and the panel is
        // done.
        if (o->_roundIndex - 4 < 5) {
            DebugVar(0, L"   ... there are more questions on this panel still");
            ChangeState(26);
            break;
        }
        PlainPlay(L"AU_RUSH_POT_BUMP");
        // The order of these tests matters: a win on panel 2 goes to the summary, practice ends
        // after its single panel, and a win on panel 1 outside practice still plays panel 2.
        if (_panelNumber == 2 && _goalReached) {
            DebugVar(0, L"   ... we won on the second panel");
            ChangeState(55, 750);
        } else if (o->_practiceMode) {
            DebugVar(0, L"   ... we're in practice mode");
            SetPanelsState(50);
            _topAnswerAnim->ChangeState(200);
            ChangeState(57, 500);
        } else if (_panelNumber == 1) {
            DebugVar(0, L"   ... we're on panel 1, next panel");
            ChangeState(47, 3300);
        } else {
            DebugVar(0, L"   ... we've done 10 questions without winning");
            ChangeState(50, 500);
        }
        break;

    case 47:
        log(L"End review, part II [VO]");
        if (_panelNumber == 1) {
            if (_goalReached)
                PlayTo(L"VO_RUSH_POT_2_START1", 48);
            else
                PlayOneOfTo(L"VO_RUSH_POT_2_START", 48);
        }
        break;

    case 48:
        log(L"Slide panel 1 [anim]");
        // The box contents move along with the panel. Its cue value 2 then starts panel 2 in state
        // 49.
        _panel1->ChangeState(10);
        for (int i = 0; i < QUESTIONS; ++i) {
            _boxes1[i]->ChangeState(10);
            _texts1[i]->ChangeState(10);
            _points1[i]->ChangeState(10);
            _reveals1[i]->ChangeState(10);
        }
        break;

    case 49:
        log(L"Start panel 2 [immed]");
        // Returns to the first question. The total, _reviewedCount, _matchIndex and _topFound are
        // left alone, as panel 2 builds on them.
        o->_roundIndex = 4;
        o->AdvanceQuestionSlot();
        _panelNumber = 2;
        if (TheBot)
            TheBot->SetPhase(2);
        ChangeState(5);
        break;

    case 50:
        log(L"Didn't win, part I [timed and VO]");
        // Both flags are cleared before the voice-over starts, so an early end is recorded for
        // this run. The voice-over and the one-second delay then run side by side, and 52 needs
        // both.
        _timesFiveVoiceDone = _timesFiveApplied = false;
        PlayOneOfTo(L"VO_RUSH_POT_5X_POINTS", 52);
        ChangeState(51, 1000);
        break;

    case 51:
        log(L"Didn't win, part II [wait for double cue]");
        // Checks before multiplying, so the product cannot overflow: 429496729 gives 2147483645,
        // and one more gives INT_MAX. An ordinary total of 120 becomes 600.
        o->_rushpotPoints = o->_rushpotPoints > INT_MAX / 5 ? INT_MAX : 5 * o->_rushpotPoints;
        _ssX5->StartAnimation(0, false);
        _ssX5Equals->StartAnimation(1, false);
        _ssX5Total->StartAnimation(2, false);
        _ssX5Total->SetTextNumber(o->_rushpotPoints, false);
        // Set after the new total is stored, since it lets ChangeStateSound pass 52 on.
        _timesFiveApplied = true;
        if (_timesFiveVoiceDone)
            ChangeState(52, 1);
        break;

    case 52:
        log(L"Didn't win, part III [timed]");
        ChangeState(53, 700);
        break;

    case 53:
        log(L"Didn't win, part IV [VO]");
        SetPanelsState(50);
        _topAnswerAnim->ChangeState(200);
        PlayOneOfTo(L"VO_RUSH_POT_5X_TOTAL", 54);
        break;

    case 54:
        ChangeState(55, 1000);
        break;

    case 55: {
        log(L"Show score, part II [anim]");
        // A win comes here straight from 46 with the board still up; the other path has already
        // sent it away in 53.
        SetPanelsState(50);
        o->RemoveQuestionWordsFast();
        _topAnswerAnim->ChangeState(200);
        _musicChannel = Sound::Play(L"AU_MENU_MUSIC_LOOP", 999, nullptr, -1, 1);
        // Chooses the animation for the whole summary, 0 with a bonus and 2 without. The bonus is
        // stored apart in _rushpotBonus, and just the displayed total adds the two.
        const int a = _goalReached ? 0 : 2;
        o->_rushpotBonus = _goalReached ? BONUS : 0;
        _ssPoints->StartAnimation(a, false);
        _ssPoints->SetTextNumber(o->_rushpotPoints, false);
        _ssPlus->StartAnimation(a, false);
        _ssBonusPoints->StartAnimation(a, false);
        _ssBonusPoints->SetTextNumber(o->_rushpotBonus, true);
        _ssEquals->StartAnimation(a, false);
        _ssTotalPoints->StartAnimation(a, false);
        _ssTotalPoints->SetTextNumber(AddClamped(o->_rushpotBonus, o->_rushpotPoints), true);
        _ssSnowball->StartAnimation(a, false);
        break;
    }

    case 56:
        log(L"After score summary, part I [anim]");
        if (IsPlaying(_musicChannel))
            Channel::GetChannel(_musicChannel)->FadeOut(1000);
        ChangeState();
        break;

    case 57: {
        log(L"End");
        SetPanelsState(50);
        // Each missing answer goes with its own question: the review order is panel 1's five,
        // then panel 2's.
        ZarnMatcher* matcher = o->_app ? o->_app->_matcher : nullptr;
        // After ten reviews nothing is sent. After practice's five, the count runs from 5 to 9 and
        // the remainder gives slots 4 to 8, so each question gets one blank answer. The count
        // rises even without a matcher or question, so the loop ends.
        while (_reviewedCount < 2 * QUESTIONS) {
            QuestionRecord* question = QuestionAt(4 + _reviewedCount % QUESTIONS);
            if (matcher && question)
                matcher->SendIncorrectAnswer(question->GetId(), L" ");
            ++_reviewedCount;
        }
        if (!o->IsSoloGame())
            o->PlayThinkMusic(L"VO_PLAYERWAITROUND", L"VO_PLAYERWAITROUNDMORE", L"VO_WAITINGTOJOINGAME");
        // Undoes the chat lock from state 5 before the owner moves on; state 59 does the same for
        // the early end.
        ZarnMP::SetChatAllowed(true);
        o->ChangeState();
        break;
    }

    case 58:
        log(L"Announce join");
        PlayOneOfTo(L"VO_WE_ARE_IN", 59);
        break;

    case 59:
        log(L"Announce join 2");
        ZarnMP::SetChatAllowed(true);
        o->ChangeState();
        break;

    default:
        break;
    }
}
