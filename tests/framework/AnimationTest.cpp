// Member state changes and the animation player: tracks, cue order, end, next.
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/testing/FakeClockScope.h"
#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One delivered cue: the game time of its delivery, whether it came through CuePoint or Cue, and
// the two numbers passed along.
struct CueRecord {
    unsigned time;
    bool point;
    int code;
    int value;
    bool operator==(const CueRecord& o) const {
        return time == o.time && point == o.point && code == o.code && value == o.value;
    }
};

class Recorder : public CueListener, public RemoveListener {
public:
    void CuePoint(CastMember* m, int code, int n) override {
        cues.push_back({GameTime::Time(), true, code, n});
        // Runs after the cue is stored, so the record is complete even when the hook changes the
        // member's state.
        if (onCue)
            onCue(m, code, n);
    }
    void Cue(CastMember* m, int code, int v) override {
        cues.push_back({GameTime::Time(), false, code, v});
        if (onCue)
            onCue(m, code, v);
    }
    using CueListener::Cue;
    void Remove(CastMember*) override { ++removed; }
    std::vector<CueRecord> cues;
    std::function<void(CastMember*, int, int)> onCue;
    int removed = 0;
};

// An animation file written for the test, removed afterwards.
class AnimFile {
public:
    explicit AnimFile(const std::string& text) {
        // mkstemp needs the X's at the end of the name, so the file is created without a suffix
        // and renamed to .cfg afterwards.
        char name[] = "/tmp/anim-XXXXXX";
        int fd = mkstemp(name);
        close(fd);
        _path = std::string(name) + ".cfg";
        std::rename(name, _path.c_str());
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // member reads the file.
        std::ofstream(_path) << text;
    }
    ~AnimFile() { std::remove(_path.c_str()); }
    // Widens byte by byte, which holds for an ASCII path like this one.
    std::wstring Path() const { return std::wstring(_path.begin(), _path.end()); }

private:
    std::string _path;
};

// A member that records its hooks and can act inside DoState.
class Probe : public CastMemberImage {
public:
    Probe(const std::wstring& path, CueListener* l, RemoveListener* r) : CastMemberImage(path, nullptr, l, r) {}
    // Records the state, then runs the hook, and only then the base, so the hook can ask for
    // another state before the base has started this one.
    void DoState(int state) override {
        states.push_back(state);
        if (before)
            before(state);
        CastMemberImage::DoState(state);
    }
    void OnMove(int x, int y, bool) override { moves.push_back(Point(x, y)); }
    void MoveEnded() override { ++moveEnds; }
    std::vector<int> states;
    std::vector<Point> moves;
    int moveEnds = 0;
    std::function<void(int)> before;
};

// What a test needs to run frames by hand. The clock is declared first, so it is built before the
// manager and the recorder and destroyed after them.
struct World {
    fw::test::FakeClockScope clock;
    AnimationManager manager;
    Recorder rec;
    // The order matters: the clock moves, the game time is sampled from it, and the manager is
    // then handed the new time.
    void Frame(unsigned ms = 28) {
        clock.Advance(ms);
        GameTime::Sample();
        manager.UpdateAnimations(GameTime::Time());
    }
    unsigned Start() const { return 1000; }
};

TEST(MemberStates, ChangeAskedInsideDoStateRunsAfterTheBaseStartedItsAnimation) {
    World w;
    AnimFile file("[State 21]\nalpha = 255 -> 0, 100\n[State 22]\npos = 5, 6\n");
    Probe p(file.Path(), &w.rec, nullptr);
    // Asks for 22 while state 21 is still being entered.
    p.before = [&](int s) {
        if (s == 21)
            p.ChangeState(22);
    };
    p.ChangeState(21);
    w.Frame();
    // The request made inside DoState waits for the next frame instead of nesting, so 21 is the
    // one state entered so far.
    EXPECT_EQ(p.states, std::vector<int>({21}));
    EXPECT_EQ(p.GetAlpha(), 255); // 21's fade has just started
    w.Frame();
    EXPECT_EQ(p.states, std::vector<int>({21, 22}));
    EXPECT_EQ(p.GetX(), 5);
    EXPECT_EQ(p.GetY(), 6);
    // Taken on entry to 22. The 200 ms that follow outlast the 100 ms fade, so a fade still
    // running would have reached 0 by the check.
    int alpha = p.GetAlpha();
    w.Frame(200);
    EXPECT_EQ(p.GetAlpha(), alpha) << "21's fade was dropped when 22 was entered";
}

