// The round-script base: the end request with its grace, retried until the script can end,
// and Start building the cast before state 0.

#include "tests/game/LogicDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gameworld::GameWorld;
using logictest::Doubles;
using logictest::Room;

namespace {

// A round script that records its calls; it can refuse to end, as the play round does while
// it is in a state it cannot leave.
class ProbeScript : public LogicSubScript {
public:
    using LogicSubScript::LogicSubScript;

    void InitAnims() override { calls.push_back("anims"); }
    void DoState(int state) override { calls.push_back("state " + std::to_string(state)); }
    void EndAsap() override {
        ++ends;
        if (!canEnd)
            _endHandled = false;
    }
    void SetGrace(int start, int grace) {
        _endGraceStart = start;
        _endGrace = grace;
    }

    std::vector<std::string> calls;
    int ends = 0;
    bool canEnd = true;
};

// A room whose logic runs the probe.
struct ProbeRoom {
    ProbeRoom() {
        if (!w.booted)
            return;
        script = new ProbeScript(w.logic, Doubles(w)->GetGameTime());
        Doubles(w)->StartSubScript(script);
        w.Step(10);
    }
    GameWorld w{Room()};
    ProbeScript* script = nullptr;
};

} // namespace

TEST(RoundScriptBase, StartBuildsTheCastBeforeStateZero) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    auto* script = new ProbeScript(w.logic, Doubles(w)->GetGameTime());
    Doubles(w)->StartSubScript(script);
    EXPECT_EQ(script->calls, std::vector<std::string>{"anims"}) << "state 0 waits a millisecond";
    w.Run(1);
    EXPECT_EQ(script->calls, (std::vector<std::string>{"anims", "state 0"}));
    EXPECT_EQ(script->GetState(), 0);
}

TEST(RoundScriptBase, EndRequestActsOnlyAfterItsGrace) {
    struct Case {
        int grace;
        unsigned waitBefore; // ms after the grace start before the first frame
        int endsThen;
    };
    // The grace is strict: a frame at exactly start + grace does not end the script. The next
    // frame comes a frame's length on at the earliest, so a grace of 0 ends it there.
    const Case cases[] = {{0, 1, 1}, {5000, 4999, 0}, {5000, 5000, 0}, {5000, 5001, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.grace) + " / " + std::to_string(c.waitBefore));
        ProbeRoom s;
        ASSERT_TRUE(s.w.booted);
        s.w.Step();
        EXPECT_EQ(s.script->ends, 0) << "no request, no end";
        GameTime::Sample();
        s.script->SetGrace(static_cast<int>(GameTime::Time()), c.grace);
        s.script->RequestEnd();
        s.w.harness.Advance(c.waitBefore);
        s.w.Step();
        EXPECT_EQ(s.script->ends, c.endsThen);
        s.w.harness.Advance(5002);
        s.w.Step();
        s.w.Step();
        EXPECT_EQ(s.script->ends, 1) << "one call per request";
        EXPECT_TRUE(s.script->IsEndRequested());
    }
}

TEST(RoundScriptBase, EndRetriedEveryFrameUntilTheScriptCanEnd) {
    ProbeRoom s;
    ASSERT_TRUE(s.w.booted);
    s.script->canEnd = false;
    s.script->RequestEnd();
    for (int i = 0; i < 3; ++i) {
        s.w.harness.Advance(1);
        s.w.Step();
    }
    EXPECT_EQ(s.script->ends, 3);
    s.script->canEnd = true;
    for (int i = 0; i < 3; ++i) {
        s.w.harness.Advance(1);
        s.w.Step();
    }
    EXPECT_EQ(s.script->ends, 4);
}

// The owner's per-frame tick is what runs the check.
TEST(RoundScriptBase, OwnersFrameCarriesTheRequest) {
    ProbeRoom s;
    ASSERT_TRUE(s.w.booted);
    s.script->RequestEnd();
    s.w.Run(1);
    EXPECT_EQ(s.script->ends, 1);
}
