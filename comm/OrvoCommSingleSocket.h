#pragma once
// The lobby connection: one TCP socket that carries the connect handshake, the
// queued and batched outgoing messages (each closed by a NUL byte) and the heartbeat.

#include "comm/OrvoComm.h"
#include "framework/core/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <string>

struct SDL_mutex;
class MatcherOrvoComm;
class OrvoInputSingleSocket;
class TcpSocket;

// Every read, parse, callback and write runs on the thread that pumps or sends; the thread
// this class starts returns at once.
//
// The connection is the one owner of its socket: it closes it exactly once, in close() or
// its destructor. When the reader's stream fails, the reader closes the connection, which
// counts itself closed from then on (later sends are dropped).
class OrvoCommSingleSocket : public OrvoComm, public Thread {
public:
    // owner: the lobby client whose embedded reader this connection starts; not owned.
    explicit OrvoCommSingleSocket(MatcherOrvoComm *owner);
    ~OrvoCommSingleSocket() override;

    void close() override;
    // Empty URL: nothing. Throws code 1 when the host cannot be resolved or reached.
    void connectToServer(const std::string &url) override;
    std::string getBuildData() override;
    std::string getHost() override;
    void init(int type, MessageBuilder *builder, MessageParser *parser) override;
    bool isConnected() override;
    bool isDone() override;
    // Heartbeat when due, then the queued incoming messages to the parser.
    void ParseMessages() override;
    using OrvoComm::send;
    // Queues the message and writes the queue at once.
    void send(const std::string &message) override;
    // Writes at once, past the queue.
    void sendRaw(const std::string &message) override;
    void setThrottle(long value) override;
    virtual bool stillRunning();
    virtual void heartbeat();

    void SendQueuedMessages();
    // Asks every connection for a heartbeat at its next ParseMessages.
    static void TriggerHeartBeat();
    int OnExecute() override;

    uint16_t getPort() const { return _port; }
    int getType() const { return _type; }
    const std::string &getTypeName() const { return _typeName; }

    // Milliseconds without a heartbeat after which the pump sends one.
    static constexpr uint32_t HEARTBEAT_INTERVAL_MS = 25000;
    // The longest the name lookup and the connect to the lobby take together.
    static constexpr int DEFAULT_CONNECT_TIMEOUT_MS = 5000;
    // For every connect from now on (a time-out below 1 keeps the default): whileWaiting runs
    // about every 25 ms while the connect waits. The connect runs on the caller's thread.
    static void SetConnectWait(int timeoutMs, std::function<void()> whileWaiting);

protected:
    // The reader this connection starts at its handshake: the owner's.
    virtual OrvoInputSingleSocket *reader();
    void setType(int type);
    void getHostAndPortFromURI(const std::string &url);
    bool connect(const std::string &reconnectId);
    void getViaRawSocket();
    void enqueue(const std::string &message);
    void sendMsgs(const std::list<std::string> &batch);
    static int count(const std::string &text, const std::string &token);
    static void replaceFrag(std::string &text, const std::string &from, const std::string &to);
    void internalSend(const std::string &text);

private:
    MessageBuilder *_builder = nullptr;
    bool _closed = false;
    std::string _host;
    MessageParser *_parser = nullptr;
    std::string _typeName;
    uint16_t _port = 80;
    bool _connected = false;
    TcpSocket *_socket = nullptr;
    SDL_mutex *_queueMutex;
    std::list<std::string> _outgoing;
    long _throttle = 50;
    int _type = 0;
    uint32_t _lastHeartbeat = 0;
    MatcherOrvoComm *_owner;

    static std::atomic<bool> _triggerHeartBeat;
};