TEST(MemberStates, DoStateRunsForAnyNumberAndOnePerFrame) {
    World w;
    AnimFile file("[State 25]\nduration = 0\nnext = 21\n");
    Probe p(file.Path(), &w.rec, nullptr);
    // The file has no section for this number, yet DoState runs for it.
    p.ChangeState(45000);
    w.Frame();
    p.ChangeState(25);
    // State 25 ends at once because its duration is 0, but the state named by next is entered a
    // frame later, which keeps to one state per frame.
    w.Frame();
    EXPECT_EQ(p.states, std::vector<int>({45000, 25}));
    w.Frame();
    EXPECT_EQ(p.states, std::vector<int>({45000, 25, 21}));
}

TEST(AnimationCues, FireInTimeOrderWithTheEndAfterTheTracks) {
    // Listed out of order on purpose. A cue point is offset:value and a cue is offset:code:value,
    // so by time the values come as 1 at 10 ms, 70 at 30, 2 at 50 and 3 at the end, 100.
    const char* text = "[State 0]\nduration = 100\ncuepoints = 50:2, 10:1, end:3\ncues = 30:7:70\n";
    struct Case {
        unsigned step;
        std::vector<int> order; // values in delivery order
    };
    // At 500 ms a step the four fall due in a single update, so their offsets alone must decide
    // the order.
    for (const Case& c : std::vector<Case>{{28, {1, 70, 2, 3}}, {500, {1, 70, 2, 3}}, {5, {1, 70, 2, 3}}}) {
        SCOPED_TRACE(c.step);
        World w;
        AnimFile file(text);
        Probe p(file.Path(), &w.rec, nullptr);
        p.StartAnimation(0);
        w.Frame();
        // The frame that entered the state; offsets count from here, not from the call to
        // StartAnimation.
        unsigned entered = GameTime::Time();
        // The cap ends the loop when a cue is missing; 200 steps of 5 ms still reach far past the
        // end at 100 ms.
        for (int i = 0; i < 200 && w.rec.cues.size() < 4; ++i)
            w.Frame(c.step);
        std::vector<int> order;
        for (auto& r : w.rec.cues)
            order.push_back(r.value);
        EXPECT_EQ(order, c.order);
        // Each fires in the first update whose time reaches its offset.
        for (auto& r : w.rec.cues) {
            unsigned offset = r.value == 1 ? 10 : r.value == 70 ? 30 : r.value == 2 ? 50 : 100;
            // With steps of 28 ms the updates come at 28, 56, 84 and 112. The cue at 30 fires at
            // 56, inside 30 to 58, and the end at 112, inside 100 to 128.
            EXPECT_GE(r.time, entered + offset);
            EXPECT_LT(r.time, entered + offset + c.step);
        }
        // The record's own time is put into the expected value, so the comparison covers just the
        // kind, the code and the value.
        EXPECT_TRUE(w.rec.cues[1] == (CueRecord{w.rec.cues[1].time, false, 7, 70}));
        EXPECT_EQ(w.rec.cues[0].code, 13);
    }
}

TEST(AnimationCues, EnteringAnotherStateDropsUnfiredCues) {
    World w;
    AnimFile file("[State 0]\ncuepoints = 100:1, end:2\nduration = 150\n[State 1]\nduration = 10\n");
    Probe p(file.Path(), &w.rec, nullptr);
    p.StartAnimation(0);
    w.Frame();
    // Still before the first cue at 100 ms, so both cues are pending when the state changes.
    w.Frame(50);
    p.ChangeState(1);
    w.Frame();
    // Well past 100 and 150 ms, when the dropped cues would have fired.
    w.Frame(500);
    EXPECT_TRUE(w.rec.cues.empty());
}

TEST(AnimationCues, ListenerChangeInAnEndCueBeatsNext) {
    World w;
    AnimFile file("[State 0]\nduration = 50\nnext = 5\ncuepoints = end:1\n[State 9]\n[State 5]\n");
    Probe p(file.Path(), &w.rec, nullptr);
    // The file asks for state 5 next, but the listener asks for 9 during the end cue, and 5 is not
    // entered at all.
    w.rec.onCue = [&](CastMember* m, int, int) { m->ChangeState(9); };
    p.StartAnimation(0);
    for (int i = 0; i < 6; ++i)
        w.Frame();
    EXPECT_EQ(p.states, std::vector<int>({0, 9}));
}

