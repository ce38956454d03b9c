#pragma once
// A web host that takes every connection on 127.0.0.1 (port chosen by the system) and never
// answers, not even a TLS handshake, until the test hangs up. Plain POSIX sockets; the
// accepting runs on a thread of its own, so it goes on while the test's main thread waits.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class SilentPeer {
public:
    SilentPeer() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(_listener, 8) == 0) {
            socklen_t length = sizeof address;
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
            _port = ntohs(address.sin_port);
        }
        _thread = std::thread([this] { Accept(); });
    }
    ~SilentPeer() {
        _stop = true;
        _thread.join();
        HangUp();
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
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _accepted{0};
    std::mutex _mutex;
    std::vector<int> _clients;
    std::thread _thread;
};

} // namespace testsupport
