#pragma once
// Test tooling for the lobby connection's wire tests: a TCP peer on 127.0.0.1 (port chosen
// by the system), plain POSIX sockets so it shares no code with the library. Every wait is
// bounded in real time; none of them stands for game time.

#include "comm/OrvoComm.h"
#include "comm/TcpSocket.h"

#include <SDL_net.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace lobbytest {

inline void StartNetwork() {
    static const bool started = OrvoComm::InitWirlo();
    (void)started;
}

// How long a test waits for bytes that must come.
constexpr int WAIT_MS = 5000;

// The connect handshake the client sends first.
const std::string HEADER = "<hdr><type>ovk</type><num>2.1</num><lang>c++</lang></hdr>";

// A message as it travels: its text and the closing NUL.
inline std::string Frame(const std::string& text) { return text + '\0'; }

class LoopbackPeer {
public:
    LoopbackPeer() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::listen(_listener, 4) == 0) {
            socklen_t length = sizeof address;
            ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &length);
            _port = ntohs(address.sin_port);
        }
    }
    ~LoopbackPeer() {
        closeClient();
        closeListener();
    }
    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    uint16_t port() const { return _port; }
    std::string url() const { return "127.0.0.1:" + std::to_string(_port); }

    bool accept(int timeoutMs = WAIT_MS) {
        pollfd fd{_listener, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0)
            return false;
        _client = ::accept(_listener, nullptr, nullptr);
        return _client >= 0;
    }

    // Exactly n bytes, or fewer when they do not come in time.
    std::string receive(std::size_t n, int timeoutMs = WAIT_MS) {
        fill([&] { return _received.size() >= n; }, timeoutMs);
        return take(std::min(n, _received.size()));
    }
    // The bytes up to and including the next NUL; empty when none comes in time.
    std::string frame(int timeoutMs = WAIT_MS) {
        fill([&] { return _received.find('\0') != std::string::npos; }, timeoutMs);
        const std::size_t end = _received.find('\0');
        return end == std::string::npos ? std::string() : take(end + 1);
    }
    // Whatever is already there, without waiting.
    std::string pending() {
        fill([] { return false; }, 0);
        return take(_received.size());
    }
    // True when the client has closed its end (the peer reads end of file).
    bool clientClosed(int timeoutMs = WAIT_MS) {
        fill([&] { return _eof; }, timeoutMs);
        return _eof;
    }

    void write(const std::string &bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(_client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }
    void closeClient() {
        if (_client >= 0)
            ::close(_client);
        _client = -1;
    }
    void closeListener() {
        if (_listener >= 0)
            ::close(_listener);
        _listener = -1;
    }

private:
    template <typename Done> void fill(Done done, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done() && !_eof && _client >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count();
            pollfd fd{_client, POLLIN, 0};
            if (::poll(&fd, 1, left > 0 ? static_cast<int>(left) : 0) <= 0)
                return;
            char chunk[4096];
            const ssize_t n = ::recv(_client, chunk, sizeof chunk, 0);
            if (n <= 0) {
                _eof = true;
                return;
            }
            _received.append(chunk, static_cast<std::size_t>(n));
        }
    }
    std::string take(std::size_t n) {
        std::string bytes = _received.substr(0, n);
        _received.erase(0, n);
        return bytes;
    }

    int _listener = -1;
    int _client = -1;
    uint16_t _port = 0;
    std::string _received;
    bool _eof = false;
};

// A client socket connected to the peer (deleted by the caller).
inline TcpSocket *OpenClient(uint16_t port) {
    std::string error;
    return TcpSocket::Open("127.0.0.1", port, WAIT_MS, error);
}

// Runs step until done() holds or the real-time bound passes; true when done.
template <typename Step, typename Done> bool PumpUntil(Step step, Done done, int timeoutMs = WAIT_MS) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        step();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace lobbytest
