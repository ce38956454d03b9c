#pragma once
// Runs tools/fakeservice as a child process for one test: port 0, a private record file,
// a short deadline. Commands go to its stdin, status lines come from its stdout, and the
// frames it recorded are read back from the record file. Every wait is bounded; the
// destructor kills the service if it is still running.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fakeservice {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds WAIT{10000};

// The JSON string form the service writes (Python's json with ensure_ascii), for building
// expected record lines.
inline std::string Json(const std::string &text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20 || c > 0x7e) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

inline std::string In(const std::string &text, int conn = 1) {
    return "{\"conn\":" + std::to_string(conn) + ",\"in\":" + Json(text) + "}";
}
inline std::string Out(const std::string &text, int conn = 1) {
    return "{\"conn\":" + std::to_string(conn) + ",\"out\":" + Json(text) + "}";
}

class FakeServiceProcess {
public:
    // scenario: a file name in tools/fakeservice; extra: more command-line arguments.
    explicit FakeServiceProcess(const std::string &scenario, const std::vector<std::string> &extra = {}) {
        std::signal(SIGPIPE, SIG_IGN); // a dead service must fail the test, not kill it
        char path[] = "/tmp/fakeservice-record-XXXXXX";
        int fd = mkstemp(path);
        if (fd >= 0)
            ::close(fd);
        _recordPath = path;

        const std::string dir = std::string(ZARN_SOURCE_DIR) + "/tools/fakeservice/";
        std::vector<std::string> args = {
            ZARN_PYTHON, dir + "fakeservice.py", "--port",       "0",        "--deadline",
            "60",        "--scenario",           dir + scenario, "--record", _recordPath};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const int spawned = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        _stdin = in[1];
        _stdout = out[0];
        if (spawned != 0) {
            _pid = -1;
            return;
        }
        const std::string first = ReadLine();
        const std::string::size_type colon = first.rfind(':');
        if (first.rfind("listening on 127.0.0.1:", 0) == 0 && colon != std::string::npos)
            _port = std::atoi(first.c_str() + colon + 1);
    }

    ~FakeServiceProcess() {
        Kill();
        if (_stdin >= 0)
            ::close(_stdin);
        if (_stdout >= 0)
            ::close(_stdout);
        std::remove(_recordPath.c_str());
    }
    FakeServiceProcess(const FakeServiceProcess &) = delete;
    FakeServiceProcess &operator=(const FakeServiceProcess &) = delete;

    // 0 when the service did not start.
    int Port() const { return _port; }
    std::string Url() const { return "127.0.0.1:" + std::to_string(_port); }

    void Command(const std::string &line) {
        const std::string text = line + "\n";
        if (_stdin >= 0 && ::write(_stdin, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            ADD_FAILURE() << "fake service does not take commands";
    }

    // Reads status lines until one starts with the prefix; false after WAIT.
    bool WaitStatus(const std::string &prefix) {
        const auto until = Clock::now() + WAIT;
        while (Clock::now() < until) {
            const std::string line = ReadLine(until);
            if (line.rfind(prefix, 0) == 0)
                return true;
            if (line.empty() && _eof)
                return false;
        }
        return false;
    }

    // Every record line written so far.
    std::vector<std::string> Records() const {
        std::vector<std::string> lines;
        std::ifstream in(_recordPath);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Waits until at least count record lines hold the text.
    bool WaitRecord(const std::string &part, int count = 1) const {
        const auto until = Clock::now() + WAIT;
        while (Clock::now() < until) {
            int found = 0;
            for (const std::string &line : Records())
                found += line.find(part) != std::string::npos;
            if (found >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Asks the service to quit and waits for it; true when it stopped on its own.
    bool Stop() {
        if (_pid <= 0)
            return false;
        Command("quit");
        const auto until = Clock::now() + WAIT;
        while (Clock::now() < until) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Kill();
        return false;
    }

private:
    void Kill() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }

    std::string ReadLine(Clock::time_point until = Clock::now() + WAIT) {
        while (true) {
            const std::string::size_type end = _buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = _buffer.substr(0, end);
                _buffer.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (_stdout < 0 || _eof || left <= 0)
                return "";
            pollfd p{_stdout, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0)
                return "";
            char chunk[4096];
            const ssize_t n = ::read(_stdout, chunk, sizeof chunk);
            if (n <= 0) {
                _eof = true;
                return "";
            }
            _buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    pid_t _pid = -1;
    int _stdin = -1;
    int _stdout = -1;
    int _port = 0;
    bool _eof = false;
    std::string _buffer;
    std::string _recordPath;
};

} // namespace fakeservice
