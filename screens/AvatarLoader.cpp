/*
 * Fetches player avatars on a worker thread and hands them to the sprites of the player list on
 * the main thread. A queued name waits in _toLoad until Pass requests it. The decoded surface goes
 * into _decoded, the next main-thread call turns it into a canvas in _cache, and DoIt gives a copy
 * to the row of each name in _toUpdate. One mutex guards these four containers and is not held
 * during a request. Shutdown clears _running and waits for the worker before the mutex is
 * destroyed.
 */
#include "screens/AvatarLoader.h"
#include "framework/core/MutexLock.h"

#include "framework/core/Clock.h"
#include "framework/core/StringUtils.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Image.h"
#include "screens/AvatarReader.h"
#include "screens/GameScreen.h"
#include "screens/ServletReader.h"
#include "screens/WhosThereList.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

#include <chrono>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace {

const char* const AVATAR_QUERY = "avatar?method=view&background=true&username=";

using Locked = fw::MutexLock;

// A loader without an application gets an empty host.
std::string AppAvatarHost(ZarnMP* app) {
    return app ? Debug::WS2S(app->GetAvatarHost()) : std::string();
}

} // namespace

AvatarCastMember::AvatarCastMember(const std::wstring& name) : _name(name) {
    // Stays hidden until DoIt has an image for it.
    Hide();
    UsePerPixelAccuracy(false);
    UseTransparency(false);
    SetName(L"AvatarCastMember");
}

AvatarCastMember::~AvatarCastMember() = default;

AvatarLoader::AvatarLoader(ZarnMP* app) : AvatarLoader(app, AppAvatarHost(app)) {}

AvatarLoader::AvatarLoader(ZarnMP* app, const std::string& avatarHost)
    : AvatarLoader(app, avatarHost, true) {}

AvatarLoader::AvatarLoader(ZarnMP* app, const std::string& avatarHost, bool startThread)
    : Thread(nullptr), _app(app), _host(avatarHost), _mutex(SDL_CreateMutex()) {
    SetName(L"AvatarLoader");
    // Started last, when the mutex and the name the worker relies on are in place.
    if (startThread)
        Start();
}

AvatarLoader::~AvatarLoader() {
    PleaseDie();
    if (ThreadRunning())
        DebugVar(-1, L"AvatarLoader deleted while its thread runs: waiting for it");
    // Members go next, so the thread must be gone first.
    Stop();
    // Runs after the thread has gone and before the mutex it locks is destroyed. It also frees
    // what a late request may have left.
    Purge();
    if (_mutex) {
        SDL_DestroyMutex(_mutex);
        _mutex = nullptr;
    }
}

// The caller must hold the lock. An entry with a null pointer counts as not held.
bool AvatarLoader::HoldsAvatarLocked(const std::wstring& name) const {
    auto cached = _cache.find(name);
    if (cached != _cache.end() && cached->second)
        return true;
    auto decoded = _decoded.find(name);
    return decoded != _decoded.end() && decoded->second;
}

void AvatarLoader::ConvertDecodedLocked() {
    for (auto& entry : _decoded) {
        SDL_Surface* decoded = entry.second;
        if (!decoded)
            continue;
        // Without a video mode there is no display format; the framework's own one serves then.
        SDL_Surface* converted = SDL_GetVideoSurface() ? SDL_DisplayFormat(decoded) : Canvas::ConvertSurface(decoded);
        SDL_FreeSurface(decoded);
        // The name is now in neither map, so a later AddAvatarToLoad fetches it again.
        if (!converted) {
            DebugVar(0, L"Could not load avatar");
            continue;
        }
        auto* canvas = new Canvas(converted);
        canvas->SetName(L"Avatar cached image");
        // For a new name the map creates a null slot, and deleting null does nothing.
        Canvas*& slot = _cache[entry.first];
        delete slot;
        slot = canvas;
    }
    _decoded.clear();
}

void AvatarLoader::AddAvatarToLoad(const std::wstring& name) {
    Locked lock(_mutex);
    // An avatar already here skips the network and goes straight to the rows at the next DoIt.
    // Both queues are sets, so asking twice for a name has no further effect.
    if (HoldsAvatarLocked(name))
        _toUpdate.insert(name);
    else
        _toLoad.insert(name);
}

Canvas* AvatarLoader::GetAvatar(const std::wstring& name) {
    Locked lock(_mutex);
    // Converting first means that an avatar the worker has just decoded is found by this very
    // call.
    ConvertDecodedLocked();
    auto cached = _cache.find(name);
    return cached == _cache.end() ? nullptr : cached->second;
}

Canvas* AvatarLoader::CopyAvatar(const std::wstring& name) {
    Locked lock(_mutex);
    ConvertDecodedLocked();
    auto cached = _cache.find(name);
    if (cached == _cache.end() || !cached->second)
        return nullptr;
    auto* copy = new Canvas(cached->second->GetW(), cached->second->GetH());
    copy->SetName(L"Avatar Canvas");
    copy->Blit(cached->second, 0, 0);
    return copy;
}

void AvatarLoader::ClearAvatarsToUpdate() {
    Locked lock(_mutex);
    _toUpdate.clear();
}

