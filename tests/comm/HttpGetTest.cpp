// The web GET client against a loopback peer of the test's own and against Python's
// http.server serving a temporary folder. Every wait is bounded in real time.
#include "comm/HttpGet.h"

#include "comm/OrvoComm.h"
#include "framework/testing/LogCapture.h"
#include "tests/support/SilentPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves the declaration of environ to the program. It is passed to posix_spawn so that the
// Python child gets this process's environment.
extern char** environ;

namespace {

// Upper bound in milliseconds for each single wait of the peer. The waits for a connection, for
// the request and for the client's close each start their own 5 s, so one exchange can last longer
// than that in total.
constexpr int WAIT_MS = 5000;

// The local static makes InitWirlo run once per process, however many tests call this. ASSERT_TRUE
// needs a function returning void; when it fails during SetUp, googletest skips the test body.
void StartNetwork() {
    static const bool started = OrvoComm::InitWirlo();
    ASSERT_TRUE(started);
}

// Reads the protected reply members; the client's readers do the same by deriving.
struct Probe : HttpGet {
    using HttpGet::_bodyText;
    using HttpGet::_byteBuffer;
    using HttpGet::_byteMode;
    using HttpGet::_contentLength;
    using HttpGet::_headerText;
    using HttpGet::_protocol;
    using HttpGet::_status;
    using HttpGet::HttpGet;
    // The length is passed explicitly because the body may hold NUL bytes. A null buffer, as after
    // an empty or failed reply, gives an empty string.
    std::string Bytes() const {
        return _byteBuffer ? std::string(reinterpret_cast<const char*>(_byteBuffer), _contentLength) : "";
    }
    // Releases the body with std::free, so the buffer has to come from the malloc family. Clearing
    // the pointer makes a second call harmless, and a call after a text request does nothing, as
    // free accepts null.
    void FreeBytes() {
        std::free(_byteBuffer);
        _byteBuffer = nullptr;
    }
};

// One HTTP peer on 127.0.0.1 (port chosen by the system), on a thread of its own: it takes
// one connection, reads the request through its blank line, writes the reply parts and
// closes, or first waits for the client to close when asked to.
class HttpPeer {
public:
    // The socket listens from here on, before any Serve. A client may therefore connect before the
    // peer's thread reaches accept; its connection waits in the backlog.
    HttpPeer() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0 in the zeroed address, which asks the system for a free one.
        // getsockname then reads back the real port, in network byte order. If bind or listen
        // fails, _port stays 0.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(_listener, 4) == 0) {
            socklen_t length = sizeof address;
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
            _port = ntohs(address.sin_port);
        }
    }
    // The thread must end before the listener closes, since it may still be polling or accepting
    // on that descriptor. Destroying a std::thread that is still joinable would also terminate the
    // program.
    ~HttpPeer() {
        Join();
        ::close(_listener);
    }
    // The peer's thread works through the this pointer, and the object owns a descriptor, so a
    // copy would close the listener twice.
    HttpPeer(const HttpPeer&) = delete;
    HttpPeer& operator=(const HttpPeer&) = delete;

    std::string Host() const { return "127.0.0.1:" + std::to_string(_port); }

    // Starts one exchange and returns at once. Join comes first because assigning to a joinable
    // std::thread terminates the program. The parts are captured by value, so the caller's list
    // may be a temporary.
    void Serve(std::vector<std::string> parts, bool waitForClientClose = false, int extraWaitMs = 0) {
        Join();
        _thread = std::thread(
            [this, parts, waitForClientClose, extraWaitMs] { Run(parts, waitForClientClose, extraWaitMs); });
    }
    // A connection waiting to be taken.
    bool Pending() {
        // A listening socket polls readable while a connection sits in its backlog. The timeout 0
        // makes this a look without a wait.
        pollfd listen{_listener, POLLIN, 0};
        return ::poll(&listen, 1, 0) > 0;
    }
    // May be called before any Serve and more than once, as a thread that was never started or is
    // already joined is not joinable.
    void Join() {
        if (_thread.joinable())
            _thread.join();
    }

    // Results of the last exchange. The peer's thread writes them without a lock, so a test must
    // call Join before it reads them.
    bool accepted = false;
    std::string request;
    std::string extra; // whatever came after the request's blank line
    bool clientClosedFirst = false;

