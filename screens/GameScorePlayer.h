#pragma once
// The score header over a score list: an oval with up to three digits from a digit strip.

#include "framework/core/Types.h"
#include "screens/Layout.h"

#include <string>

class GameScorePlayer : public LayoutGroup {
public:
    static constexpr const wchar_t* CONFIG = L"cfg/animations/gamescoreplayer.cfg";

    GameScorePlayer();
    ~GameScorePlayer() override;

    // Adds the oval and the three digits at the position (the group must hang in a screen).
    void Build(const std::wstring& image, const Point& position);
    // 0 to 999; values outside are clamped. Below 10 one digit stands in the middle place.
    void SetScore(int score);

    Sprite& Background() { return _background; }
    Sprite& Hundreds() { return _hundreds; }
    Sprite& Tens() { return _tens; }
    Sprite& Units() { return _units; }

private:
    Sprite _background;
    Sprite _hundreds;
    Sprite _tens;
    Sprite _units;
};
