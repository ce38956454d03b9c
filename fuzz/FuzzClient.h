#pragma once
// A live client for fuzz targets: the application booted under the frame-stepping harness,
// headless, with no debug file and nothing on stderr, made once per process.

#include "framework/core/Debug.h"
#include "framework/testing/Harness.h"
#include "shell/ZarnMP.h"

#include <cstdlib>

namespace fuzzclient {

struct Client {
    fw::test::Harness* harness = nullptr;
    ZarnMP* app = nullptr;
};

inline Client Boot() {
    Debug::SetLogFile("");
    Debug::SetStderrLevel(-2);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("FW_AUDIO", "virtual", 1);
    Client client;
    client.harness = new fw::test::Harness();
    client.app = new ZarnMP();
    if (!client.harness->Boot(*client.app))
        std::abort();
    Debug::SetLogFile(""); // the framework's start may have opened one
    return client;
}

} // namespace fuzzclient
