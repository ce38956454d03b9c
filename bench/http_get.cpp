// HttpGet fetching a 100 KB body from a loopback server, against libcurl fetching the same
// body from the same server in the same run; both open a fresh connection per request.
#include "comm/HttpGet.h"
#include "comm/OrvoComm.h"
#include "framework/core/Debug.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

namespace {

// Fetches the same body through HttpGet and through libcurl and compares their best times per
// request. A server thread in this process answers both, started by the first call of Server() and
// stopped when the process exits. Each benchmark checks the size of every body it gets,
// BestReporter keeps the lowest time of the repetitions, and main prints the ratio once both have
// one.
constexpr size_t BODY_BYTES = 100 * 1024;

// Serves the same reply to every connection until stopped.
class LoopbackServer {
public:
    LoopbackServer() {
        std::string body(BODY_BYTES, 'x');
        // Repeats a to z, so the body is the same in every run.
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>('a' + i % 26);
        _reply =
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Zeroed, so the port is 0 and the system picks a free one; getsockname below reads back
        // which. If bind or listen fails, _port stays 0.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(_listener, 16) == 0) {
            socklen_t length = sizeof address;
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
            _port = ntohs(address.sin_port);
        }
        // Started last, because Run reads the reply and the listener without a lock.
        _thread = std::thread([this] { Run(); });
    }
    ~LoopbackServer() {
        // The thread is joined before the listener is closed, so it never polls a closed
        // descriptor. An idle thread sees the flag within about 100 ms, the timeout of its poll.
        _stop = true;
        _thread.join();
        ::close(_listener);
    }
    uint16_t Port() const { return _port; }

private:
    // Serves one connection at a time, and each gets the full reply whatever it asked for.
    void Run() {
        while (!_stop) {
            pollfd listen{_listener, POLLIN, 0};
            if (::poll(&listen, 1, 100) <= 0)
                continue;
            const int client = ::accept(_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            // Reads up to the blank line that ends the headers. The whole text is searched each
            // time, as the four characters may be split between two reads.
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd fd{client, POLLIN, 0};
                // A client silent for five seconds is not waited for any longer, so it can't hold
                // up the thread for good.
                if (::poll(&fd, 1, 5000) <= 0)
                    break;
                char chunk[2048];
                const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
                if (n <= 0)
                    break;
                request.append(chunk, static_cast<size_t>(n));
            }
            size_t sent = 0;
            while (sent < _reply.size()) {
                // send may take only part of the reply, so the loop goes on from what was sent.
                // MSG_NOSIGNAL turns a connection closed by the client into an error return
                // instead of a signal.
                const ssize_t n = ::send(client, _reply.data() + sent, _reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::close(client);
        }
    }

    std::string _reply;
    int _listener = -1;
    uint16_t _port = 0;
    // Written by the thread that destroys the server and read by the server's thread, hence
    // atomic.
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

LoopbackServer& Server() {
    // Built on first use, so all repetitions of both benchmarks share one server and port.
    static LoopbackServer server;
    return server;
}

// Makes _bodyText reachable for the size check and takes over HttpGet's constructors.
struct Reader : HttpGet {
    using HttpGet::_bodyText;
    using HttpGet::HttpGet;
};

void BM_HttpGet(benchmark::State& state) {
    Reader get("127.0.0.1:" + std::to_string(Server().Port()), "body.txt");
    for (auto _ : state) {
        // One object serves all iterations, so Get has to replace the previous body; an appended
        // one would fail the size check on the second request.
        if (get.Get(false) != 200 || get._bodyText.size() != BODY_BYTES) {
            state.SkipWithError("HttpGet failed");
            break;
        }
        benchmark::DoNotOptimize(get._bodyText.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BODY_BYTES));
}
// Several rounds each: the ratio uses each one's best, which a busy machine disturbs least.
BENCHMARK(BM_HttpGet)->Repetitions(5)->UseRealTime();

// libcurl may deliver a body in several pieces, so each is appended. Returning anything but the
// full byte count would make it abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

void BM_Libcurl(benchmark::State& state) {
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(Server().Port()) + "/body.txt";
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L); // a fresh connection each time, as HttpGet
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    for (auto _ : state) {
        // Needed because Collect appends; without it the second body would be twice the expected
        // size.
        body.clear();
        if (curl_easy_perform(curl) != CURLE_OK || body.size() != BODY_BYTES) {
            state.SkipWithError("libcurl failed");
            break;
        }
        benchmark::DoNotOptimize(body.data());
    }
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BODY_BYTES));
}
// Real time, since much of a request is spent waiting for the server's thread, which this thread's
// CPU time would not show.
BENCHMARK(BM_Libcurl)->Repetitions(5)->UseRealTime();

// Keeps each benchmark's best time per request so the ratio can be printed after the run.
class BestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Repetitions also report aggregates such as the mean, which must not compete for the
            // best time. Skipping runs of zero iterations keeps the division below valid.
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            // The accumulated time is in seconds: 0.5 s over 2000 iterations gives 0.00025,
            // printed by main as 250 us.
            const double perRequest = run.real_accumulated_time / static_cast<double>(run.iterations);
            // The bare function name, without the suffixes for repetitions and real time, so main
            // can look it up as "BM_HttpGet".
            auto found = best.find(run.run_name.function_name);
            if (found == best.end() || perRequest < found->second)
                best[run.run_name.function_name] = perRequest;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> best;
};

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    Debug::SetLogFile("");
    // Both set up process-wide state and run before the server's thread exists, as
    // curl_global_init should.
    if (!OrvoComm::InitWirlo() || curl_global_init(CURL_GLOBAL_DEFAULT) != 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark that was filtered out or failed has no entry; the lookup then yields 0, and no
    // ratio is printed.
    const double ours = reporter.best["BM_HttpGet"];
    const double curl = reporter.best["BM_Libcurl"];
    if (ours > 0 && curl > 0)
        std::printf(
            "HttpGet %.1f us, libcurl %.1f us per 100 KB request, ratio %.2fx (target: within 1.5x)\n",
            ours * 1e6, curl * 1e6, ours / curl);
    curl_global_cleanup();
    return 0;
}
