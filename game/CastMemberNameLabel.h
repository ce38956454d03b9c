#pragma once
// The play round's name back: a background whose frame shows the player's team, with the
// name up to its first '@' written over it in upper case. The text is a member of its own
// that follows the label; the owner takes it down with DeleteText.

#include "framework/cast/CastMemberImage.h"

#include <string>

class CastMemberTextImage;
class ZarnMPScript;

class CastMemberNameLabel : public CastMemberImage {
public:
    CastMemberNameLabel(ZarnMPScript* mainScript, const std::wstring& name, const std::wstring& configPath,
                        CueListener* cueListener, RemoveListener* removeListener);
    // The text is not deleted here: DeleteText does that.
    ~CastMemberNameLabel() override;

    void SetCast(Cast* cast) override;
    void Show() override;
    void Hide() override;
    void OnMove(int x, int y, bool flag) override;
    void MoveEnded() override;
    void OnAlpha(int alpha) override;
    void OnScale() override;
    virtual void DeleteText();
    // Whose team SetTeamColor looks up; the text on the board stays as built.
    virtual void SetName(const std::wstring& name);
    // Frame (0, 1) for the blue team, (0, 0) for red, no team or a player not in the roster.
    virtual void SetTeamColor();

    // 0..4: the move-over states of the animation file; other values do nothing.
    void MoveOver(int which);

    const std::wstring& GetPlayerName() const { return _name; }
    const std::wstring& GetShownName() const { return _shownName; }
    CastMemberTextImage* GetText() const { return _text; }

protected:
    ZarnMPScript* _mainScript;
    std::wstring _name;
    std::wstring _shownName;
    CastMemberTextImage* _text = nullptr;
    Color _nameColor;
    Color _shadowColor;
    int _width = 0;
    Point _nameOffset;
    int _textPriority = 0;
    Point _shadowOffset;
    int _shadowAlpha = 0;
    int _justify = 0;
    int _alphaStart = 255;
};
