#pragma once
// The fake service with its web side (tools/fakeservice, --web-port 0) as a child process
// for one test: its ports and CA file from its status lines, its request records from its
// record file. Every wait is bounded; the destructor kills it.

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vistreltest {

using testsupport::Clock;
constexpr std::chrono::milliseconds WAIT{15000};

class WebServiceProcess {
public:
    explicit WebServiceProcess(const std::vector<std::string>& extra = {})
        : _record("fakeservice-web-record"), _child(Arguments(extra, _record.Path())) {
        const auto until = Clock::now() + WAIT;
        while (Clock::now() < until && !_child.AtEnd()) {
            const std::string line = _child.ReadLine(until);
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
        std::ifstream in(_record.Path());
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
    static std::vector<std::string> Arguments(const std::vector<std::string>& extra, const std::string& record) {
        const std::string dir = std::string(ZARN_SOURCE_DIR) + "/tools/fakeservice/";
        std::vector<std::string> args = {ZARN_PYTHON, dir + "fakeservice.py", "--port", "0", "--deadline", "120",
                                         "--scenario", dir + "lobby.scn", "--record", record, "--web-port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    testsupport::TempFile _record;
    testsupport::ChildProcess _child;
    int _port = 0;
    int _foreignPort = 0;
    std::string _caFile;
};

} // namespace vistreltest
