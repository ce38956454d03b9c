#include "screens/GameScreen.h"

GameScreen::GameScreen() { _backgroundImage = L"img_gamebackground"; }
GameScreen::~GameScreen() = default;

// built with the screens
void GameScreen::Init(int mode) { _mode = mode; }
void GameScreen::Tick() {}
void GameScreen::Activate(bool on) { ChatScreen::Activate(on); }
void GameScreen::AddSystemText(const std::wstring& /*text*/, int /*colorIndex*/) {}
void GameScreen::AddChatMessage(const std::wstring& /*sender*/, const std::wstring& /*text*/) {}
void GameScreen::EnableChat(bool /*on*/) {}
void GameScreen::PlayersChanged() {}
void GameScreen::SendChatLine() {}
void GameScreen::RefreshLists() {}
void GameScreen::OnRoomLockChanged() {}
void GameScreen::ButtonClicked(int id, int /*value*/) { OnButtonClicked(id); }
void GameScreen::OnButtonClicked(int /*id*/) {}
void GameScreen::ClearPlayers() {}
bool GameScreen::KeyPressed(int /*key*/, int /*mods*/) { return false; }
void GameScreen::SetHeaderScores(int /*red*/, int /*blue*/) {}
void GameScreen::HighlightAll(bool /*on*/) {}
void GameScreen::HighlightPlayer(const std::wstring& /*name*/, bool /*on*/) {}
void GameScreen::SetPlayerPoints(const std::wstring& /*name*/, int /*points*/) {}
void GameScreen::RefreshScoreLists() {}
void GameScreen::ShowScoreLists(bool show) { _scoreListsShown = show; }
void GameScreen::AnimateScoreLists(bool /*in*/) {}
void GameScreen::SortScoreListsByPoints() {}
void GameScreen::SetAnswerFocus() {}
void GameScreen::ToggleFocus() {}
void GameScreen::FadeChatCover(bool /*in*/) {}
