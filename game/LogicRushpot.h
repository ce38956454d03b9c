#pragma once
// The bonus round: the game's five Rushpot questions asked twice, on two panels of five answer
// boxes, against one countdown per panel; then every answer reviewed, matched, sent and added
// up. 200 points or more earn the 5000-point bonus, a lower total is multiplied by five.

#include "game/LogicSubScript.h"

#include <string>

class CastMemberImage;
class CastMemberTextImage;
class QuestionRecord;

class LogicRushpot : public LogicSubScript {
public:
    enum { REMOVE_QUESTION = 20, QUESTION_DONE = 21, REMOVE_RECAP_QUESTION = 45, END_REVIEW = 46 };
    static constexpr int QUESTIONS = 5;
    static constexpr int GOAL = 200;
    static constexpr int BONUS = 5000;

    // forPoints: the local player's winner flag; mode 0 live, 1 practice, 2 joined in a summary.
    LogicRushpot(ZarnLogic* owner, GameTime* time, bool forPoints, int mode);
    ~LogicRushpot() override;

    void Start() override;
    void InitAnims() override;
    void DoState(int state) override;
    // Once the round ends early no word's leaving moves it any more.
    CastMember* GetValue() override { return _ending ? nullptr : _lastWordMember; }
    void PassAnswer() override;
    void VerifyAnswer() override;
    void EndAsap() override;

    using LogicSubScript::Cue;
    void Cue(CastMember* member, int code, const std::wstring& text) override;
    void Cue(CastMember* member, int code, int value) override;
    void CuePoint(CastMember* member, int cue, int value) override;
    void ChangeStateSound(int state, int delay) override;

    void RevealAnswerBox(CastMemberTextImage* text, CastMemberImage* box, const std::wstring& answer, bool top);
    bool IsAnswerTextTooWide(CastMemberTextImage* text, bool top);
    void StartAnswerReveal(int q);
    void RevealAnswerPoints(int points, CastMemberTextImage* pointsText, CastMemberImage* box);
    void ShowBonusTotal();
    void SetPanelsState(int state);

    // What the tests read.
    int GetPanelNumber() const { return _panelNumber; }
    bool IsGoalReached() const { return _goalReached; }
    int GetReviewedCount() const { return _reviewedCount; }
    int GetMatchIndex(int q) const { return q >= 0 && q < QUESTIONS ? _matchIndex[q] : -1; }
    bool IsTopFound(int q) const { return q >= 0 && q < QUESTIONS && _topFound[q]; }
    CastMemberTextImage* GetText(int panel, int q) const;
    CastMemberTextImage* GetPoints(int panel, int q) const;
    CastMemberImage* GetBox(int panel, int q) const;
    CastMemberTextImage* GetTopText(int q) const { return q >= 0 && q < QUESTIONS ? _topTexts[q] : nullptr; }
    CastMemberTextImage* GetTotalScore() const { return _totalScore; }
    CastMemberTextImage* GetTotalLabel() const { return _totalLabel; }
    CastMemberTextImage* GetFinalTotal() const { return _ssTotalPoints; }
    CastMemberTextImage* GetFinalPoints() const { return _ssPoints; }
    CastMemberTextImage* GetFinalBonus() const { return _ssBonusPoints; }

private:
    // The panel's question position 0..4 from the owner's question index.
    int QuestionPosition() const;
    // Entry i of the owner's question table, or null.
    QuestionRecord* QuestionAt(int index) const;
    CastMemberImage* PanelImage() const { return _panelNumber == 2 ? _panel2 : _panel1; }
    CastMemberImage** Boxes() { return _panelNumber == 2 ? _boxes2 : _boxes1; }
    CastMemberTextImage** Texts() { return _panelNumber == 2 ? _texts2 : _texts1; }
    CastMemberTextImage** PointTexts() { return _panelNumber == 2 ? _points2 : _points1; }
    CastMemberImage** Reveals() { return _panelNumber == 2 ? _reveals2 : _reveals1; }
    int AnsweredOnPanel();
    // The last shown word of the current question, which the owner watches leave.
    CastMember* LastWord() const;
    void ScoreAnswer();
    bool IsPlaying(int channel) const;
    int Define(const CastMemberImage* member, const wchar_t* key) const;
    void PlayOneOfTo(const wchar_t* id, int state);
    void PlayInTurnTo(const wchar_t* id, int state);
    void PlayTo(const wchar_t* id, int state);

    bool _forPoints;
    int _panelNumber = 1;
    bool _panelOver = false;
    bool _allAnswersGiven = false;
    int _reviewPoints = 0;
    bool _goalReached = false;
    int _matchIndex[QUESTIONS] = {-1, -1, -1, -1, -1};
    bool _topFound[QUESTIONS] = {};
    bool _noAnswer = false;
    int _reviewedCount = 0;
    bool _topPanelShown = false;
    bool _goalAnnounced = false;
    bool _continueSaid = false;
    int _musicChannel = 0;
    int _canPassChannel = 0;
    CastMember* _lastWordMember = nullptr;
    int _playMode;
    // The times-five voice-over ended before the total was multiplied.
    bool _timesFiveVoiceDone = false;
    bool _timesFiveApplied = false;
    // Ending early: the board's cues and the player's input no longer move the script.
    bool _ending = false;

    CastMemberImage* _logo = nullptr;
    CastMemberImage* _panel1 = nullptr;
    CastMemberImage* _panel2 = nullptr;
    CastMemberImage* _panel3 = nullptr;
    CastMemberImage* _boxes1[QUESTIONS] = {};
    CastMemberTextImage* _texts1[QUESTIONS] = {};
    CastMemberTextImage* _points1[QUESTIONS] = {};
    CastMemberImage* _boxes2[QUESTIONS] = {};
    CastMemberTextImage* _texts2[QUESTIONS] = {};
    CastMemberTextImage* _points2[QUESTIONS] = {};
    CastMemberImage* _reveals1[QUESTIONS] = {};
    CastMemberImage* _reveals2[QUESTIONS] = {};
    CastMemberImage* _topBoxes[QUESTIONS] = {};
    CastMemberTextImage* _topTexts[QUESTIONS] = {};
    CastMemberImage* _total = nullptr;
    CastMemberTextImage* _totalScore = nullptr;
    CastMemberTextImage* _totalLabel = nullptr;
    CastMemberImage* _topAnswerAnim = nullptr;
    CastMemberTextImage* _ssPoints = nullptr;
    CastMemberTextImage* _ssPlus = nullptr;
    CastMemberTextImage* _ssBonusPoints = nullptr;
    CastMemberTextImage* _ssEquals = nullptr;
    CastMemberTextImage* _ssTotalPoints = nullptr;
    CastMemberImage* _ssSnowball = nullptr;
    CastMemberTextImage* _ssX5 = nullptr;
    CastMemberTextImage* _ssX5Equals = nullptr;
    CastMemberTextImage* _ssX5Total = nullptr;
};
