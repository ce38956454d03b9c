#pragma once
// Between games: waiting music, survey questions that players submitted, one answer per
// question, and the seconds counted down to the coming game. At the end the owner goes to
// the state it chose.

#include "game/LogicSubScript.h"

#include <string>

class CastMemberImage;
class CastMemberTextImage;

class LogicSurveyQuestion : public LogicSubScript {
public:
    // At its end the owner goes to ownerState; seconds -1: no countdown is shown.
    LogicSurveyQuestion(ZarnLogic* owner, GameTime* time, int ownerState, bool solo, int seconds);
    ~LogicSurveyQuestion() override;

    void Start() override;
    void InitAnims() override;
    void DoState(int state) override;
    // The tick of the countdown; the end request is not checked here.
    void DoScript(unsigned time) override;
    void EndAsap() override;
    virtual void SetSecondsLeft(int seconds);

    using LogicSubScript::Cue;
    void Cue(CastMember* member, int code, const std::wstring& text) override;
    void Cue(CastMember* member, int code, int value) override;
    void CuePoint(CastMember* member, int code, int number) override;
    void ChangeStateSound(int state, int delay) override;
    void ButtonClicked(int id, int value) override;

    // "Next game begins in :19 seconds..." for 19, "1:14" from 60 on.
    static std::wstring CountdownText(int seconds);

    // What the tests read.
    int GetSecondsLeft() const { return _secondsLeft; }
    CastMemberTextImage* GetCountdownText() const { return _countdownText; }
    CastMemberTextImage* GetAuthor() const { return _surveyAuthor; }
    bool IsInputShown() const { return _inputShown; }

private:
    void CountdownStep();
    // Puts the owner's question area back where it was; once.
    void RestorePosition();
    // Takes the answer field and its buttons off the board, locked and empty, when shown.
    void HideInput();

    CastMemberTextImage* _countdownText = nullptr;
    bool _answered = false;
    int _waitCount = 0;
    bool _firstPass = true;
    bool _questionShown = false;
    bool _inputShown = false;
    int _musicChannel = -1;
    int _savedQuestionY = 0;
    int _savedQuestionTop = 0;
    bool _positionMoved = false;
    int _countdownStart = 0;
    int _secondsLeft;
    int _secondsGiven;
    bool _countdownActive;
    int _lastTick = 0;
    int _returnState;
    bool _solo;
    CastMemberImage* _surveyTime = nullptr;
    CastMemberImage* _surveyBack = nullptr;
    CastMemberTextImage* _surveyAuthor = nullptr;
};
