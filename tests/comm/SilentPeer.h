#pragma once
// A peer on 127.0.0.1 that never completes a connect: it listens with the shortest accept
// queue and never accepts, and the queue is filled first, so the system drops every further
// handshake and a connect to it neither completes nor fails until the system gives up.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace silenttest {

class SilentPeer {
public:
    SilentPeer() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_listener, 0) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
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
    ~SilentPeer() {
        for (int fd : _fillers)
            ::close(fd);
        if (_listener >= 0)
            ::close(_listener);
    }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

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

} // namespace silenttest
