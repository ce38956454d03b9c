#pragma once
// A screen with a chat panel, a chat input and a send button.

#include "framework/cast/CastMemberTextInput.h"
#include "screens/ChatList.h"
#include "screens/ZVScreen.h"

#include <string>

// The chat text field; Tab and Enter go to the game screen, which decides by focus.
class ChatInput : public CastMemberTextInput, public LayoutElement {
public:
    ChatInput();
    ~ChatInput() override;

    CastMember* GetMember() override { return this; }
    bool KeyDown(int key, int mods, wchar_t character, bool down) override;
    // Gives the keyboard to the chat first.
    void OnMouseDown(int x, int y, int button) override;
    // On: takes the focus; either way typing follows on.
    virtual void Activate(bool on);
};

class ChatScreen : public ZVScreen {
public:
    static constexpr int WRAP_WIDTH = 160;
    static constexpr int SYSTEM_COLOR = 22;
    // Characters of one line kept for the panel; the rest is dropped.
    static constexpr size_t MAX_LINE = 1000;

    ChatScreen();
    ~ChatScreen() override;

    int GetScreenType() override { return 3; }
    void Activate(bool on) override;
    void AddSystemText(const std::wstring& text, int colorIndex) override;
    // "name:  text" in the sender's seat colour; no sender: system text in colour 22.
    void AddChatMessage(const std::wstring& sender, const std::wstring& text) override;
    void EnableChat(bool on) override;
    void SendChatLine() override;
    void ButtonClicked(int id, int value) override;
    virtual void ChatScreenHook() {}

    ChatInput& GetChatInput() { return _chatInput; }
    ChatListView& GetChatPanel() { return _history; }

protected:
    static constexpr wchar_t HARD_BLANK = L'\u00A0';

    // Wraps the line (cut to MAX_LINE) and adds its pieces to the shown history; a hard blank
    // at keepBlankAt of the first piece becomes a plain one.
    void AddLines(const std::wstring& text, int team, int colorIndex,
                  size_t keepBlankAt = std::wstring::npos);

    ChatInput _chatInput;
    ChatListView _history;
    Sprite _chatInputBack;
    Button _sendButton;
};
