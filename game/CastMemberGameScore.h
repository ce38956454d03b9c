#pragma once
// A score summary's game score: a label and three digits.

#include "framework/cast/CastMemberImage.h"

#include <string>

class CastMemberTextImage;
class LogicSubScript;

class CastMemberGameScore : public CastMemberImage {
public:
    CastMemberGameScore(LogicSubScript* owner, const std::wstring& label, const std::wstring& configPath,
                        CueListener* cueListener, RemoveListener* removeListener);
    ~CastMemberGameScore() override;

    void SetCast(Cast* cast) override;
    void OnMove(int x, int y, bool flag) override;
    void MoveEnded() override;
    void DoState(int state) override;
    void OnAlpha(int alpha) override;
    void OnScale() override;
    virtual void DeleteChildren();
    virtual void SetLayer(int priority);

    void SetScore(int score) { _score = score; }

protected:
    LogicSubScript* _owner;
    std::wstring _label;
    int _score = 0;
    CastMemberImage* _hundredsDigit = nullptr;
    CastMemberImage* _tensDigit = nullptr;
    CastMemberImage* _onesDigit = nullptr;
    CastMemberTextImage* _text = nullptr;
};
