#pragma once
// The fake service's web side (tools/fakeservice/web.py, HTTP only) as a child process on
// a port of its own, shared by the tests of one program; its request record is read back
// to see what the client asked for. Every wait is bounded in real time.

#include "comm/OrvoComm.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace servlettest {

using testsupport::Clock;
constexpr std::chrono::milliseconds WAIT{10000};

class WebSide {
public:
    WebSide()
        : _record("servlet-web-record"),
          _child({ZARN_PYTHON, std::string(ZARN_SOURCE_DIR) + "/tools/fakeservice/web.py", "--port", "0",
                  "--no-tls", "--deadline", "300", "--record", _record.Path()}) {
        const auto until = Clock::now() + WAIT;
        while (Clock::now() < until) {
            const std::string line = _child.ReadLine(until);
            const std::string prefix = "web listening on 127.0.0.1:";
            if (line.rfind(prefix, 0) == 0) {
                _port = std::atoi(line.c_str() + prefix.size());
                break;
            }
            if (line.empty() && _child.AtEnd())
                break;
        }
    }

    // The shared side, started on first use; null host when it did not start.
    static WebSide& Get() {
        static std::unique_ptr<WebSide> side;
        if (!side) {
            OrvoComm::InitWirlo();
            side = std::make_unique<WebSide>();
        }
        return *side;
    }

    int Port() const { return _port; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(_port); }

    std::vector<std::string> Records() const {
        std::vector<std::string> lines;
        std::ifstream in(_record.Path());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The record lines holding the text.
    std::vector<std::string> RecordsWith(const std::string& part) const {
        std::vector<std::string> found;
        for (const std::string& line : Records())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

private:
    testsupport::TempFile _record;
    testsupport::ChildProcess _child;
    int _port = 0;
};

// A host whose port takes no connection (port 1 of the loopback).
inline std::string DeadHost() {
    return "127.0.0.1:1";
}

} // namespace servlettest