AvatarCastMember* AvatarLoader::FindAvatarMember(const std::wstring& name) {
    ZarnMPScript* script = _app ? _app->GetScript() : nullptr;
    GameScreen* screen = script ? script->GetGameScreen() : nullptr;
    WhosThereList* list = screen ? screen->GetWhosThereList() : nullptr;
    return list ? list->FindAvatarCell(name) : nullptr;
}

void AvatarLoader::DoIt() {
    // Copies are made under the lock; the rows are touched after it is released.
    std::vector<std::pair<std::wstring, Canvas*>> arrived;
    {
        Locked lock(_mutex);
        ConvertDecodedLocked();
        for (const std::wstring& name : _toUpdate) {
            if (name.empty())
                continue;
            auto cached = _cache.find(name);
            // A name can be listed without a canvas when its conversion failed or Purge emptied
            // the cache. It is dropped with the rest of the list and not tried again from here.
            if (cached == _cache.end() || !cached->second) {
                DebugVar(0, L"AvatarLoader::DoIt() - No canvas!");
                continue;
            }
            auto* copy = new Canvas(AVATAR_SIZE, AVATAR_SIZE);
            copy->SetName(L"Avatar Canvas");
            copy->Blit(cached->second, 0, 0);
            arrived.emplace_back(name, copy);
        }
        _toUpdate.clear();
    }
    for (auto& entry : arrived) {
        auto* image = new Image(entry.second, Rectangle(0, 0, AVATAR_SIZE, AVATAR_SIZE));
        image->SetName(L"Avatar Image");
        AvatarCastMember* member = FindAvatarMember(entry.first);
        // The player has no row at the moment. The avatar stays in the cache, so only this image
        // is dropped.
        if (!member) {
            delete image;
            continue;
        }
        member->SetImage(image);
        member->UseTransparency(false);
        member->SetScale(AVATAR_SCALE, 0);
        member->Show();
    }
}

void AvatarLoader::Pass(AvatarReader& reader) {
    if (!_running)
        return;
    std::wstring name;
    bool fetch = false;
    {
        Locked lock(_mutex);
        if (!_toLoad.empty()) {
            // Names are taken in the set's sorted order, not in the order they were queued. The
            // name stays in _toLoad during the request, so queueing it again meanwhile starts no
            // second fetch.
            name = *_toLoad.begin();
            fetch = !HoldsAvatarLocked(name);
            if (!fetch)
                _toLoad.erase(name);
        }
    }
    // The request runs without the lock, so the frames never wait for the network.
    if (fetch) {
        const std::string path = AVATAR_QUERY + WS2S(StringUtils::URLEncode(name));
        reader.SetPath(path);
        DebugVar(0, L"AvatarLoader::OnExecute() - %s", S2WS(path).c_str());
        SDL_Surface* decoded = reader.GetAvatar();
        Locked lock(_mutex);
        if (decoded) {
            DebugVar(0, L"AvatarLoader::OnExecute() - Read avatar image for %s, %p", name.c_str(),
                     static_cast<void*>(decoded));
            SDL_Surface*& slot = _decoded[name];
            if (slot)
                SDL_FreeSurface(slot);
            slot = decoded;
            // Added under the same lock as the surface, so DoIt cannot see the name before there
            // is something to convert.
            _toUpdate.insert(name);
        } else {
            DebugVar(0, L"AvatarLoader::OnExecute() - Avatar failed to load from server for %s",
                     name.c_str());
        }
        // A failed name waits until a row queues it again.
        _toLoad.erase(name);
    }
    if (ServletReader::RefreshFlagged(&_running))
        _countsWanted = true;
}

int AvatarLoader::OnExecute() {
    AvatarReader reader;
    reader.SetHost(_host);
    while (_running) {
        try {
            Pass(reader);
        } catch (const std::exception& e) {
            // An exception ends this pass only. A name whose request threw is still in _toLoad and
            // is requested again, unlike one that came back null.
            DebugVar(-1, L"Exception caught in AvatarLoader: %s", S2WS(e.what()).c_str());
        }
        // No pause once asked to stop: the owner is waiting.
        if (_running)
            fw::Delay(static_cast<uint32_t>(_passDelay));
    }
    // Covers the case where PleaseDie stopped waiting before this thread ended.
    Purge();
    return 0;
}

void AvatarLoader::PleaseDie() {
    _running = false;
    const unsigned start = fw::Ticks();
    // With 5000 ms in steps of 20 ms this makes about 250 rounds at most, then returns even if the
    // thread still runs.
    while (ThreadRunning() && fw::Ticks() - start <= STOP_WAIT_MS) {
        fw::Delay(STOP_STEP_MS);
        // A test clock moves at once on this thread; the worker needs real time to see the stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A thread still in a request may hold on for a while: it empties the cache itself when it ends.
    if (!ThreadRunning())
        Purge();
}

// The queues of names are left alone. Clearing both maps makes a second call harmless.
void AvatarLoader::Purge() {
    Locked lock(_mutex);
    for (auto& entry : _cache)
        delete entry.second;
    _cache.clear();
    for (auto& entry : _decoded)
        if (entry.second)
            SDL_FreeSurface(entry.second);
    _decoded.clear();
}
