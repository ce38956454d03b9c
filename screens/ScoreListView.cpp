#include "screens/ScoreListView.h"

ScoreListView::ScoreListView() = default;
ScoreListView::~ScoreListView() = default;

// built with the screens
void ScoreListView::Init() {}
void ScoreListView::ResetPoints() {}
void ScoreListView::SetPlayerPoints(const std::wstring& /*name*/, int /*points*/) {}
void ScoreListView::HighlightAll(bool /*on*/) {}
void ScoreListView::HighlightPlayer(const std::wstring& /*name*/, bool /*on*/) {}
int ScoreListView::IndexOfPlayer(const std::wstring& /*name*/) { return -1; }
int ScoreListView::GetTopScore() { return 0; }
void ScoreListView::Sort(int /*mode*/) {}
