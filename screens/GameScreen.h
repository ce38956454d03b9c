#pragma once
// The game screen: chat, score lists, the room's players, the lock and menu buttons. The
// game flow draws its board into the same cast and drives the score lists through it.

#include "framework/cast/Listeners.h"
#include "framework/gfx/Font.h"
#include "screens/ChatScreen.h"
#include "screens/GameScorePlayer.h"
#include "screens/ScoreListView.h"
#include "screens/WhosThereList.h"

#include <memory>
#include <string>

class CastMemberImage;
class ConfigFile;

// Lies over the chat panel while chat is off and keeps clicks away from it.
class ChatCover : public Sprite {
public:
    bool MouseDown(int x, int y, int button) override;
};

// Lies over the chat input while the answer field has the keyboard; a click hands the
// keyboard to the chat (right part) or to the answer field (left part).
class InactiveChatCover : public Sprite {
public:
    static constexpr int CHAT_PART_X = 586;

    bool MouseDown(int x, int y, int button) override;
};

class GameScreen : public ChatScreen, public KeyListener {
public:
    static constexpr int SOLO = 1;
    static constexpr int TEAM = 2;
    static constexpr int ID_SEND = 0;
    static constexpr int ID_LOCK = 1;
    static constexpr int ID_UNLOCK = 2;
    static constexpr int ID_SUBMIT = 3;
    static constexpr int ID_MAIN_MENU = 100;
    // The cue of the open animation at which the lists move into view.
    static constexpr int CUE_CODE = 13;
    static constexpr int CUE_LISTS_SHOWN = 1001;

    GameScreen();
    ~GameScreen() override;

    // Lays the screen out for the mode (1 solo, 2 team); runs at every lobby entry.
    virtual void Init(int mode);
    int GetScreenType() override { return _mode; }
    // Drops the connection of a player inactive for too long.
    void Tick() override;
    void Activate(bool on) override;
    void EnableChat(bool on) override;
    void PlayersChanged() override;
    void SendChatLine() override;
    void RefreshLists() override;
    void OnRoomLockChanged() override;
    virtual WhosThereList* GetWhosThereList() { return &_whosThere; }

    void ButtonClicked(int id, int value) override;
    void OnButtonClicked(int id);
    void Cue(CastMember* member, int code, int value) override;
    void Cue(CastMember* member, int code, const std::wstring& text) override;
    void CuePoint(CastMember* member, int code, int number) override;
    void OnKeyDown(CastMember* input, int key, int mods, wchar_t character, bool down,
                   const std::wstring& text) override;

    // Empties the roster and the who's-there list's avatars.
    void ClearPlayers();

    // Score lists. The forwarders act on the main list and, in team mode, on the blue one.
    void AnimateScoreLists(bool open);
    void ShowScoreLists(bool shown);
    bool AreScoreListsShown() const { return _listsShown; }
    void HighlightPlayer(const std::wstring& name, bool on);
    void HighlightAll(bool on);
    void RefreshScoreLists();
    // -1 takes that list's top score; the blue value counts in team mode only.
    void SetHeaderScores(int main, int blue);
    // The roster first, then the lists.
    void SetPlayerPoints(const std::wstring& name, int points);
    void SortScoreListsByPoints();
    // The row in the main list, else in the blue list; -1 when in neither.
    int FindScoreRow(const std::wstring& name);
    // Every player in solo mode, the red team in team mode.
    ScoreListView* GetMainScoreList() { return &_mainList; }
    ScoreListView* GetBlueScoreList() { return &_blueList; }

    // Keyboard focus: the answer field (true) or the chat input (false).
    bool KeyPressed(int key, int mods);
    void SetAnswerFocus(bool answer);
    bool HasAnswerFocus() const { return _answerFocus; }
    void ToggleFocus();
    void FadeChatCover(bool show);

    int GetMode() const { return _mode; }
    Button& LockButton() { return _lockButton; }
    Button& UnlockButton() { return _unlockButton; }
    Button& SendButton() { return _sendButton; }
    Button& MainMenuButton() { return _exitButton; }
    ChatCover& GetChatCover() { return _chatCover; }
    InactiveChatCover& GetInactiveChatCover() { return _inactiveChatCover; }
    GameScorePlayer& MainHeader() { return _mainHeader; }
    GameScorePlayer& BlueHeader() { return _blueHeader; }
    Sprite& MainTitle() { return _mainTitle; }
    Sprite& BlueTitle() { return _blueTitle; }
    Label& RoomLabel() { return _roomLabel; }

private:
    bool _answerFocus = true;
    ScoreListView _blueList;
    GameScorePlayer _blueHeader;
    Sprite _blueTitle;
    ChatCover _chatCover;
    InactiveChatCover _inactiveChatCover;
    WhosThereList _whosThere;
    Button _lockButton;
    ScoreListView _mainList;
    GameScorePlayer _mainHeader;
    Sprite _mainTitle;
    std::unique_ptr<Font> _roomLabelFont;
    Label _roomLabel;
    int _mode = SOLO;
    bool _listsShown = false;
    std::unique_ptr<ConfigFile> _openConfig;
    std::unique_ptr<ConfigFile> _closeConfig;
    std::unique_ptr<ConfigFile> _openBlueConfig;
    std::unique_ptr<ConfigFile> _closeBlueConfig;
    Button _unlockButton;
    CastMemberImage* _mainAnimation = nullptr;
    CastMemberImage* _blueAnimation = nullptr;
};
