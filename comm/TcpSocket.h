#pragma once
// A connected TCP socket (IPv4, blocking reads and writes) whose opening is bounded: the name
// lookup and the connect together never take longer than the time-out given, so an address
// that drops the handshake cannot hold the caller for the system's own connect time-out.
// The web requests and the lobby connection both read and write through it.

#include <cstdint>
#include <functional>
#include <string>

class TcpSocket {
public:
    // Resolves host (a numeric address needs no lookup) and connects to port within
    // timeoutMs. whileWaiting, when given, is called about every 25 ms while the lookup or the
    // connect is under way. Null on failure, with why in error; lookupFailed tells a name that
    // did not resolve (in time) from an address that did not answer.
    static TcpSocket* Open(const std::string& host, uint16_t port, int timeoutMs, std::string& error,
                           bool* lookupFailed = nullptr, const std::function<void()>& whileWaiting = {});
    // Closes the socket.
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Every byte or a failure: the count sent (below length when the send failed).
    int Send(const void* data, int length);
    // Waits for some bytes: how many arrived, 0 when the peer closed, below 0 on an error.
    int Recv(void* buffer, int length);
    // True when a Recv would not wait (bytes, the peer's close or an error are there).
    bool WaitReadable(int timeoutMs);

    // Stands in for the system's name lookup (tests): fills the IPv4 address in network
    // order, false for an unknown name. Null restores the system's lookup.
    using Resolver = bool (*)(const std::string& host, uint32_t& address);
    static void SetResolver(Resolver resolver);

private:
    explicit TcpSocket(int fd) : _fd(fd) {}
    int _fd;
};
