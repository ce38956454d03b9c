#pragma once
// A helper program run as a child of one test: its stdin takes commands, its stdout gives
// status lines. Every wait is bounded; the destructor asks it to quit, then kills it.

#include <chrono>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

using Clock = std::chrono::steady_clock;

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args) {
        std::signal(SIGPIPE, SIG_IGN); // a dead child must fail the test, not kill it
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0)
            return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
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
        if (spawned != 0)
            _pid = -1;
    }

    ~ChildProcess() {
        Stop(std::chrono::milliseconds(3000));
        if (_stdin >= 0)
            ::close(_stdin);
        if (_stdout >= 0)
            ::close(_stdout);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running() const { return _pid > 0; }
    bool AtEnd() const { return _eof; }

    // False when the child no longer takes commands.
    bool Command(const std::string& line) {
        const std::string text = line + "\n";
        return _stdin >= 0 && ::write(_stdin, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // The next status line, or "" once the deadline has passed or the child has closed stdout.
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

    // Sends "quit" and waits; kills the child when it has not ended in time. True when it
    // ended on its own with status 0.
    bool Stop(std::chrono::milliseconds wait) {
        if (_pid <= 0)
            return false;
        Command("quit");
        const auto until = Clock::now() + wait;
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

    // Waits for the child to end by itself: its wait status, or -1 when it has not ended in
    // time (it is then killed).
    int WaitForExit(std::chrono::milliseconds wait) {
        if (_pid <= 0)
            return -1;
        const auto until = Clock::now() + wait;
        while (Clock::now() < until) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Kill();
        return -1;
    }

    void Kill() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }

private:
    pid_t _pid = -1;
    int _stdin = -1;
    int _stdout = -1;
    bool _eof = false;
    std::string _buffer;
};

// A private temporary file path, removed with the object.
class TempFile {
public:
    explicit TempFile(const char* prefix) {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd >= 0)
            ::close(fd);
        _path = pattern;
    }
    ~TempFile() { ::unlink(_path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return _path; }

private:
    std::string _path;
};

} // namespace testsupport
