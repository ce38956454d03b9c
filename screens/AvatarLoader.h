#pragma once
// The one worker thread: fetches queued avatars into a cache and runs the flagged servlet
// queries; the main thread hands arrived avatars to the player lists.

#include "framework/core/Thread.h"

#include <SDL.h>

#include <atomic>
#include <map>
#include <set>
#include <string>

class Canvas;
class ZarnMP;

class AvatarLoader : public Thread {
public:
    // Starts the thread.
    explicit AvatarLoader(ZarnMP* app);
    ~AvatarLoader() override;

    void AddAvatarToLoad(const std::wstring& name);
    Canvas* GetAvatar(const std::wstring& name);
    void ClearAvatarsToUpdate();
    // Main thread, once a frame.
    void DoIt();
    int OnExecute() override;
    // Stops the loop and waits for the thread; may be called twice.
    void PleaseDie();
    void Purge();

    // Set by the thread after a population refresh; the main thread then updates the counts.
    std::atomic<bool> _countsWanted{false};

protected:
    ZarnMP* _app;
    std::set<std::wstring> _toLoad;
    std::set<std::wstring> _toUpdate;
    int _passDelay = 200;
    std::atomic<bool> _running{true};
    std::map<std::wstring, Canvas*> _cache;
    SDL_mutex* _mutex = nullptr;
};
