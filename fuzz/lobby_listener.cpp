// Arbitrary lobby lines through the library's parser into the application's listener, with a
// live application (main script, roster, a connection client without a socket) under the
// frame-stepping harness.

#include "fuzz/FuzzClient.h"
#include "comm/MatcherMessageParser.h"
#include "framework/audio/Audio.h"
#include "framework/core/Debug.h"
#include "framework/testing/Harness.h"
#include "shell/Bot.h"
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fuzzclient::Client client = fuzzclient::Boot();
    g_harness = client.harness;
    g_app = client.app;
    return 0;
}

// The input is one or more lines, split on line feeds and NULs as the stream splits them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZarnMP& app = *g_app;
    app._matcher = new ZarnMatcher();
    app._matcher->_room.name = L"Fun_1";
    ZarnMP::_chatAllowed = (size & 1) != 0;

    MatcherMessageParser parser;
    parser.Initialize(&app._listener);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 0;
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find_first_of(std::string("\n\0", 2), start);
        if (end == std::string::npos)
            end = input.size();
        parser.queueMessage(input.substr(start, end - start));
        ++lines;
        start = end + 1;
    }
    for (std::size_t i = 0; i < lines; ++i)
        parser.parseAll();
    if (app._listener.IsCaching())
        app._listener.SetCaching(false);
    // Now and then a frame, so the main script takes the state changes the events asked for.
    static unsigned runs = 0;
    if (++runs % 64 == 0)
        g_harness->Step();

    // Back to an empty room for the next input.
    app.DeleteMatcher();
    app._roster.Clear();
    app._listener.ClearCache();
    ZarnMPScript& script = *app._script;
    script._friendsPresent.clear();
    script._awards.clear();
    script._errorText.clear();
    script._disconnected = false;
    // The virtual mixer records every sound; nothing reads them here.
    Audio::ClearPlayedSounds();
    return 0;
}
