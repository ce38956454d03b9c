// Arbitrary game messages (the text of a lobbygame element) into the dispatcher, with a live
// application and a live game logic under the frame-stepping harness; the logic's states run
// on the fake clock between inputs.

#include "fuzz/FuzzClient.h"
#include "framework/audio/Audio.h"
#include "framework/core/Debug.h"
#include "framework/testing/Harness.h"
#include "game/ZarnLogic.h"
#include "shell/Bot.h"
#include "shell/LobbyListener.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

fw::test::Harness* g_harness = nullptr;
ZarnMP* g_app = nullptr;

void NewLogic() {
    ZarnMPScript& script = *g_app->_script;
    delete script._logic;
    script._logic = new ZarnLogic(script.GetGameTime());
    script._logic->Init();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fuzzclient::Client client = fuzzclient::Boot();
    g_harness = client.harness;
    g_app = client.app;
    NewLogic();
    return 0;
}

// The input is one or more game messages separated by line feeds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZarnMP& app = *g_app;
    ZarnMPScript& script = *app._script;
    if (!script._logic)
        NewLogic();
    app._matcher = new ZarnMatcher();
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        app._listener.receivedLobbyGame(input.substr(start, end - start));
        // A few of the logic's frames, so the states that the messages asked for run.
        for (int i = 0; i < 3 && script._logic; ++i) {
            g_harness->Advance(150);
            GameTime::Sample();
            script._logic->DoScript(GameTime::Time());
        }
        start = end + 1;
    }
    app.DeleteMatcher();
    app._listener.SetCaching(false);
    // Now and then a fresh logic, so one long game does not hide the start of another.
    static unsigned runs = 0;
    if (++runs % 256 == 0) {
        NewLogic();
        app._roster.Clear();
    }
    // The virtual mixer records every sound; nothing reads them here.
    Audio::ClearPlayedSounds();
    return 0;
}