private:
    void Run(const std::vector<std::string>& parts, bool waitForClientClose, int extraWaitMs) {
        // Clearing first keeps the results of an earlier exchange from being taken for this one.
        // If no client comes within WAIT_MS, they stay in this cleared state.
        accepted = false;
        request.clear();
        extra.clear();
        clientClosedFirst = false;
        pollfd listen{_listener, POLLIN, 0};
        if (::poll(&listen, 1, WAIT_MS) <= 0)
            return;
        const int client = ::accept(_listener, nullptr, nullptr);
        if (client < 0)
            return;
        accepted = true;
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        // Reads until the blank line that ends the request header, the deadline or the client's
        // close. A chunk may reach past the blank line; the surplus stays in got and ends up in
        // extra.
        while (got.find("\r\n\r\n") == std::string::npos && Receive(client, got, end)) {
        }
        const size_t blank = got.find("\r\n\r\n");
        // The 4 keeps the closing CR LF CR LF in the request. Without a blank line everything
        // received counts as the request and extra stays empty unless more arrives.
        request = got.substr(0, blank == std::string::npos ? got.size() : blank + 4);
        // Anything more within a short while counts as extra.
        const auto extraEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(extraWaitMs);
        // With the default extraWaitMs of 0 the deadline has already passed, so Receive returns
        // false at once and only bytes read along with the request can count as extra.
        while (Receive(client, got, extraEnd)) {
        }
        extra = got.substr(request.size());
        for (const std::string& part : parts) {
            // The pause lets parts reach the client one after the other instead of merged into one
            // read. It also sets the pace of a trickle: 400 one-byte parts take at least 2000 ms.
            Send(client, part);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (waitForClientClose) {
            std::string rest;
            const auto closeEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
            while (Receive(client, rest, closeEnd)) {
            }
            // The loop above ends either at the deadline or when the client closes. _eof tells the
            // two apart.
            clientClosedFirst = _eof;
        }
        ::close(client);
    }

    // One receive within the deadline; false at the deadline or at end of file.
    bool Receive(int client, std::string& into, std::chrono::steady_clock::time_point end) {
        // Reset on every call, so after a false result _eof is true for a closed or broken
        // connection and false for a passed deadline.
        _eof = false;
        // The remaining time is worked out anew from the fixed end point, so a client sending many
        // small pieces cannot stretch the total wait. Less than a whole millisecond truncates to 0
        // and counts as over.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd fd{client, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        // 0 means that the client closed in order, a negative value an error such as a reset. Both
        // count as the client being gone.
        if (n <= 0) {
            _eof = true;
            return false;
        }
        into.append(chunk, static_cast<size_t>(n));
        return true;
    }

    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to a client
    // that has left into an error result instead of a SIGPIPE, which would end the whole test
    // program. The rest is then dropped without a report.
    static void Send(int client, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }

    int _listener = -1;
    uint16_t _port = 0;
    // Set by Receive and read by Run, both on the peer's thread.
    bool _eof = false;
    std::thread _thread;
};

// googletest builds a new fixture for each test, so each test starts with its own listening peer
// and cleared results.
class HttpGetTest : public ::testing::Test {
protected:
    void SetUp() override { StartNetwork(); }
    HttpPeer peer;
};

