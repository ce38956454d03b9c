#pragma once
// One team's score list on the game screen.

#include "screens/Layout.h"

#include <string>

class ScoreListView : public LayoutGroup {
public:
    ScoreListView();
    ~ScoreListView() override;

    virtual void Init();
    virtual void ResetPoints();
    virtual void SetPlayerPoints(const std::wstring& name, int points);
    virtual void HighlightAll(bool on);
    virtual void HighlightPlayer(const std::wstring& name, bool on);
    virtual int IndexOfPlayer(const std::wstring& name);
    virtual int GetTopScore();
    virtual void Sort(int mode);
};
