#pragma once
// The fake service with its web side (tools/fakeservice, --web-port 0) as a child process
// for one test: its ports and CA file from its status lines, its request records from its
// record file. Every wait is bounded; the destructor kills it.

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

extern char** environ;

namespace vistreltest {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds WAIT{15000};

class WebServiceProcess {
public:
    explicit WebServiceProcess(const std::vector<std::string>& extra = {}) {
        std::signal(SIGPIPE, SIG_IGN);
        char path[] = "/tmp/fakeservice-web-record-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0)
            ::close(fd);
        _recordPath = path;
        const std::string dir = std::string(ZARN_SOURCE_DIR) + "/tools/fakeservice/";
        std::vector<std::string> args = {ZARN_PYTHON, dir + "fakeservice.py", "--port", "0", "--deadline", "120",
                                         "--scenario", dir + "lobby.scn", "--record", _recordPath, "--web-port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args)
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
        const auto until = Clock::now() + WAIT;
        while (Clock::now() < until && !_eof) {
            const std::string line = ReadLine(until);
            if (line.rfind("web listening on 127.0.0.1:", 0) == 0)
                _port = std::atoi(line.c_str() + line.rfind(':') + 1);
            else if (line.rfind("web foreign on 127.0.0.1:", 0) == 0)
                _foreignPort = std::atoi(line.c_str() + line.rfind(':') + 1);
            else if (line.rfind("web ca ", 0) == 0)
                _caFile = line.substr(7);
            if (line.rfind("web ca ", 0) == 0 || line.rfind("web tls off", 0) == 0)
                break;
        }
    }

    ~WebServiceProcess() {
        if (_pid > 0) {
            const std::string quit = "quit\n";
            if (::write(_stdin, quit.data(), quit.size()) < 0) {
            }
            const auto until = Clock::now() + std::chrono::milliseconds(3000);
            while (Clock::now() < until && waitpid(_pid, nullptr, WNOHANG) != _pid)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (waitpid(_pid, nullptr, WNOHANG) == 0) {
                ::kill(_pid, SIGKILL);
                waitpid(_pid, nullptr, 0);
            }
        }
        if (_stdin >= 0)
            ::close(_stdin);
        if (_stdout >= 0)
            ::close(_stdout);
        std::remove(_recordPath.c_str());
    }
    WebServiceProcess(const WebServiceProcess&) = delete;
    WebServiceProcess& operator=(const WebServiceProcess&) = delete;

    bool Started() const { return _port > 0 && _foreignPort > 0; }
    // "127.0.0.1:PORT", the web host the game would be configured with.
    std::string Host() const { return "127.0.0.1:" + std::to_string(_port); }
    std::string Http(const std::string& path) const { return "http://" + Host() + path; }
    std::string Https(const std::string& path) const { return "https://" + Host() + path; }
    std::string Foreign(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_foreignPort) + path;
    }
    // Empty when the service runs without TLS (no openssl).
    const std::string& CAFile() const { return _caFile; }

    // The web records written so far.
    std::vector<std::string> Records() const {
        std::vector<std::string> lines;
        std::ifstream in(_recordPath);
        for (std::string line; std::getline(in, line);)
            if (line.find("\"web\":") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    // Waits until a web record holds every part.
    std::string WaitRecord(const std::vector<std::string>& parts) const {
        const auto until = Clock::now() + WAIT;
        while (Clock::now() < until) {
            for (const std::string& line : Records()) {
                bool all = true;
                for (const std::string& p : parts)
                    all = all && line.find(p) != std::string::npos;
                if (all)
                    return line;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::string();
    }

private:
    std::string ReadLine(Clock::time_point until) {
        while (true) {
            const std::string::size_type end = _buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = _buffer.substr(0, end);
                _buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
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
    int _foreignPort = 0;
    bool _eof = false;
    std::string _buffer;
    std::string _caFile;
    std::string _recordPath;
};

} // namespace vistreltest
