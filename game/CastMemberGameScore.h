#pragma once
// A score summary's game score: a score of up to three digits with an upper-case label.
// The digits and the label are members of their own that the widget keeps with itself;
// the owner takes them down with DeleteChildren before it deletes the widget.

#include "framework/cast/CastMemberImage.h"

#include <string>

class CastMemberTextImage;
class LogicSubScript;

class CastMemberGameScore : public CastMemberImage {
public:
    CastMemberGameScore(LogicSubScript* owner, const std::wstring& label, const std::wstring& configPath,
                        CueListener* cueListener, RemoveListener* removeListener);
    // The children are not deleted here: DeleteChildren does that.
    ~CastMemberGameScore() override;

    void SetCast(Cast* cast) override;
    void OnMove(int x, int y, bool flag) override;
    void MoveEnded() override;
    // State 0 places the label and draws the digits.
    void DoState(int state) override;
    void OnAlpha(int alpha) override;
    void OnScale() override;
    virtual void DeleteChildren();
    // Digits priority - 1, label priority + 1, the widget itself priority.
    virtual void SetLayer(int priority);

    // Nothing is redrawn before the following UpdateDigits (or state 0).
    void SetScore(int score) { _score = score; }
    int GetScore() const { return _score; }
    void UpdateDigits();

    const std::wstring& GetLabel() const { return _label; }
    CastMemberImage* GetHundredsDigit() const { return _hundredsDigit; }
    CastMemberImage* GetTensDigit() const { return _tensDigit; }
    CastMemberImage* GetOnesDigit() const { return _onesDigit; }
    CastMemberTextImage* GetText() const { return _text; }

protected:
    LogicSubScript* _owner;
    std::wstring _label;
    int _score = 0;
    CastMemberImage* _hundredsDigit = nullptr;
    CastMemberImage* _tensDigit = nullptr;
    CastMemberImage* _onesDigit = nullptr;
    CastMemberTextImage* _text = nullptr;
    Point _labelOffset;
    // Read and kept; this widget does not pulse.
    int _pulseTimeUp = 0;
    int _pulseTimeDown = 0;
    int _secondsToPulse = 0;
    float _pulseScaleUp = 1.0f;
};
