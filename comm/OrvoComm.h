/*
 * Defines what a lobby connection must offer, keeps the state common to implementations, and
 * starts the network library. InitWirlo has to succeed before a connection is opened, and init
 * supplies the builder and parser that the connection works with. The joining send overloads all
 * end in the single-string send, which an implementation must provide.
 */
#pragma once
#include <string>

class MessageBuilder;
class MessageParser;

// The abstract lobby connection; the TCP connection implements it.
class OrvoComm {
public:
    OrvoComm() = default;
    virtual ~OrvoComm() = default;
    OrvoComm(const OrvoComm&) = delete;
    OrvoComm& operator=(const OrvoComm&) = delete;

    virtual void close() = 0;
    virtual void connectToServer(const std::string& url) = 0;
    virtual std::string getBuildData() = 0;
    virtual std::string getHost() = 0;
    virtual void init(int type, MessageBuilder* builder, MessageParser* parser) = 0;
    virtual bool isConnected() = 0;
    virtual bool isDisconnectedUnexpectedly() { return _disconnectedUnexpectedly; }
    virtual bool isDone() = 0;
    // The empty defaults from here on let an implementation without a heartbeat or a message queue
    // leave these calls out.
    virtual void killWithExtremePrejudice() {}
    virtual void killHeartbeat() {}
    virtual void ParseMessages() {}
    // The parts are joined without separators. A derived class that overrides one send hides the
    // other overloads for calls made through its own type.
    virtual void send(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                      const std::string& e) {
        send(a + b + c + d + e);
    }
    virtual void send(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
        send(a + b + c + d);
    }
    virtual void send(const std::string& a, const std::string& b, const std::string& c) { send(a + b + c); }
    virtual void send(const std::string& message) = 0;
    virtual void sendRaw(const std::string& message) = 0;
    virtual void setThrottle(long value) = 0;
    virtual void showGamemoveLogs(bool) {}
    virtual void showBeatLogs(bool) {}

    // Starts the network layer once; false when SDL_net cannot start.
    static bool InitWirlo();

    std::string GetORID() const { return _orid; }
    void SetORID(const std::string& orid) { _orid = orid; }

protected:
    // Set by the implementation; the base class only reports it.
    bool _disconnectedUnexpectedly = false;
    // Stays -1 until SetORID is called, so a sign-in before that hashes with -1.
    std::string _orid = "-1";
};
