// The answer clock on the fake clock: ticks, pulse, voice, expiry and its cancellation.
#include "tests/game/BoardRecorders.h"

#include "game/CastMemberCountdownTimer.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

using gameworld::GameWorld;
using boardtest::RecordingLogic;
using boardtest::Recorder;
using boardtest::CueRecorder;
using boardtest::FrameOf;

namespace {

// A timer of the board, started the way the logic starts it: on the arrival's cue point 1.
struct Clock {
    // The recorder's handler captures this Clock and looks up the timer only when a cue arrives,
    // so it can be set before the timer exists. It reacts to this timer's own code 13 with value 1
    // and ignores other cues. Because of the captured pointer, a Clock must stay where it was
    // built.
    explicit Clock(GameWorld& b, const std::wstring& path = L"cfg/animations/countdowntimer.cfg") {
        cues.onPoint = [this](CastMember* m, int code, int value) {
            if (m == timer.get() && code == 13 && value == 1)
                timer->StartCountdown();
        };
        timer = std::make_unique<CastMemberCountdownTimer>(b.app._script, path, &cues, nullptr);
    }
    // The digits go first, while the timer that holds them still exists. release() then gives up
    // the unique_ptr's ownership, so Cast::SafeDelete is the one deletion.
    ~Clock() {
        timer->DeleteDigits();
        Cast::SafeDelete(timer.release());
    }
    // Reads the number from the frames the two digits show, not from GetSecondsLeft, so a digit
    // that was not redrawn is noticed: tens 1 and ones 4 give 14.
    int Shown() const {
        return FrameOf(timer->GetTensDigit()).first * 10 + FrameOf(timer->GetOnesDigit()).first;
    }
    // Declared before the timer, so the recorder already exists when the timer is given its
    // address and is destroyed after it.
    CueRecorder cues;
    std::unique_ptr<CastMemberCountdownTimer> timer;
};

// One tick sound, with the clock reading and the number on display at the end of the frame that
// played it.
struct Tick {
    std::wstring sound;
    unsigned at;
    int shown;
};

// Runs frames until the timer's expiry reached the logic (or the limit), keeping each tick.
std::vector<Tick> RunTicks(GameWorld& b, Clock& c, int maxFrames, float* maxScaleEarly = nullptr,
                           float* maxScaleLate = nullptr) {
    std::vector<Tick> ticks;
    // Sounds played before the call are skipped; from here on, seen moves forward with the list,
    // so a sound is looked at once even when a frame plays several.
    size_t seen = Audio::PlayedSounds().size();
    // The first cue in the logic's recorder ends the run, and a cue left there from earlier would
    // end it before the first frame. Callers therefore check the cue count afterwards to tell an
    // expiry from a run that hit the frame limit.
    for (int i = 0; i < maxFrames && Recorder(b).cues.empty(); ++i) {
        b.Step();
        const auto& played = Audio::PlayedSounds();
        for (; seen < played.size(); ++seen)
            if (played[seen].id == L"AU_COUNTDOWN_TICKS" || played[seen].id == L"AU_COUNTDOWN_FINAL_TICKS")
                ticks.push_back({played[seen].id, b.harness.Now(), c.Shown()});
        // The largest scale goes to the early track until a tick has shown 5 or less, then to the
        // late one. Either pointer may be null, and that part is then not measured.
        float* track = !ticks.empty() && ticks.back().shown <= 5 ? maxScaleLate : maxScaleEarly;
        if (track)
            *track = std::max(*track, c.timer->GetScale());
    }
    return ticks;
}

} // namespace

