#pragma once
#include "framework/core/Debug.h"

#include <atomic>

struct SDL_Thread;

class MessageHandler {
public:
    explicit MessageHandler(MessageHandler* parent = nullptr) : _parent(parent) {}
    virtual ~MessageHandler() = default;
    MessageHandler* GetParent() const { return _parent; }

private:
    MessageHandler* _parent;
};

// A worker thread: Start runs OnExecute on a new SDL thread. The destructor waits for a
// thread that still runs, so a derived class must stop its loop before it goes.
class Thread : public MessageHandler, public Debug {
public:
    explicit Thread(MessageHandler* parent = nullptr);
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual void OnStart() {}
    virtual void OnStop() {}
    virtual void OnPause() {}
    virtual void OnResume() {}
    SDL_Thread* GetThread() const { return _thread; }
    unsigned GetThreadID() const;
    virtual bool Start();
    // Waits for OnExecute to return.
    virtual void Stop();
    virtual void Pause() {}
    virtual void Resume() {}
    virtual bool IsPaused() const { return false; }
    virtual bool IsRunning() const { return _running.load(); }
    int GetReturnValue() const { return _returnValue; }
    virtual int OnExecute() = 0;

private:
    static int Trampoline(void* self);
    SDL_Thread* _thread = nullptr;
    std::atomic<bool> _running{false};
    int _returnValue = 0;
};
