#include "screens/AvatarLoader.h"

#include "framework/gfx/Canvas.h"

AvatarLoader::AvatarLoader(ZarnMP* app) : _app(app), _mutex(SDL_CreateMutex()) {
    // The thread starts with the lobby data.
    SetName(L"AvatarLoader");
}

AvatarLoader::~AvatarLoader() {
    PleaseDie();
    Purge();
    if (_mutex)
        SDL_DestroyMutex(_mutex);
}

// built with the lobby data
void AvatarLoader::AddAvatarToLoad(const std::wstring& /*name*/) {}
Canvas* AvatarLoader::GetAvatar(const std::wstring& /*name*/) { return nullptr; }
void AvatarLoader::ClearAvatarsToUpdate() {}
void AvatarLoader::DoIt() {}
int AvatarLoader::OnExecute() { return 0; }

void AvatarLoader::PleaseDie() {
    _running = false;
    if (IsRunning())
        Stop();
}

void AvatarLoader::Purge() {
    for (auto& entry : _cache)
        delete entry.second;
    _cache.clear();
}
