#pragma once
// The game board's answer clock: two digits counting down in seconds; its expiry goes to
// its cue listener as Cue (timer, 0, 0).

#include "framework/cast/CastMemberImage.h"

class ZarnMPScript;

class CastMemberCountdownTimer : public CastMemberImage {
public:
    CastMemberCountdownTimer(ZarnMPScript* mainScript, const std::wstring& configPath, CueListener* cueListener,
                             RemoveListener* removeListener);
    ~CastMemberCountdownTimer() override;

    void SetCast(Cast* cast) override;
    void OnMove(int x, int y, bool flag) override;
    void MoveEnded() override;
    void DoState(int state) override;
    void OnScale() override;
    virtual void DeleteDigits();

    void Start(int seconds);
    void StartCountdown();
    int GetSecondsLeft() const;

protected:
    ZarnMPScript* _mainScript;
    CastMemberImage* _tensDigit = nullptr;
    CastMemberImage* _onesDigit = nullptr;
    int _seconds = 0;
    unsigned _endTime = 0;
};
