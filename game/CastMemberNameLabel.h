#pragma once
// The play round's name back image with the player's name.

#include "framework/cast/CastMemberImage.h"

#include <string>

class CastMemberTextImage;
class ZarnMPScript;

class CastMemberNameLabel : public CastMemberImage {
public:
    CastMemberNameLabel(ZarnMPScript* mainScript, const std::wstring& name, const std::wstring& configPath,
                        CueListener* cueListener, RemoveListener* removeListener);
    ~CastMemberNameLabel() override;

    void SetCast(Cast* cast) override;
    void Show() override;
    void Hide() override;
    void OnMove(int x, int y, bool flag) override;
    void MoveEnded() override;
    void OnAlpha(int alpha) override;
    void OnScale() override;
    virtual void DeleteText();
    virtual void SetName(const std::wstring& name);
    virtual void SetTeamColor();

    // 0..4: the move-over states of the animation file.
    void MoveOver(int which);

protected:
    ZarnMPScript* _mainScript;
    std::wstring _name;
    std::wstring _shownName;
    CastMemberTextImage* _text = nullptr;
};
