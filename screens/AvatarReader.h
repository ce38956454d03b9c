#pragma once
// Fetches and decodes one player avatar. It runs on the worker thread, so it only decodes:
// the display-format conversion (a video call) is the main thread's.

#include "comm/HttpGet.h"

#include <SDL.h>

#include <cstddef>

class AvatarReader : public HttpGet {
public:
    // Larger images are refused, from their header where the format has one.
    static constexpr int MAX_SIDE = 512;
    // Only this much of an avatar is ever shown; the rest is not kept.
    static constexpr int KEPT_SIDE = 48;

    AvatarReader();
    ~AvatarReader() override;
    // The decoded avatar, at most KEPT_SIDE square (the caller owns it), or null.
    SDL_Surface* GetAvatar();

    // The width and height an image file's header gives (PNG, GIF, JPEG, BMP); false when
    // the header is not one of these or is cut short.
    static bool HeaderSize(const unsigned char* bytes, std::size_t length, int& width, int& height);
    // The top-left part of at most side × side of the surface; takes the surface over.
    static SDL_Surface* KeepShownPart(SDL_Surface* surface, int side);

private:
    void FreeBody();
};
