#pragma once
// Runs tools/fakeservice as a child process for one test: port 0, a private record file,
// a short deadline. Commands go to its stdin, status lines come from its stdout, and the
// frames it recorded are read back from the record file. Every wait is bounded; the
// destructor kills the service if it is still running.

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fakeservice {

using testsupport::Clock;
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
    explicit FakeServiceProcess(const std::string &scenario, const std::vector<std::string> &extra = {})
        : _record("fakeservice-record"), _child(Arguments(scenario, extra, _record.Path())) {
        const std::string first = _child.ReadLine(Clock::now() + WAIT);
        const std::string::size_type colon = first.rfind(':');
        if (first.rfind("listening on 127.0.0.1:", 0) == 0 && colon != std::string::npos)
            _port = std::atoi(first.c_str() + colon + 1);
    }

    // 0 when the service did not start.
    int Port() const { return _port; }
    std::string Url() const { return "127.0.0.1:" + std::to_string(_port); }

    void Command(const std::string &line) {
        if (!_child.Command(line))
            ADD_FAILURE() << "fake service does not take commands";
    }

    // Reads status lines until one starts with the prefix; false after WAIT.
    bool WaitStatus(const std::string &prefix) { return !WaitStatusLine(prefix).empty(); }

    // The same, answering the whole line (empty after WAIT).
    std::string WaitStatusLine(const std::string &prefix) {
        const auto until = Clock::now() + WAIT;
        while (Clock::now() < until) {
            const std::string line = _child.ReadLine(until);
            if (line.rfind(prefix, 0) == 0)
                return line;
            if (line.empty() && _child.AtEnd())
                return "";
        }
        return "";
    }

    // The first status line starting with the prefix (reading on from the last one read),
    // or "" after WAIT.
    std::string ReadStatus(const std::string &prefix) {
        const auto until = Clock::now() + WAIT;
        while (Clock::now() < until) {
            const std::string line = _child.ReadLine(until);
            if (line.rfind(prefix, 0) == 0)
                return line;
            if (line.empty() && _child.AtEnd())
                break;
        }
        return std::string();
    }
    // The web side's port (started with --web-port 0), or 0.
    int WebPort() {
        const std::string line = ReadStatus("web listening on 127.0.0.1:");
        return line.empty() ? 0 : std::atoi(line.c_str() + line.rfind(':') + 1);
    }

    // Every record line written so far.
    std::vector<std::string> Records() const {
        std::vector<std::string> lines;
        std::ifstream in(_record.Path());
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
    bool Stop() { return _child.Stop(WAIT); }

private:
    static std::vector<std::string> Arguments(const std::string &scenario, const std::vector<std::string> &extra,
                                              const std::string &record) {
        const std::string dir = std::string(ZARN_SOURCE_DIR) + "/tools/fakeservice/";
        std::vector<std::string> args = {ZARN_PYTHON, dir + "fakeservice.py", "--port",  "0", "--deadline", "300",
                                         "--scenario", dir + scenario,        "--record", record};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    testsupport::TempFile _record;
    testsupport::ChildProcess _child;
    int _port = 0;
};

} // namespace fakeservice
