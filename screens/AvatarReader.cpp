#include "screens/AvatarReader.h"

#include "framework/gfx/Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

AvatarReader::AvatarReader() {
    SetName(L"AvatarReader");
}
AvatarReader::~AvatarReader() {
    FreeBody();
}

void AvatarReader::FreeBody() {
    std::free(_byteBuffer);
    _byteBuffer = nullptr;
}

Canvas* AvatarReader::GetAvatar() {
    const int status = Get(true);
    if (status > 399) {
        // An error page may still have brought a body along.
        DebugVar(0, L"Could not load avatar");
        FreeBody();
        return nullptr;
    }
    SDL_Surface* decoded = nullptr;
    if (_byteBuffer && _contentLength > 0)
        decoded = IMG_Load_RW(SDL_RWFromMem(_byteBuffer, _contentLength), 1);
    FreeBody();
    if (!decoded) {
        DebugVar(0, L"Could not load avatar");
        return nullptr;
    }
    // Without a video mode there is no display format; the framework's own one serves then.
    SDL_Surface* converted =
        SDL_GetVideoSurface() ? SDL_DisplayFormat(decoded) : Canvas::ConvertSurface(decoded);
    SDL_FreeSurface(decoded);
    if (!converted) {
        DebugVar(0, L"Could not load avatar");
        return nullptr;
    }
    auto* canvas = new Canvas(converted);
    canvas->SetName(L"Avatar Canvas");
    return canvas;
}
