#pragma once
// A booted client with its game screen laid out and on display: the shipped configuration
// and images, players in the roster, and frames of animation on the fake clock (the main
// script is not stepped, so it stays out of the way).

#include "framework/audio/Audio.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/core/Clock.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"
#include "framework/testing/Harness.h"
#include "game/ZarnLogic.h"
#include "screens/GameScreen.h"
#include "screens/PlayerRecord.h"
#include "shell/Bot.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace gamescreentest {

class ScreenApp {
public:
    explicit ScreenApp(fw::test::Options options = fw::test::Options()) : harness(options) {
        ZarnMP::_lastFrameTicks = 0;
        ZarnMP::_chatAllowed = false;
        ZarnMP::_joinedGame = false;
        booted = harness.Boot(app);
        if (!booted)
            return;
        ImageResources::Load(L"mp-ui");
        manager = AnimationManager::Instance();
        previous = manager->GetCast();
        Audio::ClearPlayedSounds();
    }
    ~ScreenApp() {
        if (booted) {
            DeleteLogic();
            Screen().Activate(false);
            manager->SetCast(previous);
            harness.Shutdown();
        }
        delete TheBot;
        TheBot = nullptr;
        GameTime::Unfreeze();
    }
    ScreenApp(const ScreenApp&) = delete;
    ScreenApp& operator=(const ScreenApp&) = delete;

    GameScreen& Screen() { return *app._script->GetGameScreen(); }

    // As the main script enters a lobby of that mode and shows the screen of a joined room.
    void Enter(int mode) {
        app._script->_teamMode = mode == GameScreen::TEAM;
        Screen().Init(mode);
        Screen().Activate(true);
        Screen().PlayersChanged();
    }

    // Included in scoring, with game points and lobby points.
    void AddPlayer(const std::wstring& name, int team, int points = 0, int lobbyPoints = 0) {
        PlayerRecord p(name, team, lobbyPoints);
        app._roster.AddPlayer(p);
        app._roster.SetIncludedInScoring(name, true);
        app._roster.SetPoints(name, points);
    }

    ZarnLogic* MakeLogic() {
        logic = new ZarnLogic(app._script->GetGameTime());
        app._script->_logic = logic;
        return logic;
    }
    void DeleteLogic() {
        if (!logic)
            return;
        app._script->_logic = nullptr;
        delete logic;
        logic = nullptr;
    }

    void Frame(unsigned ms = 28) {
        harness.Advance(ms);
        GameTime::Sample();
        manager->UpdateAnimations(GameTime::Time());
    }
    void Frames(int n, unsigned ms = 28) {
        for (int i = 0; i < n; ++i)
            Frame(ms);
    }

    int Played(const std::wstring& id) const { return harness.SoundCount(id); }

    fw::test::Harness harness;
    ZarnMP app;
    bool booted = false;
    AnimationManager* manager = nullptr;
    Cast* previous = nullptr;
    ZarnLogic* logic = nullptr;
};

// The frame an image member shows, as (column, row); (-1, -1) without an image.
inline std::pair<int, int> FrameOf(const CastMemberImage& member) {
    if (!member.GetImage())
        return {-1, -1};
    return {member.GetImage()->GetFrameColumn(), member.GetImage()->GetFrameRow()};
}

} // namespace gamescreentest
