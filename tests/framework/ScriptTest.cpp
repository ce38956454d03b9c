// Script state changes: deferred, one slot, latest wins, "pending or current + 1".
#include "framework/app/Script.h"
#include "framework/testing/FakeClockScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// Notes each state entered and then runs the hook set for it, if there is one. The hook runs
// inside DoState, which is how the tests below make requests from within a state.
class RecordingScript : public Script {
public:
    explicit RecordingScript(GameTime* t) : Script(t) {}
    void DoState(int state) override {
        entered.push_back(state);
        // Looked up with find because operator[] would insert an empty function for a state
        // without a hook, and calling that throws.
        auto it = onEnter.find(state);
        if (it != onEnter.end())
            it->second();
    }
    std::vector<int> entered;
    std::map<int, std::function<void()>> onEnter;
};

// Shared by the scripts built through Frames. The last test passes nullptr instead.
GameTime g_time;

// Member order matters: the fake clock is set up before the script is built and taken down after
// it is destroyed, so the script never sees real time.
struct Frames {
    fw::test::FakeClockScope clock;
    RecordingScript script{&g_time};
    // One frame: the clock moves on, then one DoScript.
    void Frame(unsigned ms = 28) {
        // The clock moves before DoScript, so a change delayed by 28 ms or less is already due in
        // the next frame.
        clock.Advance(ms);
        script.DoScript(GameTime::Time());
    }
};

TEST(ScriptStates, ChangeIsDeferredUntilDoScript) {
    Frames f;
    bool connected = false;
    bool connectedWhenEntered = false;
    // Copies the flag at the moment of entry. It would read false if ChangeState entered the state
    // on the spot.
    f.script.onEnter[104] = [&] { connectedWhenEntered = connected; };
    f.script.ChangeState(104);
    EXPECT_TRUE(f.script.entered.empty());
    EXPECT_EQ(f.script.GetNextState(), 104);
    connected = true; // the caller goes on after its request
    f.Frame();
    ASSERT_EQ(f.script.entered, std::vector<int>({104}));
    EXPECT_TRUE(connectedWhenEntered);
}

TEST(ScriptStates, RequestInsideDoStateWaitsForTheNextDoScript) {
    Frames f;
    f.script.onEnter[1] = [&] { f.script.ChangeState(2); };
    f.script.ChangeState(1);
    f.Frame();
    EXPECT_EQ(f.script.entered, std::vector<int>({1}));
    f.Frame();
    EXPECT_EQ(f.script.entered, std::vector<int>({1, 2}));
    EXPECT_EQ(f.script.GetPrevState(), 1);
}

TEST(ScriptStates, OneChangePerDoScriptGivesOneEntryPerFrame) {
    Frames f;
    // A state that re-enters itself places one item per entry.
    f.script.onEnter[18] = [&] {
        ++f.script._counter;
        f.script.ChangeState(18);
    };
    f.script.ChangeState(18);
    // The first request and the hook's repeats give one entry in each of the five frames. If
    // DoScript also took requests made during DoState, this state would re-enter itself without
    // end.
    for (int i = 0; i < 5; ++i)
        f.Frame();
    EXPECT_EQ(f.script._counter, 5);
}

TEST(ScriptStates, TwoAdvancesInOneFrameReachTwoStatesOn) {
    Frames f;
    f.script.ChangeState(4);
    f.Frame();
    // Two cues in one frame, each asking for "the following state".
    f.script.ChangeState();
    // The first call finds an empty slot and asks for 4 + 1 = 5. This one counts from the pending
    // 5 and asks for 6, so state 5 is overwritten before a DoScript can enter it.
    f.script.ChangeState();
    EXPECT_EQ(f.script.GetNextState(), 6);
    f.Frame();
    EXPECT_EQ(f.script.GetState(), 6);
}

TEST(ScriptStates, SlotRules) {
    struct Case {
        const char* name;
        std::function<void(Frames&)> act;
        int frames;        // frames of 28 ms stepped after act
        int expectState;   // GetState afterwards
        int expectPending; // GetNextState afterwards
    };
    // Each case begins in state 0 with an empty slot. For the 100 ms delays, three frames make 84
    // ms and the change still waits, while four make 112 ms and it is taken. A pending value of -1
    // means that nothing waits.
    const std::vector<Case> cases = {
        {"a later request replaces a delayed one",
         [](Frames& f) {
             // Three frames are 84 ms, long enough for the 30 ms request too, so ending in 100
             // shows that state 11 was dropped and not merely late.
             f.script.ChangeState(11, 30);
             f.script.ChangeState(100, 0);
         },
         3, 100, -1},
        {"a delayed change waits for its time",
         [](Frames& f) { f.script.ChangeState(3, 100); }, 3, 0, 3},
        {"a delayed change is taken once due",
         [](Frames& f) { f.script.ChangeState(3, 100); }, 4, 3, -1},
        {"a negative state keeps the pending poll",
         [](Frames& f) {
             // The 200 ms delay is far from over after one frame, so the 9 still pending shows
             // that the -1 neither replaced nor cleared it.
             f.script.ChangeState(9, 200);
             f.script.ChangeState(-1);
         },
         1, 0, 9},
        {"SetState sets the number and leaves the slot",
         [](Frames& f) {
             f.script.ChangeState(20, 100);
             f.script.SetState(21);
         },
         0, 21, 20},
        {"ChangeState () after SetState counts from the set state",
         [](Frames& f) {
             // The slot is empty here, so the count starts from the state just set: 39 + 1 = 40.
             f.script.SetState(39);
             f.script.ChangeState();
         },
         1, 40, -1},
        {"a locked script ignores requests",
         [](Frames& f) {
             f.script.ChangeStateLock(true);
             f.script.ChangeState(5);
         },
         1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frames f;
        // Taken in a frame of its own, so that the case acts on a script that has really entered
        // state 0.
        f.script.ChangeState(0);
        f.Frame();
        f.script.entered.clear();
        c.act(f);
        for (int i = 0; i < c.frames; ++i)
            f.Frame();
        EXPECT_EQ(f.script.GetState(), c.expectState);
        EXPECT_EQ(f.script.GetNextState(), c.expectPending);
    }
}

TEST(ScriptStates, SetStateRunsNoDoStateAndTheLagShowsUntilTaken) {
    Frames f;
    f.script.ChangeState(21);
    f.Frame();
    f.script.SetState(20);
    // Asking for the number the script already shows is still a full request: the next DoScript
    // runs DoState(20), which SetState had not done.
    f.script.ChangeState(20);
    EXPECT_EQ(f.script.GetState(), 20);
    f.Frame();
    EXPECT_EQ(f.script.entered, std::vector<int>({21, 20}));
}

TEST(ScriptStates, ScriptWithoutGameTimeUsesTheTimeGiven) {
    fw::test::FakeClockScope clock;
    RecordingScript s(nullptr);
    s.ChangeState(7, 50);
    // The fake clock stands still here and only the argument changes. A 50 ms delay is not due at
    // 49 and is due at exactly 50, so the limit is inclusive.
    s.DoScript(GameTime::Time() + 49);
    EXPECT_TRUE(s.entered.empty());
    s.DoScript(GameTime::Time() + 50);
    EXPECT_EQ(s.entered, std::vector<int>({7}));
}

} // namespace
