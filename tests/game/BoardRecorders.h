#pragma once
// Recorders for the game board's tests on the one test world: cue points and numeric cues as
// they arrive, and a game logic that keeps the numeric cues the main script hands it.

#include "framework/cast/CastMember.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/cast/Listeners.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/Clock.h"
#include "framework/gfx/Image.h"
#include "game/ZarnLogic.h"
#include "tests/support/GameWorld.h"

#include <functional>
#include <utility>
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

// The world's logic as the recorder UseLogic<RecordingLogic> made it.
inline RecordingLogic& Recorder(gameworld::GameWorld& w) { return *static_cast<RecordingLogic*>(w.logic); }

// The frame a digit image shows, as (column, row); (-1, -1) without an image.
inline std::pair<int, int> FrameOf(const CastMember* member) {
    auto* image = dynamic_cast<const CastMemberImage*>(member);
    if (!image || !image->GetImage())
        return {-1, -1};
    return {image->GetImage()->GetFrameColumn(), image->GetImage()->GetFrameRow()};
}

} // namespace boardtest
