// The round score's count-up and its transfer into a game score, step by step.
#include "tests/game/BoardRecorders.h"

#include "game/CastMemberGameScore.h"
#include "game/CastMemberRoundScore.h"

using gameworld::GameWorld;
using boardtest::RecordingLogic;
using boardtest::Recorder;
using boardtest::CueRecorder;
using boardtest::FrameOf;

namespace {

// What one run of a count looked like from outside. finished stays false when the widget never
// reaches the awaited state, so a hung count fails the test instead of blocking it.
struct Counted {
    std::vector<int> steps;  // the score after each step
    std::vector<int> sounds; // the score at each tick sound
    bool finished = false;
};

// Frames until the widget reaches the finished state, keeping every step and tick.
Counted RunUntil(GameWorld& b, CastMemberRoundScore& w, int finishedState) {
    Counted r;
    // Sounds already in the log are skipped, so a second run in the same test, as in the transfer
    // test, collects only its own ticks.
    size_t seen = Audio::PlayedSounds().size();
    int last = w.GetScore();
    for (int i = 0; i < 3000; ++i) {
        b.Step();
        // The score is compared once per frame, so two steps inside one frame would show up as a
        // single entry.
        if (w.GetScore() != last) {
            last = w.GetScore();
            r.steps.push_back(last);
        }
        const auto& played = Audio::PlayedSounds();
        for (; seen < played.size(); ++seen)
            if (played[seen].id == L"AU_QUESTION_SCORE_CHANGED")
                r.sounds.push_back(w.GetScore());
        // Checked after the score and the sounds are read, so a last step made in the finishing
        // frame is still kept.
        if (w.GetState() == finishedState) {
            r.finished = true;
            break;
        }
    }
    return r;
}

// Both ends are included when the step lands on them: Range(11, 0, -1) gives 11 down to 0. The
// step must not be 0.
std::vector<int> Range(int from, int to, int step) {
    std::vector<int> v;
    for (int x = from; step > 0 ? x <= to : x >= to; x += step)
        v.push_back(x);
    return v;
}

} // namespace

TEST(RoundScore, AddPointsCountsUpStepByStep) {
    struct Case {
        int start, count, step;
        std::vector<int> steps, sounds;
    };
    // count is the number of steps and step the points in each: 30 steps of 2 from 0 end at 60,
    // and even scores meet a multiple of 5 only at 10, 20 and so on up to 60.
    const Case cases[] = {
        {0, 30, 2, Range(2, 60, 2), Range(10, 60, 10)}, // sounds only on multiples of 5
        {0, 3, 2, {2, 4, 6}, {2, 4, 6}},                // six points or fewer: every step
        {10, 4, 3, {13, 16, 19, 22}, {}},               // twelve points: never lands on a multiple of 5
        {5, 0, 2, {}, {}},                              // nothing to add
        {5, 4, 0, {}, {}},                              // a step of 0 would count for ever
        {5, -3, -2, {}, {}},                            // and so would a negative pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count * 100 + c.step);
        GameWorld b;
        ASSERT_TRUE(b.booted);
        // Declared before the widget that points to it, so it is destroyed after it.
        CueRecorder cues;
        CastMemberRoundScore w(b.app._script, L"cfg/animations/roundscore.cfg", &cues, nullptr);
        w.SetScore(c.start);
        w.StartAnimation(0);
        // The widget has to report cue point 1 before the count starts; the log is then cleared so
        // that only ticks of the count remain.
        ASSERT_TRUE(b.harness.RunUntil([&] { return cues.Count(true, 13, 1) == 1; }, 100));
        Audio::ClearPlayedSounds();

        w.AddPoints(c.count, c.step);
        const Counted r = RunUntil(b, w, CastMemberRoundScore::ADD_DONE_STATE);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.steps, c.steps);
        EXPECT_EQ(r.sounds, c.sounds);
        EXPECT_EQ(w.GetPending(), 0);
        ASSERT_TRUE(b.harness.RunUntil([&] { return cues.Count(true, 13, 2) == 1; }, 100)) << "cue point 2: done";
        w.DeleteDigits();
    }
}