TEST(AnimationTracks, MoveEasesFromWhereTheMemberIsAndEndsWithMoveEnded) {
    World w;
    // No start is given before the arrow, so the move begins where [Init] put the member and
    // covers 160 units in 100 ms.
    AnimFile file("[Init]\npos = 700, -120\n[State 0]\nmove = -> 700, 40\nmovetime = 100\nease = out\n"
                  "cuepoints = end:1\n");
    Probe p(file.Path(), &w.rec, nullptr);
    EXPECT_FALSE(p.IsVisible()) << "a member from a file waits for a state to show it";
    p.StartAnimation(0);
    EXPECT_TRUE(p.IsVisible());
    for (int i = 0; i < 6; ++i)
        w.Frame(25);
    ASSERT_GE(p.moves.size(), 4u);
    EXPECT_EQ(p.moves.front(), Point(700, -120));
    EXPECT_EQ(p.moves.back(), Point(700, 40));
    // The frames run on past the end of the move, and the hook must not be called again.
    EXPECT_EQ(p.moveEnds, 1);
    // Ease out: the first quarter covers more than a quarter of the way.
    EXPECT_GT(p.moves[1].y - (-120), 40);
    // At 25 ms an even move would have covered 40 of the 160 units, so more than 40 shows the
    // easing.
    ASSERT_EQ(w.rec.cues.size(), 1u);
    EXPECT_EQ(w.rec.cues[0].value, 1);
}

TEST(AnimationTracks, AlphaScaleFramesAndNextHide) {
    World w;
    // Alpha names no start and fades from its current 255, while scale names its own. Halfway
    // through, that makes about 128 and 0.75.
    AnimFile file("[State 100]\nalpha = -> 0, 100\nscale = 1 -> 0.5, 100\nnext = hide\n");
    Probe p(file.Path(), &w.rec, nullptr);
    p.StartAnimation(100);
    w.Frame();
    w.Frame(50);
    EXPECT_NEAR(p.GetAlpha(), 128, 2);
    EXPECT_NEAR(p.GetScale(), 0.75, 0.01);
    EXPECT_TRUE(p.IsVisible());
    // 110 ms into the state, past both tracks, so the end values hold exactly and next has hidden
    // the member.
    w.Frame(60);
    EXPECT_EQ(p.GetAlpha(), 0);
    EXPECT_FLOAT_EQ(p.GetScale(), 0.5f);
    EXPECT_FALSE(p.IsVisible());
}

TEST(AnimationTracks, NextRemoveDeletesAMemberThatAsksForIt) {
    World w;
    AnimFile file("[Init]\ndeleteonremove = 1\n[State 0]\nduration = 40\nnext = remove\n");
    // Made with new because removal deletes it; the pointer must not be used once the frames below
    // have run.
    auto* p = new CastMemberImage(file.Path(), nullptr, &w.rec, &w.rec);
    Cast* cast = w.manager.GetCast();
    ASSERT_TRUE(cast->Contains(p));
    p->StartAnimation(0);
    for (int i = 0; i < 4; ++i)
        w.Frame();
    // The listener is told once, and the cast has let go of the member.
    EXPECT_EQ(w.rec.removed, 1);
    EXPECT_TRUE(cast->Members().empty());
}

TEST(AnimationFiles, BadValuesAreLoggedAndSkipped) {
    World w;
    fw::test::LogCapture log;
    // One bad entry must not take its neighbours along: soon:1 is dropped, while 20:2 in the same
    // list still fires.
    AnimFile file("[State 0]\nmove = nowhere\ncuepoints = soon:1, 20:2\nduration = 30\n");
    Probe p(file.Path(), &w.rec, nullptr);
    p.StartAnimation(0);
    for (int i = 0; i < 3; ++i)
        w.Frame();
    EXPECT_TRUE(log.Contains(L"move"));
    EXPECT_TRUE(log.Contains(L"soon:1"));
    ASSERT_EQ(w.rec.cues.size(), 1u);
    EXPECT_EQ(w.rec.cues[0].value, 2);
}

} // namespace