TEST(CountdownTimer, TicksOncePerSecondWithPulseVoiceAndOneExpiry) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    b.UseLogic<RecordingLogic>(false);
    Clock c(b);
    ASSERT_EQ(c.timer->GetCountdownState(), 10);

    c.timer->Start(15);
    c.timer->StartAnimation(0);
    b.Step();
    EXPECT_EQ(c.Shown(), 15) << "state 0 shows the whole time";
    // State 10 is what GetCountdownState gave above. It is reached through the Clock's cue
    // handler, which calls StartCountdown, so the test never starts the countdown itself.
    ASSERT_TRUE(b.harness.RunUntil([&] { return c.timer->GetState() == 10; }, 100))
        << "the arrival's cue starts it";
    const unsigned started = b.harness.Now();
    // The counts and the channel search below read the whole sound list, so it has to begin empty
    // here.
    Audio::ClearPlayedSounds();

    float early = 0, late = 0;
    std::vector<Tick> ticks = RunTicks(b, c, 1000, &early, &late);
    // Fifteen ticks show 14 down to 0: nine ordinary ones for 14 to 6, then six final ones for 5
    // to 0.
    ASSERT_EQ(ticks.size(), 15u);
    EXPECT_EQ(ticks.front().shown, 14) << "a little over a second after the start";
    EXPECT_GE(ticks.front().at - started, 1000u);
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ticks[i].shown, 14 - static_cast<int>(i));
        EXPECT_EQ(ticks[i].sound, ticks[i].shown <= 5 ? L"AU_COUNTDOWN_FINAL_TICKS" : L"AU_COUNTDOWN_TICKS");
        // Each tick within a frame of its whole second from the start: late frames do not add up.
        const int due = 1000 * static_cast<int>(i + 1);
        // The distance is taken from the start and not from the previous tick. Tick 0 is due at
        // 1000 ms and tick 14 at 15000 ms, both within 28 ms, so a delay that grew from tick to
        // tick would fail here.
        EXPECT_NEAR(static_cast<int>(ticks[i].at - started), due, 28);
    }
    EXPECT_FLOAT_EQ(early, 1.0f) << "no pulse above five seconds";
    EXPECT_NEAR(late, 1.15f, 0.03f) << "the last five seconds pulse";

    // The voice at six seconds, once, its channel kept for the round to stop.
    EXPECT_EQ(b.Played(L"VO_CLOCK_RUN_OUT"), 1);
    int voiceChannel = -2;
    for (const SoundEvent& e : Audio::PlayedSounds())
        if (e.id == L"VO_CLOCK_RUN_OUT")
            voiceChannel = e.channel;
    EXPECT_EQ(b.logic->_clockVoiceChannel, voiceChannel);

    // The expiry reached the logic through the main script, 100 ms after the last tick.
    ASSERT_EQ(Recorder(b).cues.size(), 1u);
    EXPECT_EQ(Recorder(b).cues[0].member, c.timer.get());
    EXPECT_EQ(Recorder(b).cues[0].code, 0);
    EXPECT_EQ(Recorder(b).cues[0].value, 0);
    EXPECT_GE(Recorder(b).cues[0].at - ticks.back().at, 100u);
    EXPECT_EQ(c.timer->GetSecondsLeft(), 0);
    EXPECT_EQ(c.Shown(), 0);
    b.Step(200);
    // RunTicks stops at the first cue, so a repeated notice could only turn up during these extra
    // steps.
    EXPECT_EQ(Recorder(b).cues.size(), 1u) << "one notice per countdown";
    EXPECT_NEAR(c.timer->GetScale(), 1.0f, 0.01f);
}

TEST(CountdownTimer, LeavingBeforeTheEndCancelsThePendingTick) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    b.UseLogic<RecordingLogic>(false);
    Clock c(b);
    c.timer->Start(4);
    c.timer->StartAnimation(0);
    ASSERT_TRUE(b.harness.RunUntil([&] { return c.timer->GetState() == 10; }, 100));
    Audio::ClearPlayedSounds();
    // From 4 seconds the ticks show 3, then 2, and both use the final sound. Stopping after the
    // second leaves the later ticks and the expiry still to come when the timer is told to leave.
    ASSERT_TRUE(b.harness.RunUntil([&] { return b.Played(L"AU_COUNTDOWN_FINAL_TICKS") == 2; }, 200));

    c.timer->ChangeState(CastMemberCountdownTimer::LEAVE_STATE);
    b.Step(400);
    EXPECT_EQ(b.Played(L"AU_COUNTDOWN_FINAL_TICKS"), 2) << "no tick after leaving";
    EXPECT_TRUE(Recorder(b).cues.empty()) << "no late expiry";
    EXPECT_GE(c.timer->GetY(), 600) << "it left the board";
    EXPECT_GE(c.timer->GetTensDigit()->GetY(), 600) << "its digits went with it";
}

