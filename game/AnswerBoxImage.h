#pragma once
// The image behind the answer field: a press on it goes to the game logic's answer field.

#include "framework/cast/CastMemberImage.h"

class AnswerBoxImage : public CastMemberImage {
public:
    AnswerBoxImage(const std::wstring& configPath, ConfigFile* config, CueListener* cueListener,
                   RemoveListener* removeListener);
    ~AnswerBoxImage() override;
    // Handled in every case; without an answer field the press does nothing.
    bool MouseDown(int x, int y, int button) override;
};