// The whole request is compared byte by byte, so the order of the header lines counts too. The
// client puts the slash before the path, while GetPath returns the path as it was given. The 200
// ms of extra waiting give the client time to send something after the blank line, which must not
// happen.
TEST_F(HttpGetTest, RequestBytes) {
    peer.Serve({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, false, 200);
    Probe get(peer.Host(), "RoomListServlet?type=pop");
    EXPECT_EQ(get.Get(false), 200);
    peer.Join();
    EXPECT_EQ(peer.request, "GET /RoomListServlet?type=pop HTTP/1.1\r\n"
                            "Cache-Control: no-cache\r\n"
                            "Pragma: no-cache\r\n"
                            "User-Agent: OrvoCommSS/2.0\r\n"
                            "Host: " +
                                peer.Host() + "\r\n\r\n");
    EXPECT_EQ(peer.extra, "");
    EXPECT_EQ(get.GetPath(), "RoomListServlet?type=pop");
}

// An empty header field means that the header text is not compared, which the case with 64 lines
// uses.
struct ReplyCase {
    const char* name;
    std::string reply;
    int status;
    std::string protocol;
    int contentLength;
    std::string body;
    std::string header;
};

TEST_F(HttpGetTest, RepliesInTextAndByteMode) {
    // The length 44 keeps the NUL in the reply, where a plain literal would end: 21 bytes of
    // status line, 18 of Content-Length, 1 for the blank line and 4 of body. That case also shows
    // that a bare LF is accepted as line end. A status without a number gives 400, yet its body is
    // still read; a name that merely ends in Content-Length gives length 0.
    const std::vector<ReplyCase> cases = {
        {"plain", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "HTTP/1.1", 5, "hello",
         "Content-Length: 5\r\n\r\n"},
        {"404 with its body", "HTTP/1.1 404 Not Found\r\nServer: x\r\nContent-Length: 7\r\n\r\nmissing", 404,
         "HTTP/1.1", 7, "missing", "Server: x\r\nContent-Length: 7\r\n\r\n"},
        {"lower-case name", "HTTP/1.0 200 OK\r\ncontent-length: 3\r\n\r\nabc", 200, "HTTP/1.0", 3, "abc",
         "content-length: 3\r\n\r\n"},
        {"no blank after the colon", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH:3\r\n\r\nxyz", 200, "HTTP/1.1", 3,
         "xyz", "CONTENT-LENGTH:3\r\n\r\n"},
        {"name not at the line start", "HTTP/1.1 200 OK\r\nX-Content-Length: 3\r\n\r\nxyz", 200, "HTTP/1.1",
         0, "", "X-Content-Length: 3\r\n\r\n"},
        {"bytes past the length unread", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabcdef", 200,
         "HTTP/1.1", 2, "ab", "Content-Length: 2\r\n\r\n"},
        {"NUL and high bytes", std::string("HTTP/1.1 201 Created\nContent-Length: 4\n\n\0\xff\x80z", 44), 201,
         "HTTP/1.1", 4, std::string("\0\xff\x80z", 4), "Content-Length: 4\n\n"},
        {"status without a number", "HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\nhi", 400, "HTTP/1.1", 2, "hi",
         "Content-Length: 2\r\n\r\n"},
        {"64 header lines",
         "HTTP/1.1 200 OK\r\n" +
             [] {
                 std::string lines;
                 // 63 lines here and the Content-Length line make 64, the most the client accepts.
                 for (int i = 0; i < 63; ++i)
                     lines += "X-Line: " + std::to_string(i) + "\r\n";
                 return lines;
             }() +
             "Content-Length: 1\r\n\r\n!",
         200, "HTTP/1.1", 1, "!", ""},
    };
    for (const ReplyCase& c : cases) {
        for (bool bytes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bytes ? " (bytes)" : " (text)"));
            peer.Serve({c.reply});
            Probe get(peer.Host(), "x");
            EXPECT_EQ(get.Get(bytes), c.status);
            peer.Join();
            EXPECT_EQ(get._protocol, c.protocol);
            EXPECT_EQ(get._contentLength, c.contentLength);
            EXPECT_EQ(get._byteMode, bytes);
            if (!c.header.empty()) {
                EXPECT_EQ(get._headerText, c.header);
            }
            if (bytes) {
                EXPECT_EQ(get.Bytes(), c.body);
                EXPECT_EQ(get._bodyText, "");
                // In byte mode the buffer is null exactly when the length is 0, so users of the
                // buffer must expect null after a good reply.
                EXPECT_EQ(get._byteBuffer == nullptr, c.contentLength == 0);
                get.FreeBytes();
            } else {
                EXPECT_EQ(get._bodyText, c.body);
                EXPECT_EQ(get._byteBuffer, nullptr);
            }
        }
    }
}

