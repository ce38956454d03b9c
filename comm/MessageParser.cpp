/*
 * Passes messages from the receiving side to the pumping thread through a mutex-guarded queue,
 * whose atomic count changes only under the lock.
 */
#include "comm/MessageParser.h"

#include <SDL.h>
#include <SDL_mutex.h>

MessageParser::MessageParser() : _queueLock(SDL_CreateMutex()) {
    SetName(L"MessageParser");
}

MessageParser::~MessageParser() {
    SDL_DestroyMutex(_queueLock);
}

void MessageParser::queueMessage(const std::string& message) {
    SDL_mutexP(_queueLock);
    _queue.push_back(message);
    ++_queued;
    SDL_mutexV(_queueLock);
}

void MessageParser::parseAll() {
    // The count is tested outside the lock, so just one thread may drain: a second could empty the
    // queue between this test and front.
    while (_queued.load() != 0) {
        SDL_mutexP(_queueLock);
        std::string message = std::move(_queue.front());
        _queue.pop_front();
        --_queued;
        // Unlocked before parsing, so a slow handler does not block queueMessage and may itself
        // queue messages.
        SDL_mutexV(_queueLock);
        // The message that returned false is already removed; the next call resumes with the one
        // after it.
        if (!parseMessage(message))
            return;
    }
}
