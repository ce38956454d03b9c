#include "screens/GameScorePlayer.h"

GameScorePlayer::GameScorePlayer() = default;
GameScorePlayer::~GameScorePlayer() = default;

// built with the screens
void GameScorePlayer::Build(const std::wstring& /*image*/, const Point& /*position*/) {}
void GameScorePlayer::SetScore(int /*score*/) {}
