#include "screens/GameScreen.h"

#include "framework/cast/CastMemberImage.h"
#include "framework/config/ConfigFile.h"

bool ChatCover::MouseDown(int /*x*/, int /*y*/, int /*button*/) { return true; }

// built with the screens
bool InactiveChatCover::MouseDown(int /*x*/, int /*y*/, int /*button*/) { return true; }

GameScreen::GameScreen() { _backgroundImage = L"img_gamebackground"; }
GameScreen::~GameScreen() = default;

// built with the screens
void GameScreen::Init(int mode) { _mode = mode; }
void GameScreen::Tick() {}
void GameScreen::Activate(bool on) { ChatScreen::Activate(on); }
void GameScreen::EnableChat(bool /*on*/) {}
void GameScreen::PlayersChanged() {}
void GameScreen::SendChatLine() {}
void GameScreen::RefreshLists() {}
void GameScreen::OnRoomLockChanged() {}
void GameScreen::ButtonClicked(int id, int /*value*/) { OnButtonClicked(id); }
void GameScreen::OnButtonClicked(int /*id*/) {}
void GameScreen::Cue(CastMember* /*member*/, int code, int value) {
    if (code == CUE_CODE && value == CUE_LISTS_SHOWN)
        ShowScoreLists(true);
}
void GameScreen::Cue(CastMember* member, int code, const std::wstring& /*text*/) { Cue(member, code, 0); }
void GameScreen::CuePoint(CastMember* member, int code, int number) { Cue(member, code, number); }
void GameScreen::OnKeyDown(CastMember* /*input*/, int /*key*/, int /*mods*/, wchar_t /*character*/, bool /*down*/,
                           const std::wstring& /*text*/) {}
void GameScreen::ClearPlayers() {}
void GameScreen::AnimateScoreLists(bool open) {
    if (!open)
        ShowScoreLists(false);
}
void GameScreen::ShowScoreLists(bool shown) { _listsShown = shown; }
void GameScreen::HighlightPlayer(const std::wstring& name, bool on) {
    _mainList.HighlightPlayer(name, on);
    if (_mode == TEAM)
        _blueList.HighlightPlayer(name, on);
}
void GameScreen::HighlightAll(bool on) {
    _mainList.HighlightAll(on);
    if (_mode == TEAM)
        _blueList.HighlightAll(on);
}
void GameScreen::RefreshScoreLists() {
    _mainList.Refresh();
    if (_mode == TEAM)
        _blueList.Refresh();
}
void GameScreen::SetHeaderScores(int /*main*/, int /*blue*/) {}
void GameScreen::SetPlayerPoints(const std::wstring& name, int points) {
    _mainList.SetPlayerPoints(name, points);
    if (_mode == TEAM)
        _blueList.SetPlayerPoints(name, points);
}
void GameScreen::SortScoreListsByPoints() {
    _mainList.Sort(3);
    if (_mode == TEAM)
        _blueList.Sort(3);
}
int GameScreen::FindScoreRow(const std::wstring& name) {
    const int row = _mainList.IndexOfPlayer(name);
    return row != -1 ? row : _blueList.IndexOfPlayer(name);
}
bool GameScreen::KeyPressed(int /*key*/, int /*mods*/) { return false; }
void GameScreen::SetAnswerFocus(bool answer) { _answerFocus = answer; }
void GameScreen::ToggleFocus() { SetAnswerFocus(!_answerFocus); }
void GameScreen::FadeChatCover(bool /*show*/) {}
