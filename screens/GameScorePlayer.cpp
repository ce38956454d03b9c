/*
 * Builds a score display from an oval and three digit sprites, then shows a number by choosing a
 * frame for each digit. Build must run before SetScore has sprites to work on, and it ends by
 * showing 0.
 */
#include "screens/GameScorePlayer.h"

#include "framework/config/ConfigFile.h"

#include <algorithm>

GameScorePlayer::GameScorePlayer() = default;
GameScorePlayer::~GameScorePlayer() = default;

void GameScorePlayer::Build(const std::wstring& image, const Point& position) {
    ConfigFile config(CONFIG, false, false, false);
    const Color shadowColor = config.ValueAsColor(L"Defines", L"TEXT_SHADOW_COLOR", Color(0, 0, 0, 255));
    const Point shadowPos = config.ValueAsPoint(L"Defines", L"TEXT_SHADOW_POS", Point(0, 0));
    const int shadowAlpha = static_cast<int>(config.Value(L"Defines", L"TEXT_SHADOW_ALPHA", L"NoDefault").AsDouble());
    const int alpha = static_cast<int>(config.Value(L"Defines", L"TEXT_ALPHA", L"NoDefault").AsDouble());
    const bool smoothing = config.Value(L"Defines", L"TEXT_SMOOTHING", L"NoDefault").AsDouble() != 0.0;
    const std::wstring digits = config.Value(L"Defines", L"IMAGE_NUMS", L"NoDefault").AsString();

    // The digits are laid out from the oval's corner; this framework draws images from
    // their top-left corner, so the oval goes there too.
    const Point base(position.x - 65, position.y - 15);
    AddSprite(&_background, image, base, 100);
    Sprite* places[] = {&_hundreds, &_tens, &_units};
    for (int i = 0; i < 3; ++i) {
        Sprite* digit = places[i];
        AddSprite(digit, digits, Point(base.x + 10 + 20 * i, base.y), 100);
        digit->SetScale(0.65f, 0);
        digit->SetAlpha(alpha);
        digit->SetDropShadow(shadowPos.x, shadowPos.y, shadowColor, shadowAlpha);
        digit->UseSmoothing(smoothing);
        digit->Show();
    }
    SetScore(0);
}

void GameScorePlayer::SetScore(int score) {
    // Three places: larger totals show 999, negative ones 0.
    score = std::clamp(score, 0, 999);
    // The frame number is the digit itself: 257 selects frames 2, 5 and 7.
    _hundreds.SetFrame(score / 100, 0);
    _tens.SetFrame((score % 100) / 10, 0);
    _units.SetFrame(score % 10, 0);
    if (score < 10) {
        _hundreds.Hide();
        _units.Hide();
        // The middle place takes the units digit, so 7 stands centred. It needs no Show, since
        // Build shows it and SetScore does not hide it.
        _tens.SetFrame(score % 10, 0);
        return;
    }
    // From 10 to 99 the hundreds place is hidden, so 42 appears without a leading zero.
    if (score > 99)
        _hundreds.Show();
    else
        _hundreds.Hide();
    _tens.Show();
    _units.Show();
}
