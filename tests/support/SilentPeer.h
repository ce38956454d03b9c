#pragma once
// Peers on 127.0.0.1 (ports chosen by the system) that never serve, plain POSIX sockets:
// SilentPeer takes every connection and never answers, not even a TLS handshake, until the
// test hangs up; NeverConnectingPeer never completes a connect at all.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A socket listening on 127.0.0.1 with that accept queue; address and port are filled in.
// -1 when the system refuses.
inline int ListenOnLoopback(int backlog, sockaddr_in& address, uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

class SilentPeer {
public:
    SilentPeer() {
        sockaddr_in address;
        _listener = ListenOnLoopback(8, address, _port);
        _thread = std::thread([this] { Accept(); });
    }
    ~SilentPeer() {
        _stop = true;
        _thread.join();
        HangUp();
        if (_listener >= 0)
            ::close(_listener);
    }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    // "127.0.0.1:PORT"
    std::string Host() const { return "127.0.0.1:" + std::to_string(_port); }
    int Accepted() const { return _accepted; }
    // Waits (at most ms of real time) until n connections came.
    bool WaitAccepted(int n, int ms = 10000) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (_accepted < n && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return _accepted >= n;
    }
    // Closes every connection taken so far; later ones are taken and held again.
    void HangUp() {
        std::lock_guard<std::mutex> lock(_mutex);
        for (int fd : _clients)
            ::close(fd);
        _clients.clear();
    }

private:
    void Accept() {
        while (!_stop) {
            pollfd fd{_listener, POLLIN, 0};
            if (::poll(&fd, 1, 10) <= 0)
                continue;
            const int client = ::accept(_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            std::lock_guard<std::mutex> lock(_mutex);
            _clients.push_back(client);
            ++_accepted;
        }
    }

    int _listener = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _accepted{0};
    std::mutex _mutex;
    std::vector<int> _clients;
    std::thread _thread;
};

// Listens with the shortest accept queue and never accepts; the queue is filled first, so the
// system drops every further handshake and a connect neither completes nor fails until the
// system gives up.
class NeverConnectingPeer {
public:
    NeverConnectingPeer() {
        sockaddr_in address;
        _listener = ListenOnLoopback(0, address, _port);
        if (_listener < 0)
            return;
        // Connects that complete fill the queue; the first one that does not shows it full.
        for (int i = 0; i < 8 && !_full; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            _fillers.push_back(client);
            if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                continue;
            pollfd p{client, POLLOUT, 0};
            _full = ::poll(&p, 1, 300) == 0;
        }
    }
    ~NeverConnectingPeer() {
        for (int fd : _fillers)
            ::close(fd);
        if (_listener >= 0)
            ::close(_listener);
    }
    NeverConnectingPeer(const NeverConnectingPeer&) = delete;
    NeverConnectingPeer& operator=(const NeverConnectingPeer&) = delete;

    // True once a connect to the peer was seen to hang.
    bool Full() const { return _full; }
    uint16_t Port() const { return _port; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(_port); }

private:
    int _listener = -1;
    uint16_t _port = 0;
    bool _full = false;
    std::vector<int> _fillers;
};

} // namespace testsupport
