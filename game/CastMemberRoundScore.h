#pragma once
// The play round's score: three digits that count the round's points up, a step at a time
// with a tick, or count them down into a game score. Its progress reaches the owner only
// as the cue points of its animation file's states (22: count-up done, 32: transfer done).

#include "framework/cast/CastMemberImage.h"

#include <memory>

class CastMemberGameScore;
class ZarnMPScript;

class CastMemberRoundScore : public CastMemberImage {
public:
    enum State {
        SHOWN_STATE = 0,
        ADD_STEP_STATE = 21,
        ADD_DONE_STATE = 22,
        TRANSFER_STEP_STATE = 31,
        TRANSFER_DONE_STATE = 32,
        LEAVE_STATE = 100
    };

    CastMemberRoundScore(ZarnMPScript* mainScript, const std::wstring& configPath, CueListener* cueListener,
                         RemoveListener* removeListener);
    // The digits are not deleted here: DeleteDigits does that.
    ~CastMemberRoundScore() override;

    void SetCast(Cast* cast) override;
    void OnMove(int x, int y, bool flag) override;
    void MoveEnded() override;
    void DoState(int state) override;
    void OnAlpha(int alpha) override;
    void OnScale() override;
    virtual void DeleteDigits();
    // Counts count x step points up, step points at a time.
    virtual void AddPoints(int count, int step);
    // Counts the whole score down into the target, a point at a time.
    virtual void TransferPoints(CastMemberGameScore* target);

    // Nothing is redrawn before the following UpdateDigits (or state 0).
    void SetScore(int score) { _score = score; }
    int GetScore() const { return _score; }
    void UpdateDigits();

    int GetPending() const { return _pending; }
    int GetStepTime() const { return _stepTime; }
    CastMemberImage* GetHundredsDigit() const { return _hundredsDigit; }
    CastMemberImage* GetTensDigit() const { return _tensDigit; }
    CastMemberImage* GetOnesDigit() const { return _onesDigit; }

protected:
    // ADD_POINTS_TIME spread over the amount, at least 1 ms a step.
    int StepTimeFor(int amount) const;
    void PlayStepSound() const;

    ZarnMPScript* _mainScript;
    CastMemberImage* _hundredsDigit = nullptr;
    CastMemberImage* _tensDigit = nullptr;
    CastMemberImage* _onesDigit = nullptr;
    CastMemberGameScore* _target = nullptr;
    // The target may be deleted while a transfer runs.
    std::weak_ptr<int> _targetLife;
    int _score = 0;
    int _pending = 0;
    int _step = 0;
    int _stepTime = 0;
    bool _fewPoints = false;
    // Read and kept; this widget does not pulse.
    int _pulseTimeUp = 0;
    int _pulseTimeDown = 0;
    int _secondsToPulse = 0;
    float _pulseScaleUp = 1.0f;
};