// A pulse of a second or more still ticks once a second.
TEST(CountdownTimer, LongPulseDoesNotSpeedUpTheTicks) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    b.UseLogic<RecordingLogic>(false);
    // The changed copy goes into the directory named by ZARNIVAL_HOME, which the test environment
    // has to set.
    const std::string path = std::string(std::getenv("ZARNIVAL_HOME")) + "/longpulse.cfg";
    {
        // The inner scope closes both streams, so the copy is fully written before the timer opens
        // it.
        std::ifstream in("cfg/animations/countdowntimer.cfg");
        std::ofstream out(path);
        std::string line;
        // rfind with position 0 can match only at the start of the line, so this replaces lines
        // that begin with PULSE_TIME_UP and copies the others unchanged.
        while (std::getline(in, line))
            out << (line.rfind("PULSE_TIME_UP", 0) == 0 ? "PULSE_TIME_UP = 1500" : line) << "\n";
    }
    Clock c(b, Debug::S2WS(path));
    c.timer->Start(5);
    c.timer->StartAnimation(0);
    ASSERT_TRUE(b.harness.RunUntil([&] { return c.timer->GetState() == 10; }, 100));
    Audio::ClearPlayedSounds();
    std::vector<Tick> ticks = RunTicks(b, c, 1000);
    // Three ticks give the loop at least two gaps to compare.
    ASSERT_GE(ticks.size(), 3u);
    for (size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_GE(ticks[i].at - ticks[i - 1].at, 1000u);
        EXPECT_LT(ticks[i].shown, ticks[i - 1].shown);
    }
    EXPECT_EQ(Recorder(b).cues.size(), 1u);
}

TEST(CountdownTimer, SecondsLeftAcrossTheTickCountWrap) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    Clock c(b);
    struct Case {
        uint32_t start;
        int seconds;
        uint32_t later;
        int left;
    };
    // The expected values fit whole seconds of the remaining time plus one, and 0 once the time is
    // exceeded. For 15 seconds, 1001 ms later leaves 13999 ms, so 13 + 1 = 14; at 15000 ms it is 0
    // + 1 = 1, and at 15001 ms it is 0. The last row starts 4096 ms before the 32-bit count wraps,
    // so 9500 ms later the clock reads 5404.
    const Case cases[] = {
        {5000, 15, 0, 16},          {5000, 15, 1, 15},          {5000, 15, 999, 15},
        {5000, 15, 1000, 15},       {5000, 15, 1001, 14},       {5000, 15, 14001, 1},
        {5000, 15, 15000, 1},       {5000, 15, 15001, 0},       {5000, 15, 90000, 0},
        {0xFFFFF000u, 10, 100, 10}, {0xFFFFF000u, 10, 9500, 1}, {0xFFFFF000u, 10, 10001, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.later);
        // The clock is set directly and no frame runs between, so the result depends on the two
        // readings alone.
        b.harness.Clock().Set(k.start);
        c.timer->Start(k.seconds);
        b.harness.Clock().Set(k.start + k.later);
        EXPECT_EQ(c.timer->GetSecondsLeft(), k.left);
    }
    b.harness.Clock().Set(100000);
}

TEST(CountdownTimer, DigitsFollowMovesAndScale) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    Clock c(b);
    CastMember* tens = c.timer->GetTensDigit();
    CastMember* ones = c.timer->GetOnesDigit();
    ASSERT_NE(tens, nullptr);
    ASSERT_NE(ones, nullptr);
    c.timer->Move(100, 200, true);
    // At scale 1 the digits stand 5 left and 24 right of the timer, both 4 below it. Scale 2
    // doubles the sideways offsets: 100 - 10 = 90 and 100 + 48 = 148.
    EXPECT_EQ(std::make_pair(tens->GetX(), tens->GetY()), std::make_pair(95, 204));
    EXPECT_EQ(std::make_pair(ones->GetX(), ones->GetY()), std::make_pair(124, 204));
    c.timer->SetScale(2.0f, 0);
    EXPECT_FLOAT_EQ(tens->GetScale(), 2.0f);
    EXPECT_EQ(tens->GetX(), 90);
    EXPECT_EQ(ones->GetX(), 148);
    c.timer->SetAlpha(40);
    EXPECT_EQ(tens->GetAlpha(), 255) << "a fade leaves the digits";

    // The room's own board has a clock of its own.
    const int digits = b.CountMembers(L"CastMemberCountdownTimer::_onesDigit");
    c.timer->DeleteDigits();
    EXPECT_EQ(c.timer->GetTensDigit(), nullptr);
    EXPECT_EQ(b.CountMembers(L"CastMemberCountdownTimer::_onesDigit"), digits - 1);
    // A repeated call has to do nothing, because the Clock's destructor calls DeleteDigits once
    // more.
    c.timer->DeleteDigits();
    c.timer->Move(10, 10, true); // nothing to follow any more
}
