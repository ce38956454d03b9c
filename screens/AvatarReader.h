#pragma once
// Fetches and decodes one player avatar.

#include "comm/HttpGet.h"

class Canvas;

class AvatarReader : public HttpGet {
public:
    AvatarReader();
    ~AvatarReader() override;
    // A new display-format canvas (the caller owns it), or null.
    Canvas* GetAvatar();

private:
    void FreeBody();
};