TEST(RoundScore, StepTimeSpreadsTheCountAndNeverFallsToZero) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    CastMemberRoundScore w(b.app._script, L"cfg/animations/roundscore.cfg", nullptr, nullptr);
    // The expected time is 1500 divided by the total points, not by the steps, rounded down and at
    // least 1: 30 x 3 is 90 points, giving 16, while 2000 points would give 0 and are held at 1.
    struct Case {
        int count, step, stepTime;
    };
    // ADD_POINTS_TIME is 1500 in the shipped file.
    for (const Case& c : {Case{30, 1, 50}, Case{30, 2, 25}, Case{30, 3, 16}, Case{500, 1, 3},
                          Case{2000, 1, 1}, Case{0, 1, 1}}) {
        w.AddPoints(c.count, c.step);
        EXPECT_EQ(w.GetStepTime(), c.stepTime) << c.count << " x " << c.step;
    }
    w.DeleteDigits();
}

TEST(RoundScore, TransferPointsCountsDownIntoAGameScore) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    CastMemberGameScore target(nullptr, L"anna", L"cfg/animations/gamescoreplayer.cfg", nullptr, nullptr);
    target.SetScore(40);
    target.UpdateDigits();
    CastMemberRoundScore w(b.app._script, L"cfg/animations/roundscore.cfg", nullptr, nullptr);
    w.SetScore(12);
    w.TransferPoints(&target);
    const Counted r = RunUntil(b, w, CastMemberRoundScore::TRANSFER_DONE_STATE);
    EXPECT_TRUE(r.finished);
    // Each step moves one point, and the first change seen from 12 is 11. The target gains the
    // same 12 points, 40 to 52, so its ones digit shows 2.
    EXPECT_EQ(r.steps, Range(11, 0, -1));
    EXPECT_EQ(r.sounds, (std::vector<int>{10, 5, 0}));
    EXPECT_EQ(target.GetScore(), 52);
    EXPECT_EQ(FrameOf(target.GetOnesDigit()), std::make_pair(2, 0));

    // A target that goes away during a transfer is left alone.
    auto* gone =
        new CastMemberGameScore(nullptr, L"", L"cfg/animations/gamescoreaverage.cfg", nullptr, nullptr);
    w.SetScore(5);
    w.TransferPoints(gone);
    // The target is deleted only after the transfer has been given it and the world has stepped.
    b.Step(2);
    gone->DeleteChildren();
    Cast::SafeDelete(gone);
    const Counted rest = RunUntil(b, w, CastMemberRoundScore::TRANSFER_DONE_STATE);
    EXPECT_TRUE(rest.finished);
    // Only the end score is compared, because steps made before RunUntil began are not in its
    // record.
    EXPECT_EQ(w.GetScore(), 0);
    target.DeleteChildren();
    w.DeleteDigits();
}

TEST(RoundScore, DigitsFollowAndGoOnce) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    CastMemberRoundScore w(b.app._script, L"cfg/animations/roundscore.cfg", nullptr, nullptr);
    EXPECT_EQ(w.GetRemoveListener(), static_cast<RemoveListener*>(b.app._script));
    EXPECT_GE(w.GetOnesDigit()->GetY(), 600) << "it waits below the board";
    w.Move(30, 40, true);
    w.SetAlpha(70);
    w.SetScale(1.25f, 0);
    for (CastMember* d :
         {static_cast<CastMember*>(w.GetHundredsDigit()), static_cast<CastMember*>(w.GetTensDigit()),
          static_cast<CastMember*>(w.GetOnesDigit())}) {
        // All three digits are expected at the widget's own position, not side by side.
        EXPECT_EQ(std::make_pair(d->GetX(), d->GetY()), std::make_pair(30, 40));
        EXPECT_EQ(d->GetAlpha(), 70);
        EXPECT_FLOAT_EQ(d->GetScale(), 1.25f);
    }
    w.DeleteDigits();
    // A repeated call must do no harm, and neither must the Move below, which has no digits left
    // to pass its position to.
    w.DeleteDigits();
    EXPECT_EQ(b.CountMembers(L"CastMemberRoundScore::_onesDigit"), 0);
    w.Move(0, 0, true);
}
