#pragma once
// Holds an SDL mutex for a scope; a null mutex (one already cleaned up) is no lock at all.

#include <SDL_mutex.h>

namespace fw {

class MutexLock {
public:
    explicit MutexLock(SDL_mutex* mutex) : _mutex(mutex) {
        if (_mutex)
            SDL_LockMutex(_mutex);
    }
    ~MutexLock() {
        if (_mutex)
            SDL_UnlockMutex(_mutex);
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    SDL_mutex* _mutex;
};

} // namespace fw
