#pragma once
// The play round's score: three digits that count up as points are added.

#include "framework/cast/CastMemberImage.h"

class ZarnMPScript;

class CastMemberRoundScore : public CastMemberImage {
public:
    CastMemberRoundScore(ZarnMPScript* mainScript, const std::wstring& configPath, CueListener* cueListener,
                         RemoveListener* removeListener);
    ~CastMemberRoundScore() override;

    void SetCast(Cast* cast) override;
    void OnMove(int x, int y, bool flag) override;
    void MoveEnded() override;
    void DoState(int state) override;
    void OnAlpha(int alpha) override;
    void OnScale() override;
    virtual void DeleteDigits();
    virtual void AddPoints(int count, int step);
    virtual void TransferPoints(CastMemberRoundScore* target);

    void SetScore(int score) { _score = score; }
    int GetScore() const { return _score; }

protected:
    ZarnMPScript* _mainScript;
    int _score = 0;
    CastMemberImage* _hundredsDigit = nullptr;
    CastMemberImage* _tensDigit = nullptr;
    CastMemberImage* _onesDigit = nullptr;
};
