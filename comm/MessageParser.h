#pragma once
// Base of every message parser: the reader queues received texts, the pumping thread
// drains them through parseMessage.

#include "framework/core/Debug.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <string>

struct SDL_mutex;

class MessageParser : public Debug {
public:
    MessageParser();
    virtual ~MessageParser();
    MessageParser(const MessageParser&) = delete;
    MessageParser& operator=(const MessageParser&) = delete;

    virtual void queueMessage(const std::string& message);
    virtual void parseAll();
    // True to go on, false to stop draining for this call.
    virtual bool parseMessage(const std::string& message) = 0;

private:
    std::deque<std::string> _queue;
    SDL_mutex* _queueLock;
    // Lets parseAll see an empty queue without taking the lock.
    std::atomic<std::size_t> _queued{0};
};
