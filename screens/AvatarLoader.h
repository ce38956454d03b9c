#pragma once
// The one worker thread: fetches queued avatars into a cache and runs the flagged servlet
// queries; the main thread hands arrived avatars to the player lists.

#include "framework/core/Thread.h"
#include "screens/Layout.h"

#include <SDL.h>

#include <atomic>
#include <map>
#include <set>
#include <string>

class AvatarReader;
class Canvas;
class ZarnMP;

// The sprite that shows one player's avatar; it keeps the name of the player it shows.
class AvatarCastMember : public Sprite {
public:
    explicit AvatarCastMember(const std::wstring& name);
    ~AvatarCastMember() override;

    std::wstring _name;
};

class AvatarLoader : public Thread {
public:
    static constexpr int PASS_DELAY_MS = 200;
    // How long PleaseDie waits for the thread, in steps.
    static constexpr unsigned STOP_WAIT_MS = 5000;
    static constexpr unsigned STOP_STEP_MS = 20;
    static constexpr int AVATAR_SIZE = 48;
    static constexpr float AVATAR_SCALE = 0.6645833f;

    // Starts the thread; avatars come from the application's avatar host.
    explicit AvatarLoader(ZarnMP* app);
    // The same with the avatar host given (a loader of a test, or of another service).
    AvatarLoader(ZarnMP* app, const std::string& avatarHost);
    // Stops a thread the owner left running before anything goes (see PleaseDie).
    ~AvatarLoader() override;

    void AddAvatarToLoad(const std::wstring& name);
    // The cached canvas, or null; taken under the loader's lock, and valid on the main
    // thread until the next Purge.
    Canvas* GetAvatar(const std::wstring& name);
    // A copy of the cached avatar made under the lock (the caller owns it), or null.
    Canvas* CopyAvatar(const std::wstring& name);
    void ClearAvatarsToUpdate();
    // Main thread, once a frame: every avatar that arrived goes to the row showing its player.
    void DoIt();
    int OnExecute() override;
    // Stops the loop and waits (at most STOP_WAIT_MS) for the thread; the cache is emptied
    // once the thread has ended. May be called twice.
    void PleaseDie();
    void Purge();

    // Set by the thread after a population refresh; the main thread then updates the counts.
    std::atomic<bool> _countsWanted{false};

protected:
    // For a derived loader: the thread starts when the derived object calls Start, once it
    // is whole (a thread started in this constructor would run while it is still built).
    AvatarLoader(ZarnMP* app, const std::string& avatarHost, bool startThread);
    // The row sprite that shows the player's avatar: the game screen's who's-there list.
    virtual AvatarCastMember* FindAvatarMember(const std::wstring& name);
    // One pass of the thread: at most one avatar, then the flagged servlet queries.
    void Pass(AvatarReader& reader);
    // True when the real thread still runs (not what a derived IsRunning may answer).
    bool ThreadRunning() const { return Thread::IsRunning(); }
    // Main thread, under the lock: the worker's decoded avatars become display-format
    // canvases in the cache (SDL's video calls are not for the worker).
    void ConvertDecodedLocked();
    bool HoldsAvatarLocked(const std::wstring& name) const;

    ZarnMP* _app;
    std::string _host;
    std::set<std::wstring> _toLoad;
    std::set<std::wstring> _toUpdate;
    int _passDelay = PASS_DELAY_MS;
    std::atomic<bool> _running{true};
    std::map<std::wstring, Canvas*> _cache;
    // Decoded by the worker, waiting for the main thread's conversion.
    std::map<std::wstring, SDL_Surface*> _decoded;
    SDL_mutex* _mutex = nullptr;
};
