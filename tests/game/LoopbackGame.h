// The test worlds' link to a loopback lobby peer: connecting the client to it and reading
// back the game messages the client sent.
#pragma once

#include "comm/MatcherOrvoComm.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMatcher.h"
#include "tests/comm/LobbyTestPeer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace loopbackgame {

// A connection client whose lobby connection ends at the peer.
inline void Connect(ZarnMP& app, lobbytest::LoopbackPeer& peer) {
    lobbytest::StartNetwork();
    app._matcher = new ZarnMatcher();
    app._matcher->_comm = std::make_unique<MatcherOrvoComm>(peer.url(), &app._listener, "OrvoCommSingleSocket");
    ASSERT_TRUE(peer.accept());
    ASSERT_FALSE(peer.frame().empty()) << "the lobby header";
}

// The game messages sent since the last call (a "sg~" fence marks the end of them), reading
// at most maxFrames frames.
inline std::vector<std::string> Sent(ZarnMP& app, lobbytest::LoopbackPeer& peer, int maxFrames) {
    std::vector<std::string> sent;
    if (!app._matcher)
        return sent;
    app._matcher->SendStartGame();
    const std::string open = "<lobbygame>", close = "</lobbygame>";
    for (int i = 0; i < maxFrames; ++i) {
        const std::string frame = peer.frame();
        if (frame.empty())
            break;
        const auto a = frame.find(open), b = frame.find(close);
        if (a == std::string::npos || b == std::string::npos)
            continue;
        const std::string text = frame.substr(a + open.size(), b - a - open.size());
        if (text == "sg~")
            break;
        sent.push_back(text);
    }
    return sent;
}

} // namespace loopbackgame