TEST_F(HttpGetTest, EmptyBodyReadsNothing) {
    // The peer keeps the connection open: the client must close it without waiting for a body.
    for (const std::string reply :
         {"HTTP/1.1 204 No Content\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}) {
        for (bool bytes : {false, true}) {
            // With true the peer keeps its side open after the reply. A client that waited for a
            // body or for the peer's close would leave clientClosedFirst false.
            peer.Serve({reply}, true);
            Probe get(peer.Host(), "x");
            // Old text set beforehand shows that an empty reply clears it, in byte mode as well.
            get._bodyText = "old";
            EXPECT_EQ(get.Get(bytes), reply.find("204") != std::string::npos ? 204 : 200);
            peer.Join();
            EXPECT_TRUE(peer.clientClosedFirst) << reply;
            EXPECT_EQ(get._contentLength, 0);
            EXPECT_EQ(get._bodyText, "");
            EXPECT_EQ(get._byteBuffer, nullptr);
        }
    }
}

// The parts are sent with a short pause between them and then the peer closes. An empty list
// closes the connection right after the request.
struct FailureCase {
    const char* name;
    std::vector<std::string> parts;
    std::wstring log;
};

TEST_F(HttpGetTest, BrokenRepliesFailAndTheObjectStaysUsable) {
    std::string tooManyLines = "HTTP/1.1 200 OK\r\n";
    // 65 lines here and the Content-Length line make 66, over the limit of 64.
    for (int i = 0; i < 65; ++i)
        tooManyLines += "X-Line: " + std::to_string(i) + "\r\n";
    tooManyLines += "Content-Length: 1\r\n\r\n!";
    // 16777217 is 16 * 1024 * 1024 + 1, the smallest length refused. The number with 23 digits
    // does not fit a 64-bit integer and must end in the same message instead of wrapping round to
    // a small length. In the short body case 3 of the 10 announced bytes arrive before the close.
    const std::vector<FailureCase> cases = {
        {"close mid-header",
         {"HTTP/1.1 200 OK\r\nContent-Le"},
         L"Problem reading header or message Network error in readLine()."},
        {"close before any reply", {}, L"Problem reading header or message Network error in readLine()."},
        {"short body",
         {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", "abc"},
         L"Problem reading header or message body shorter than its Content-Length (3 of 10 bytes)"},
        {"body over 16 MiB",
         {"HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\nabc"},
         L"Problem reading header or message Content-Length over 16777216 bytes"},
        {"huge length",
         {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nabc"},
         L"Problem reading header or message Content-Length over 16777216 bytes"},
        {"negative length",
         {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc"},
         L"Problem reading header or message negative Content-Length"},
        {"header over 64 lines",
         {tooManyLines},
         L"Problem reading header or message header longer than 64 lines"},
    };
    for (const FailureCase& c : cases) {
        for (bool bytes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bytes ? " (bytes)" : " (text)"));
            // A new capture for each run, so the count of 1 below covers this request alone.
            fw::test::LogCapture log;
            Probe get(peer.Host(), "x");
            get._bodyText = "kept";
            peer.Serve(c.parts);
            EXPECT_EQ(get.Get(bytes), 400);
            peer.Join();
            EXPECT_EQ(get._status, 400);
            EXPECT_EQ(get._byteBuffer, nullptr);
            // The last captured line is printed on a mismatch. The check for empty is needed
            // because back() on an empty vector is undefined.
            EXPECT_EQ(log.Count(c.log), 1) << Debug::WS2S(log.Lines().empty() ? L"" : log.Lines().back());

            // The same object works afterwards.
            peer.Serve({"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nfine"});
            EXPECT_EQ(get.Get(bytes), 200);
            peer.Join();
            EXPECT_EQ(bytes ? get.Bytes() : get._bodyText, "fine");
            get.FreeBytes();
        }
    }
}

// The limits of one test, and the defaults back afterwards.
struct Limits {
    // SetLimits is static, so the values hold for the whole process and not for one client. A 0
    // selects the default of that limit. The destructor also runs when an ASSERT leaves the test
    // early, so later tests do not inherit short limits.
    Limits(int receiveMs, int requestMs, int connectMs = 0) { HttpGet::SetLimits(receiveMs, requestMs, connectMs); }
    ~Limits() { HttpGet::SetLimits(0, 0); }
};

TEST_F(HttpGetTest, AnAddressThatNeverCompletesTheConnectFailsWithinTheConnectBound) {
    EXPECT_EQ(HttpGet::ConnectTimeout(), HttpGet::DEFAULT_CONNECT_TIMEOUT_MS);
    testsupport::NeverConnectingPeer silent;
    // A fatal check, because the timing below proves nothing if the address accepts or refuses the
    // connection at once.
    ASSERT_TRUE(silent.Full()) << "the loopback trick no longer makes a connect hang";
    Limits limits(0, 0, 300);
    fw::test::LogCapture log;
    Probe get(silent.Host(), "RoomListServlet?type=pop");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(get.Get(true), 400);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Far above the 300 ms limit, so a busy machine does not fail the test, while a connect
    // without a bound would.
    EXPECT_LT(took.count(), 5000);
    EXPECT_EQ(get._byteBuffer, nullptr);
    EXPECT_TRUE(log.Contains(L"Could not open Socket " + Debug::S2WS(silent.Host()) + L" (the connect took too long)"));
}

TEST_F(HttpGetTest, AServerThatStallsOrTricklesCannotHoldTheRequest) {
    EXPECT_EQ(HttpGet::ReceiveTimeout(), HttpGet::DEFAULT_RECEIVE_TIMEOUT_MS);
    EXPECT_EQ(HttpGet::RequestLimit(), HttpGet::DEFAULT_REQUEST_LIMIT_MS);
    // 400 ms for a single receive and 1200 ms for the whole request. The trickling reply needs at
    // least 400 * 5 = 2000 ms with gaps far below 400 ms, so only the limit on the whole request
    // can end it. The silent and stalling cases end at the first limit.
    Limits limits(400, 1200);
    std::vector<std::string> trickle = {"HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n"};
    for (int i = 0; i < 400; ++i)
        trickle.push_back("x"); // one byte each 5 ms: every wait is short, the whole is not
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        bool asBytes;
    } cases[] = {
        {"silent after the request", {}, false},
        {"stalls in the status line", {"HTTP/1.1 2"}, false},
        {"stalls in the header", {"HTTP/1.1 200 OK\r\nContent-Len"}, true},
        {"stalls in a text body", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}, false},
        {"stalls in a byte body", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}, true},
        {"trickles", trickle, false},
    };
    for (const Case& c : cases) {
        fw::test::LogCapture log;
        // The peer holds the connection open until the client lets go (at most 5 s).
        peer.Serve(c.parts, true);
        Probe get(peer.Host(), "RoomListServlet?type=pop");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(get.Get(c.asBytes), 400) << c.name;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // Lies between the 1200 ms request limit and the 5000 ms for which the peer holds the
        // connection, so a client that merely waited for the peer to close would fail here.
        EXPECT_LT(took.count(), 2500) << c.name;
        EXPECT_TRUE(log.Contains(L"Problem reading header or message")) << c.name;
        EXPECT_EQ(get._byteBuffer, nullptr) << c.name;
        // Needed before clientClosedFirst is read. In the trickling case the peer may still be
        // writing when the client has gone; Send then gives up on the failed write.
        peer.Join();
        EXPECT_TRUE(peer.clientClosedFirst) << c.name;
    }

    // A reply that comes in time is read whole.
    peer.Serve({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "hel", "lo"});
    // The short limits are still in force here, which shows that they do not cut off a reply whose
    // parts come 5 ms apart.
    Probe get(peer.Host(), "x");
    EXPECT_EQ(get.Get(false), 200);
    EXPECT_EQ(get._bodyText, "hello");
}

