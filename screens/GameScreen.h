#pragma once
// The game screen: chat, score lists, the room's players, the lock and menu buttons.

#include "screens/ChatScreen.h"
#include "screens/ScoreListView.h"
#include "screens/WhosThereList.h"

#include <string>

class GameScreen : public ChatScreen {
public:
    GameScreen();
    ~GameScreen() override;

    // 1 solo, 2 team.
    virtual void Init(int mode);
    int GetScreenType() override { return _mode; }
    void Tick() override;
    void Activate(bool on) override;
    void AddSystemText(const std::wstring& text, int colorIndex) override;
    void AddChatMessage(const std::wstring& sender, const std::wstring& text) override;
    void EnableChat(bool on) override;
    void PlayersChanged() override;
    void SendChatLine() override;
    void RefreshLists() override;
    void OnRoomLockChanged() override;
    virtual WhosThereList* GetWhosThereList() { return &_whosThere; }

    void ButtonClicked(int id, int value) override;
    void OnButtonClicked(int id);
    void ClearPlayers();
    // Tab switches between chat and the answer input.
    bool KeyPressed(int key, int mods);
    // -1 takes each list's top score.
    void SetHeaderScores(int red, int blue);
    void HighlightAll(bool on);
    void HighlightPlayer(const std::wstring& name, bool on);
    void SetPlayerPoints(const std::wstring& name, int points);
    void RefreshScoreLists();
    void ShowScoreLists(bool show);
    bool AreScoreListsShown() const { return _scoreListsShown; }
    void AnimateScoreLists(bool in);
    void SortScoreListsByPoints();
    void SetAnswerFocus();
    void ToggleFocus();
    void FadeChatCover(bool in);

    int _mode = 1;
    bool _scoreListsShown = false;
    WhosThereList _whosThere;
    ScoreListView _redScores;
    ScoreListView _blueScores;
};
