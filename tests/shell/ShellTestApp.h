#pragma once
// A booted application under the frame-stepping harness, for the shell's tests: the fake
// clock, the shipped configuration of the runtime tree, a main script.

#include "framework/testing/Harness.h"
#include "shell/Bot.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

#include <gtest/gtest.h>

namespace shelltest {

class BootedApp {
public:
    BootedApp() {
        ZarnMP::_lastFrameTicks = 0;
        ZarnMP::_chatAllowed = false;
        booted = harness.Boot(app);
    }
    ~BootedApp() {
        if (booted)
            harness.Shutdown();
        delete TheBot;
        TheBot = nullptr;
    }
    BootedApp(const BootedApp&) = delete;
    BootedApp& operator=(const BootedApp&) = delete;

    ZarnMPScript& Script() { return *app._script; }

    fw::test::Harness harness;
    ZarnMP app;
    bool booted = false;
};

} // namespace shelltest
