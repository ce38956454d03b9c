/*
 * Takes typed chat to the lobby and puts incoming messages into the chat panel. An incoming text
 * is cut, wrapped to the panel width and stored piece by piece, and the panel is refreshed once at
 * the end. The input field passes Tab and Enter to the game screen and claims the focus there when
 * it is clicked. Sent text is not added to the panel here.
 */
#include "screens/ChatScreen.h"

#include "framework/gfx/TextLayout.h"
#include "screens/GameScreen.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <SDL.h>

#include <vector>

namespace {

GameScreen* TheGameScreen() {
    ZarnMPScript* script = MainScriptOf(TheApp());
    return script ? script->GetGameScreen() : nullptr;
}

} // namespace

ChatInput::ChatInput() = default;
ChatInput::~ChatInput() = default;

bool ChatInput::KeyDown(int key, int mods, wchar_t character, bool down) {
    if (!AllowInput())
        return false;
    if (key == SDLK_KP_PERIOD)
        return CastMemberTextInput::KeyDown('.', mods, L'.', down);
    if (key == SDLK_TAB || key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        if (GameScreen* screen = TheGameScreen())
            screen->KeyPressed(key, mods);
        // The key counts as handled even without a game screen, so the text field does not see it.
        return true;
    }
    return CastMemberTextInput::KeyDown(key, mods, character, down);
}

void ChatInput::OnMouseDown(int x, int y, int button) {
    // The game screen switches first, because that opens this field for input before the base
    // class handles the click.
    if (GameScreen* screen = TheGameScreen())
        screen->SetAnswerFocus(false);
    CastMemberTextInput::OnMouseDown(x, y, button);
}

// Switching off only blocks typing; the focus is not handed to anything else.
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
        // ChatHistory inherits the empty Update, so the chat lines survive; only the answers are
        // rebuilt.
        _history.History().Update();
        _history.Answers().Update();
    }
}

void ChatScreen::AddLines(const std::wstring& text, int team, int colorIndex, size_t keepBlankAt) {
    ZarnMP* app = TheApp();
    // A line from the server may be up to a lobby frame long; the panel shows its start.
    std::wstring line = text;
    if (line.size() > MAX_LINE) {
        DebugVar(-1, L"Chat line of %d characters cut to %d", static_cast<int>(line.size()),
                 static_cast<int>(MAX_LINE));
        line.resize(MAX_LINE);
    }
    std::vector<std::wstring> pieces;
    StringUtils::WordWrap(line, WRAP_WIDTH, app ? app->GetFont(1) : nullptr, pieces);
    // With the default npos the first test fails and nothing is replaced. It also guards the index
    // when the first piece is shorter than the name.
    if (!pieces.empty() && keepBlankAt < pieces.front().size() && pieces.front()[keepBlankAt] == HARD_BLANK)
        pieces.front()[keepBlankAt] = L' ';
    for (const std::wstring& piece : pieces) {
        ChatLine chatLine(piece, team, colorIndex);
        _history.History().Add(&chatLine);
    }
    _history.Refresh();
}

void ChatScreen::AddSystemText(const std::wstring& text, int colorIndex) { AddLines(L"==" + text, 1, colorIndex); }

void ChatScreen::AddChatMessage(const std::wstring& sender, const std::wstring& text) {
    if (sender.empty()) {
        AddSystemText(text, SYSTEM_COLOR);
        return;
    }
    ZarnMP* app = TheApp();
    const int team = app ? app->GetRoster().GetTeam(sender) : -1;
    const int color = app ? app->GetRoster().GetSeat(sender) : 0;
    // The wrap joins words with one blank; a hard blank keeps the second one after the name.
    const std::wstring name = NameBeforeAt(sender) + L":";
    // For the name "Bob:" the hard blank stands at index 4, which equals name.size(). After
    // wrapping, AddLines turns it into a plain blank and the panel shows "Bob:  hi".
    AddLines(name + HARD_BLANK + L" " + text, team, color, name.size());
}

void ChatScreen::EnableChat(bool on) {
    if (on) {
        _sendButton.Show();
        _chatInputBack.Show();
    } else {
        _sendButton.Hide();
        _chatInputBack.Hide();
    }
}

void ChatScreen::SendChatLine() {
    if (_chatInput.GetText().empty())
        return;
    ZarnMP* app = TheApp();
    if (ZarnMatcher* matcher = app ? app->GetMatcher() : nullptr)
        matcher->SendLobbyChat(_chatInput.GetText());
    // The input is emptied even when there was no matcher to send the line to.
    _chatInput.Clear();
}

void ChatScreen::ButtonClicked(int id, int /*value*/) {
    if (id == 0)
        SendChatLine();
}