// Serve is not called in this test, so nobody accepts. Any connection the client opened would stay
// in the backlog, where Pending finds it at the end.
TEST_F(HttpGetTest, RefusedBeforeAnyConnection) {
    fw::test::LogCapture log;
    Probe get(peer.Host(), "");
    EXPECT_EQ(get.Get(false), 400); // empty path
    get.SetPath("ok");
    get.SetHost("");
    EXPECT_EQ(get.Get(false), 400); // empty host

    get.SetHost(peer.Host());
    // A line break in the path would end the request line early and put a header line of its own
    // into the request. The NUL case passes its length 3, as the literal would otherwise stop
    // after the a.
    for (const std::string& path :
         {std::string("a\r\nX-Evil: 1"), std::string("a\nb"), std::string("a\0b", 3)}) {
        get.SetPath(path);
        EXPECT_EQ(get.Get(true), 400);
    }
    get.SetPath("ok");
    // 21 is 9 for the address, 1 for the NUL, 2 for CR LF and 9 for the text after it.
    get.SetHost(std::string("127.0.0.1\0\r\nX-Evil: 1", 21));
    EXPECT_EQ(get.Get(false), 400);
    // Three paths and one host make 4. The empty path and the empty host also return 400, but
    // without this message.
    EXPECT_EQ(log.Count(L"Refusing a request whose path or host holds a line break or NUL"), 4);

    // None of these reached the peer.
    EXPECT_FALSE(peer.Pending());
}

