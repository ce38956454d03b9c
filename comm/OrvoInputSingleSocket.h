#pragma once
// The lobby connection's reader: each Receive takes at most one whole line from the
// socket and queues it for the message parser.

#include "framework/core/Thread.h"

#include <memory>
#include <string>

class DataInputStream;
class MatcherOrvoComm;
class MessageParser;
class OrvoComm;

// Runs on the pumping thread; the thread this class starts returns at once.
class OrvoInputSingleSocket : public Thread {
public:
    OrvoInputSingleSocket();
    ~OrvoInputSingleSocket() override;
    OrvoInputSingleSocket(const OrvoInputSingleSocket &) = delete;
    OrvoInputSingleSocket &operator=(const OrvoInputSingleSocket &) = delete;

    // Takes ownership of the stream; owner, connection and parser are not owned.
    void Initialize(MatcherOrvoComm *owner, DataInputStream *input, OrvoComm *connection,
                    MessageParser *parser, const std::string &typeName);
    // Never waits for a line: nothing pending returns at once. A read failure throws code 4
    // after closing the connection.
    void Receive();
    bool isDone();
    void sleepMillis(long milliseconds);
    void killWithExtremePrejudice() {}
    void showGamemoveLogs(bool flag) { _showGamemoveLogs = flag; }
    int OnExecute() override;

private:
    std::unique_ptr<DataInputStream> _input;
    MessageParser *_parser = nullptr;
    OrvoComm *_connection = nullptr;
    MatcherOrvoComm *_owner = nullptr;
    bool _showGamemoveLogs = false;
};
