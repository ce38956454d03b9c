#pragma once
// A live client for fuzz targets: the application booted under the frame-stepping harness,
// headless, with no debug file and nothing on stderr, made once per process.

#include "framework/core/Debug.h"
#include "framework/testing/Harness.h"
#include "shell/ZarnMP.h"

#include <cstdlib>
#include <unistd.h>

namespace fuzzclient {

struct Client {
    fw::test::Harness* harness = nullptr;
    ZarnMP* app = nullptr;
};

inline Client Boot() {
    // The client reads its shipped files from the runtime tree and writes into a home of its
    // own; corpus paths must then be absolute (the Makefile passes them so).
    if (chdir(ZARN_RUN_DIR) != 0)
        std::abort();
    if (!std::getenv("ZARNIVAL_HOME")) {
        static char home[] = "/tmp/zarnival-fuzz-XXXXXX";
        if (!mkdtemp(home))
            std::abort();
        setenv("ZARNIVAL_HOME", home, 1);
    }
    Debug::SetLogFile("");
    Debug::SetStderrLevel(-2);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("FW_AUDIO", "virtual", 1);
    Client client;
    fw::test::Options options;
    options.logLines = 1000; // a fuzzer runs for hours; the client's log is never read
    client.harness = new fw::test::Harness(options);
    client.app = new ZarnMP();
    if (!client.harness->Boot(*client.app))
        std::abort();
    Debug::SetLogFile(""); // the framework's start may have opened one
    return client;
}

} // namespace fuzzclient
