#pragma once
// A port on 127.0.0.1 that refuses every connect: a socket bound to it that never listens.
// It holds the port while it lives, so no other test's peer can take it meanwhile (a port
// merely found free and let go can be handed to a listener of a test running beside).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class ClosedPort {
public:
    ClosedPort() {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
    }
    ~ClosedPort() {
        if (_fd >= 0)
            ::close(_fd);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int Port() const { return _port; }
    // "127.0.0.1:PORT"
    std::string Host() const { return "127.0.0.1:" + std::to_string(_port); }

private:
    int _fd = -1;
    int _port = 0;
};

} // namespace testsupport
