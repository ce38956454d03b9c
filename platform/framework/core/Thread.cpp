/*
 * Runs OnExecute on an SDL thread: Start creates it, Trampoline stores the result and clears
 * _running, and Stop or the destructor joins it.
 */
#include "framework/core/Thread.h"

#include <SDL.h>
#include <SDL_thread.h>

Thread::Thread(MessageHandler* parent) : MessageHandler(parent) {}

Thread::~Thread() {
    if (_thread) {
        if (_running.load())
            DebugVar(-1, L"Thread %s still running at destruction: waiting for it", GetName().c_str());
        SDL_WaitThread(_thread, nullptr);
        _thread = nullptr;
    }
}

unsigned Thread::GetThreadID() const { return _thread ? static_cast<unsigned>(SDL_GetThreadID(_thread)) : 0u; }

int Thread::Trampoline(void* self) {
    Thread* thread = static_cast<Thread*>(self);
    thread->_returnValue = thread->OnExecute();
    thread->_running = false;
    return thread->_returnValue;
}

bool Thread::Start() {
    if (_thread) {
        if (_running.load())
            return false;
        // A finished thread keeps its handle until it is joined, so it is collected here before a
        // restart.
        SDL_WaitThread(_thread, nullptr);
        _thread = nullptr;
    }
    // Set before the thread exists; set later, it could overwrite the false of a thread that had
    // already finished.
    _running = true;
    OnStart();
    _thread = SDL_CreateThread(&Thread::Trampoline, this);
    if (!_thread) {
        _running = false;
        DebugVar(-1, L"Thread %s could not start: %S", GetName().c_str(), SDL_GetError());
        return false;
    }
    return true;
}

// Sends no signal to the loop: OnExecute must be able to return by itself, or this blocks.
void Thread::Stop() {
    if (_thread) {
        SDL_WaitThread(_thread, nullptr);
        _thread = nullptr;
        OnStop();
    }
}
