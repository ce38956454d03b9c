#pragma once
// The game board's answer clock: two digits counting the seconds down once a second, with a
// tick, a pulse in the last seconds and a warning voice at six seconds. When the time is up
// it tells the main script, as Cue (timer, 0, 0), and the main script hands that to the game
// logic. The digits are members of their own; DeleteDigits takes them down.

#include "framework/cast/CastMemberImage.h"

class ZarnMPScript;

class CastMemberCountdownTimer : public CastMemberImage {
public:
    // Units the digits stand from the timer's x (times their scale) and below its y.
    static constexpr int TENS_OFFSET = -5;
    static constexpr int ONES_OFFSET = 24;
    static constexpr int DIGIT_DROP = 4;
    static constexpr int LEAVE_STATE = 100;

    CastMemberCountdownTimer(ZarnMPScript* mainScript, const std::wstring& configPath,
                             CueListener* cueListener, RemoveListener* removeListener);
    // The digits are not deleted here: DeleteDigits does that.
    ~CastMemberCountdownTimer() override;

    void SetCast(Cast* cast) override;
    void OnMove(int x, int y, bool flag) override;
    void MoveEnded() override;
    // 0: shown with the full time; k to k + 3 (k = COUNTDOWN_STATE): start, tick, pulse back,
    // time up. Every state then runs its animation from the file.
    void DoState(int state) override;
    void OnScale() override;
    virtual void DeleteDigits();

    void Start(int seconds);
    // Starts counting (the file's arrival animation reports cue point 1 first).
    void StartCountdown();
    // 0 once the end has passed; else the whole seconds left, rounded up past an exact second.
    int GetSecondsLeft() const;

    int GetCountdownState() const { return _countdownState; }
    CastMemberImage* GetTensDigit() const { return _tensDigit; }
    CastMemberImage* GetOnesDigit() const { return _onesDigit; }

protected:
    // The whole seconds shown: up to the next whole second of the time left, 0 at the end.
    int ShownSeconds() const;
    // Milliseconds until the shown number changes.
    int ToNextSecond() const;
    void PlaceDigit(CastMemberImage* digit, int baseX, int offset);
    void ShowSeconds(int seconds);

    ZarnMPScript* _mainScript;
    CastMemberImage* _tensDigit = nullptr;
    CastMemberImage* _onesDigit = nullptr;
    int _seconds = 0;
    unsigned _endTime = 0;
    Color _shadowColor;
    Point _shadowOffset;
    int _shadowAlpha = 0;
    int _textAlpha = 255;
    int _pulseTimeUp = 0;
    int _pulseTimeDown = 0;
    float _pulseScaleUp = 1.0f;
    int _secondsToPulse = 0;
    int _countdownState = 0;
    // The number the last tick showed.
    int _shown = 0;
    // The running-low voice plays once per countdown.
    bool _voicePlayed = false;
    // The expiry notice goes once per countdown.
    bool _expired = false;
};
