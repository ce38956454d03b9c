/*
 * Opens IPv4 TCP connections under one deadline and offers blocking reads and writes on them. Open
 * turns the host into an address, on a helper thread unless it is already numeric, then connects
 * without blocking and polls in short slices so that the caller's hook can run meanwhile. Once
 * connected, the descriptor is switched to blocking and belongs to the returned object, which the
 * caller must delete; its destructor closes the descriptor.
 */
#include "comm/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often a caller's wait hook runs while a lookup or connect is under way.
const int WAIT_SLICE_MS = 25;

std::atomic<TcpSocket::Resolver> customResolver{nullptr};

bool SystemResolve(const std::string& host, uint32_t& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    // The IPv4 hint is what makes this cast valid. The address stays in network byte order and
    // goes unchanged into sin_addr, so a custom resolver must deliver the same order.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

// Never negative, because poll would take a negative time as waiting without end. Less than a
// whole millisecond left counts as 0.
int MsLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// What a lookup thread hands back; shared, so a lookup given up on can still finish.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool found = false;
    uint32_t address = 0;
};

// The system's lookup has no time-out of its own, so it runs on a thread of its own and is
// left to finish alone when the bound passes.
bool Resolve(const std::string& host, Clock::time_point end, const std::function<void()>& whileWaiting,
             uint32_t& address) {
    in_addr numeric{};
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
        address = numeric.s_addr;
        return true;
    }
    TcpSocket::Resolver resolver = customResolver.load();
    if (!resolver)
        resolver = SystemResolve;
    auto lookup = std::make_shared<Lookup>();
    try {
        // The thread holds its own copies of the host and the shared result, since it may outlive
        // this call.
        std::thread([lookup, host, resolver] {
            uint32_t found = 0;
            const bool ok = resolver(host, found);
            std::lock_guard<std::mutex> lock(lookup->mutex);
            lookup->done = true;
            lookup->found = ok;
            lookup->address = found;
            lookup->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock<std::mutex> lock(lookup->mutex);
    while (!lookup->done) {
        const int left = MsLeft(end);
        if (left == 0)
            return false;
        // With 60 ms left the waits are about 25, 25 and 10 ms. The loop tests done again after
        // each, so a wake-up without a result does no harm.
        lookup->finished.wait_for(lock, std::chrono::milliseconds(std::min(left, WAIT_SLICE_MS)));
        if (!lookup->done && whileWaiting) {
            // The hook runs without the lock, so the lookup thread can store its result meanwhile.
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
    address = lookup->address;
    return lookup->found;
}

} // namespace

void TcpSocket::SetResolver(Resolver resolver) { customResolver = resolver; }

TcpSocket* TcpSocket::Open(const std::string& host, uint16_t port, int timeoutMs, std::string& error,
                           bool* lookupFailed, const std::function<void()>& whileWaiting) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    if (lookupFailed)
        *lookupFailed = false;
    uint32_t address = 0;
    if (host.empty() || !Resolve(host, end, whileWaiting, address)) {
        // A lookup that ran out of time also sets lookupFailed, so the caller sees it as an
        // unknown host; only the error text tells the two apart.
        error = MsLeft(end) == 0 ? "the name lookup took too long" : "unknown host";
        if (lookupFailed)
            *lookupFailed = true;
        return nullptr;
    }

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    int failure = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        failure = errno;
        // An interrupted connect goes on in the background, so EINTR is waited out just like
        // EINPROGRESS.
        while (failure == EINPROGRESS || failure == EINTR) {
            const int left = MsLeft(end);
            if (left == 0) {
                failure = ETIMEDOUT;
                break;
            }
            pollfd p{fd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, std::min(left, WAIT_SLICE_MS));
            if (ready > 0) {
                // Writable only means that the attempt has ended. SO_ERROR tells how, and its 0
                // for success lands in failure and passes the test below.
                socklen_t size = sizeof failure;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0)
                    failure = errno;
                break;
            }
            if (ready < 0 && errno != EINTR) {
                failure = errno;
                break;
            }
            if (whileWaiting)
                whileWaiting();
        }
    }
    if (failure != 0) {
        error = failure == ETIMEDOUT ? "the connect took too long" : std::strerror(failure);
        ::close(fd);
        return nullptr;
    }
    // Reads and writes block from here on, as every reader of the socket expects; small
    // messages go out at once.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return new TcpSocket(fd);
}

TcpSocket::~TcpSocket() { ::close(_fd); }

// Repeats partial writes until all is sent; a result below length means that the connection failed
// on the way.
int TcpSocket::Send(const void* data, int length) {
    const char* bytes = static_cast<const char*>(data);
    int sent = 0;
    while (sent < length) {
        // No SIGPIPE from a peer that has gone: the send fails instead.
        const ssize_t n = ::send(_fd, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<int>(n);
    }
    return sent;
}

// Gives 0 when the peer has closed its side and -1 on an error; it may return fewer bytes than
// asked for.
int TcpSocket::Recv(void* buffer, int length) {
    ssize_t n;
    do {
        n = ::recv(_fd, buffer, static_cast<size_t>(length > 0 ? length : 0), 0);
    } while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

bool TcpSocket::WaitReadable(int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        pollfd p{_fd, POLLIN, 0};
        // The time left is worked out anew after an interrupting signal, so signals do not stretch
        // the wait. A hang-up or socket error also ends it with true, and the next Recv then
        // reports it.
        const int ready = ::poll(&p, 1, MsLeft(end));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}
