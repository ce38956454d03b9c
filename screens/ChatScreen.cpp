#include "screens/ChatScreen.h"

ChatInput::ChatInput() = default;
ChatInput::~ChatInput() = default;

// built with the screens
bool ChatInput::KeyDown(int key, int mods, wchar_t character, bool down) {
    return CastMemberTextInput::KeyDown(key, mods, character, down);
}
void ChatInput::OnMouseDown(int x, int y, int button) { CastMemberTextInput::OnMouseDown(x, y, button); }
void ChatInput::Activate(bool on) {
    if (on)
        SetFocus();
    AllowInput(on);
}

ChatScreen::ChatScreen() = default;
ChatScreen::~ChatScreen() = default;

void ChatScreen::Activate(bool on) {
    ZVScreen::Activate(on);
    if (on) {
        _history.History().Update();
        _history.Answers().Update();
    }
}

// built with the screens
void ChatScreen::AddSystemText(const std::wstring& /*text*/, int /*colorIndex*/) {}
void ChatScreen::AddChatMessage(const std::wstring& /*sender*/, const std::wstring& /*text*/) {}
void ChatScreen::AddLines(const std::wstring& /*line*/, int /*team*/, int /*colorIndex*/) {}
void ChatScreen::EnableChat(bool /*on*/) {}
void ChatScreen::SendChatLine() {}

void ChatScreen::ButtonClicked(int id, int /*value*/) {
    if (id == 0)
        SendChatLine();
}
