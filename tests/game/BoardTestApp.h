#pragma once
// A booted application for the game board's tests: the shipped configuration and images,
// a cast of its own made current, and frames of animation on the fake clock (the main
// script is not stepped, so it stays out of the way).

#include "framework/audio/Audio.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMember.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/Clock.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"
#include "framework/testing/Harness.h"
#include "game/QuestionRecord.h"
#include "game/ZarnLogic.h"
#include "screens/PlayerRecord.h"
#include "shell/Bot.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace boardtest {

// Cue points and numeric cues as they arrive.
struct CueRecorder : public CueListener {
    struct Entry {
        CastMember* member;
        bool point;
        int code;
        int value;
        unsigned at;
    };
    void CuePoint(CastMember* m, int code, int value) override {
        entries.push_back({m, true, code, value, fw::Ticks()});
        if (onPoint)
            onPoint(m, code, value);
    }
    void Cue(CastMember* m, int code, int value) override {
        entries.push_back({m, false, code, value, fw::Ticks()});
    }
    using CueListener::Cue;
    int Count(bool point, int code, int value) const {
        int n = 0;
        for (const Entry& e : entries)
            n += e.point == point && e.code == code && e.value == value;
        return n;
    }
    std::vector<Entry> entries;
    std::function<void(CastMember*, int, int)> onPoint;
};

// A game logic that keeps the numeric cues the main script hands it.
class RecordingLogic : public ZarnLogic {
public:
    using ZarnLogic::ZarnLogic;
    void Cue(CastMember* member, int code, int value) override {
        cues.push_back({member, code, value, fw::Ticks()});
    }
    using ZarnLogic::Cue;
    struct Entry {
        CastMember* member;
        int code;
        int value;
        unsigned at;
    };
    std::vector<Entry> cues;
};

class BoardApp {
public:
    explicit BoardApp(fw::test::Options options = fw::test::Options()) : harness(options) {
        ZarnMP::_lastFrameTicks = 0;
        ZarnMP::_chatAllowed = false;
        booted = harness.Boot(app);
        if (!booted)
            return;
        ImageResources::Load(L"mp-ui");
        manager = AnimationManager::Instance();
        previous = manager->GetCast();
        cast = std::make_unique<Cast>(manager);
        cast->SetName(L"Board test cast");
        manager->SetCast(cast.get());
        Audio::ClearPlayedSounds();
    }
    ~BoardApp() {
        if (booted) {
            DeleteLogic();
            manager->SetCast(previous);
            cast.reset();
            harness.Shutdown();
        }
        delete TheBot;
        TheBot = nullptr;
        GameTime::Unfreeze();
    }
    BoardApp(const BoardApp&) = delete;
    BoardApp& operator=(const BoardApp&) = delete;

    // A game logic in the main script's place.
    RecordingLogic* MakeLogic() {
        logic = new RecordingLogic(app._script->GetGameTime());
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

    void AddPlayer(const std::wstring& name, int team) {
        PlayerRecord p;
        p.SetName(name);
        p.SetTeam(team);
        app._roster.AddPlayer(p);
    }

    // One frame: the clock moves on, then the cast's animation update.
    void Frame(unsigned ms = 28) {
        harness.Advance(ms);
        GameTime::Sample();
        manager->UpdateAnimations(GameTime::Time());
    }
    void Frames(int n, unsigned ms = 28) {
        for (int i = 0; i < n; ++i)
            Frame(ms);
    }
    // Frames until done (checked before each), at most maxFrames; false when it never was.
    bool FramesUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    // Members of the test cast with that debug name.
    int Count(const std::wstring& name) {
        int n = 0;
        for (CastMember* m : cast->Members())
            n += m->GetName() == name;
        return n;
    }

    // The sounds of that id asked for since the last clear.
    int Played(const std::wstring& id) const { return harness.SoundCount(id); }

    fw::test::Harness harness;
    ZarnMP app;
    bool booted = false;
    AnimationManager* manager = nullptr;
    Cast* previous = nullptr;
    std::unique_ptr<Cast> cast;
    RecordingLogic* logic = nullptr;
};

// The frame a digit image shows, as (column, row); (-1, -1) without an image.
inline std::pair<int, int> FrameOf(const CastMember* member) {
    auto* image = dynamic_cast<const CastMemberImage*>(member);
    if (!image || !image->GetImage())
        return {-1, -1};
    return {image->GetImage()->GetFrameColumn(), image->GetImage()->GetFrameRow()};
}

} // namespace boardtest