TEST_F(HttpGetTest, UnresolvableHost) {
    Probe get(peer.Host(), "x");
    peer.Serve({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst"});
    // Fatal, because the checks after the failed lookup compare against this first reply.
    ASSERT_EQ(get.Get(false), 200);
    peer.Join();

    fw::test::LogCapture log;
    // Two dots in a row: the resolver refuses it without asking any server.
    get.SetHost("no-such..host");
    EXPECT_EQ(get.Get(false), 400);
    EXPECT_EQ(get._bodyText, "first");
    // A failed lookup leaves the earlier reply untouched: Get returns 400 while _status is still
    // 200 and the text is still the first body. Callers must therefore go by the return value. A
    // broken reply, in contrast, sets _status to 400 as well.
    EXPECT_EQ(get._status, 200);
    EXPECT_EQ(log.Count(L"Unknown Host while trying to resolve no-such..host"), 1);

    get.SetHost(peer.Host());
    peer.Serve({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nlater"});
    EXPECT_EQ(get.Get(false), 200);
    peer.Join();
    EXPECT_EQ(get._bodyText, "later");
}

TEST_F(HttpGetTest, ConnectionRefused) {
    fw::test::LogCapture log;
    // A port with nobody listening: take one from the system and close it again.
    std::string host;
    {
        // The inner block ends the peer's life and closes its listener, so the port in host is
        // refused by the time the client connects.
        HttpPeer gone;
        host = gone.Host();
    }
    Probe get(host, "x");
    EXPECT_EQ(get.Get(true), 400);
    EXPECT_EQ(get._byteBuffer, nullptr);
    EXPECT_EQ(log.Count(L"Could not open Socket " + Debug::S2WS(host)), 1);
}

// Python's http.server serving a temporary folder: a real server that is not ours.
class PythonServer {
public:
    // Starts the server and waits for its first output. Failures are not thrown: the port stays 0,
    // and the test checks that.
    explicit PythonServer(const std::string& folder) {
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child the pipe's write end becomes standard output and the read end is closed.
        // Standard error, where http.server logs each request, goes to /dev/null.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // -u turns off Python's output buffering; otherwise the line with the port could sit in
        // the child's buffer while this side waits. The final 0 lets the system choose the port.
        // posix_spawn does not search PATH, so ZARN_PYTHON has to be a path to the program.
        std::vector<std::string> args = {ZARN_PYTHON,   "-u",   "-m", "http.server", "--bind", "127.0.0.1",
                                         "--directory", folder, "0"};
        // The pointers refer to the strings in args, which must stay alive and unchanged until the
        // spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            _pid = -1;
        // The parent's copy of the write end is closed right after this. With it open, read would
        // never report end of file when the child dies early, and the wait would last the full 10
        // s.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // Its first line names the port it took.
        std::string text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(10000);
        std::smatch found;
        const std::regex portLine("port ([0-9]+)");
        while (_pid > 0 && !std::regex_search(text, found, portLine)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd fd{out[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                break;
            char chunk[256];
            const ssize_t n = ::read(out[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            text.append(chunk, static_cast<size_t>(n));
        }
        // Searches once more because the loop also ends at the deadline, at end of file or after a
        // failed spawn. In those cases the port normally stays 0.
        if (std::regex_search(text, found, portLine))
            _port = std::stoi(found[1]);
        // The read end stays open for the server's lifetime, so later output of the child does not
        // hit a broken pipe.
        _out = out[0];
    }
    // waitpid collects the child after the signal, so no zombie remains and the server has ended
    // before the test deletes its folder.
    ~PythonServer() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0)
            ::close(_out);
    }
    PythonServer(const PythonServer&) = delete;
    PythonServer& operator=(const PythonServer&) = delete;

    int Port() const { return _port; }

private:
    pid_t _pid = -1;
    int _out = -1;
    int _port = 0;
};

TEST_F(HttpGetTest, AgainstPythonHttpServer) {
    namespace fs = std::filesystem;
    // The process id keeps test programs that run side by side out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("httpget-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string bytes;
    // Every byte value once, NUL and line breaks included, so any text handling in byte mode would
    // show.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    std::string large;
    // 100000 bytes are more than one IP packet can hold, so the client has to put the body
    // together from several.
    for (int i = 0; i < 100000; ++i)
        large += static_cast<char>('a' + i % 26);
    // Each temporary stream is flushed and closed at the end of its statement, so the files are
    // complete before the server starts.
    std::ofstream(folder / "hello.txt", std::ios::binary) << "Hello from a real server\n";
    std::ofstream(folder / "bytes.bin", std::ios::binary) << bytes;
    std::ofstream(folder / "large.txt", std::ios::binary) << large;
    {
        PythonServer server(folder.string());
        ASSERT_GT(server.Port(), 0) << "http.server did not start";
        const std::string host = "127.0.0.1:" + std::to_string(server.Port());

        // One object makes all four requests, switching between text and byte mode. The server
        // speaks HTTP/1.0 and closes after each reply, so each Get needs a new connection.
        Probe get(host, "hello.txt");
        EXPECT_EQ(get.Get(false), 200);
        EXPECT_EQ(get._bodyText, "Hello from a real server\n");
        EXPECT_EQ(get._protocol, "HTTP/1.0");
        EXPECT_NE(get._headerText.find("Content-Length: 25\r\n"), std::string::npos);

        get.SetPath("bytes.bin");
        EXPECT_EQ(get.Get(true), 200);
        EXPECT_EQ(get.Bytes(), bytes);
        get.FreeBytes();

        get.SetPath("large.txt");
        EXPECT_EQ(get.Get(false), 200);
        EXPECT_EQ(get._bodyText, large);

        get.SetPath("missing.txt");
        EXPECT_EQ(get.Get(false), 404);
        EXPECT_GT(get._contentLength, 0);
        // The error page belongs to Python and its length may vary, so the body is compared with
        // the announced length instead of a fixed number.
        EXPECT_EQ(static_cast<int>(get._bodyText.size()), get._contentLength);
        EXPECT_NE(get._bodyText.find("404"), std::string::npos);
    }
    // Comes after the inner block, when the server that reads from this folder is gone.
    fs::remove_all(folder);
}

} // namespace
