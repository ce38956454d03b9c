// Arbitrary bytes as the reply of a web server: a loopback peer on a thread of its own reads
// the request, writes the bytes and closes; HttpGet reads the reply in text or byte mode.
#include "comm/HttpGet.h"
#include "comm/OrvoComm.h"
#include "framework/core/Debug.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int g_listener = -1;
uint16_t g_port = 0;

// Makes the inherited result fields public, so the checks below can read them after a request.
struct Reader : HttpGet {
    using HttpGet::_bodyText;
    using HttpGet::_byteBuffer;
    using HttpGet::_contentLength;
    using HttpGet::HttpGet;
};

bool Start() {
    // Writing to a connection the other side has closed then returns an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    Debug::SetLogFile(""); // thousands of runs: keep the log out of the user's files
    if (!OrvoComm::InitWirlo())
        return false;
    g_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port makes bind take any free one; getsockname below finds out which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(g_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(g_listener, 4) != 0)
        return false;
    socklen_t length = sizeof address;
    ::getsockname(g_listener, reinterpret_cast<sockaddr*>(&address), &length);
    g_port = ntohs(address.sin_port);
    return true;
}

// Serves one connection. The five-second polls keep the join in the caller from waiting forever
// when no client connects or its request stalls.
void Serve(const std::string& reply) {
    pollfd listen{g_listener, POLLIN, 0};
    if (::poll(&listen, 1, 5000) <= 0)
        return;
    const int client = ::accept(g_listener, nullptr, nullptr);
    if (client < 0)
        return;
    std::string request;
    // Reads up to the blank line that ends the request headers, since closing with unread bytes
    // can reset the connection and lose the reply.
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd fd{client, POLLIN, 0};
        if (::poll(&fd, 1, 5000) <= 0)
            break;
        char chunk[1024];
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        request.append(chunk, static_cast<size_t>(n));
    }
    size_t sent = 0;
    // send may take only part of the bytes, and fails once the client has gone, which just ends
    // the reply.
    while (sent < reply.size()) {
        const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::close(client);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started || size == 0)
        return 0;
    // The lowest bit of the first byte picks the mode: '1' (0x31) reads bytes, '0' (0x30) reads
    // text. The rest is the reply.
    const bool asBytes = data[0] & 1;
    const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The thread gets its own copy of reply and must be joined before it goes out of scope.
    std::thread peer(Serve, reply);
    Reader get("127.0.0.1:" + std::to_string(g_port), "fuzz");
    const int status = get.Get(asBytes);
    peer.join();
    if (status != 400) {
        if (get._contentLength < 0 || get._contentLength > HttpGet::MAX_BODY)
            __builtin_trap();
        if (!asBytes && get._bodyText.size() != static_cast<size_t>(get._contentLength))
            __builtin_trap();
    }
    // The buffer is the caller's to release, and free accepts null.
    std::free(get._byteBuffer);
    return 0;
}
