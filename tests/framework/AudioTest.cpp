/*
 * Runs the sound layer on a virtual mixer and a fake clock, so that a sound ends exactly when a
 * test moves time to its end. Playing a sound can register a listener with a state and a delay;
 * when the sound ends, a notice is queued and reaches the listener at the next DeliverEndNotices,
 * which the tests call as a frame loop would. A sound that cannot be played returns -1 and still
 * sends its notice that way. The sound table, the channels and the opened backend are shared by
 * the whole process, so the tests set them up before use and put the table back afterwards.
 */
#include "framework/audio/Audio.h"
#include "framework/audio/AudioBackend.h"
#include "framework/audio/Channel.h"
#include "framework/audio/Music.h"
#include "framework/audio/Sound.h"
#include "framework/cast/Listeners.h"
#include "framework/core/Clock.h"
#include "framework/testing/FakeClockScope.h"
#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns both kinds of notice into one line of text, so a test can compare kind, numbers and order
// at once. The line is stored before onNotice runs, so the hook sees it too.
struct Recorder : CueListener {
    std::vector<std::wstring> heard;
    std::function<void()> onNotice;
    void Cue(CastMember *member, int code, const std::wstring &text) override {
        heard.push_back(L"cue " + std::to_wstring(code) + L" " + text + (member ? L" member" : L""));
        if (onNotice)
            onNotice();
    }
    void ChangeStateSound(int state, int delay) override {
        heard.push_back(L"state " + std::to_wstring(state) + L" " + std::to_wstring(delay));
        if (onNotice)
            onNotice();
    }
};

// The virtual mixer on the fake clock, with a small table of its own.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before Open, and Close comes first, so a backend left over from another test is not
        // simply kept.
        setenv("FW_AUDIO", "virtual", 1);
        Audio::Close();
        ASSERT_TRUE(Audio::Open());
        ASSERT_EQ(Audio::BackendName(), "virtual");
        // Empties the table so that the ids below, with their fixed lengths in ms, are the ones
        // the tests run against.
        Sound::ClearTable();
        Sound::Define(L"VO_SHORT", {L"sounds/vo/short.wav"}, 500);
        Sound::Define(L"VO_LONG", {L"sounds/vo/long.wav"}, 3000);
        Sound::Define(L"AU_RIGHT", {L"sounds/au/right.wav"}, 200);
        Sound::Define(L"VO_SET", {L"sounds/vo/a.wav", L"sounds/vo/b.wav", L"sounds/vo/c.wav"}, 100);
        Channel::Allocate(4);
        Audio::ClearPlayedSounds();
    }
    // Stops the sounds and flushes queued notices before the table is loaded again, so nothing
    // from this test reaches the next one.
    void TearDown() override {
        Channel::StopAll();
        Audio::DeliverEndNotices();
        Sound::LoadTable();
    }
    // One frame's delivery after the clock moved on.
    void Frame(unsigned ms) {
        clock.Advance(ms);
        Audio::DeliverEndNotices();
    }
    // A fixture member is built before SetUp and destroyed after TearDown, so the audio is opened
    // and wound down under the fake time.
    fw::test::FakeClockScope clock;
};

TEST_F(AudioTest, EndNotices) {
    struct Case {
        const char *name;
        std::wstring id;
        int state, delay;
        // Runs between the start of the sound and its end; it takes the owning pointer by
        // reference so that a case can destroy the listener.
        std::function<void(int channel, std::unique_ptr<Recorder> &listener)> meanwhile;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {"state -1 gives cue 11 with the id", L"VO_SHORT", -1, 1, nullptr, {L"cue 11 VO_SHORT"}},
        {"another state gives ChangeStateSound", L"VO_SHORT", 52, 250, nullptr, {L"state 52 250"}},
        {"ids ignore case, the notice names the id as asked",
         L"vo_Short",
         -1,
         1,
         nullptr,
         {L"cue 11 vo_Short"}},
        {"stopped: nothing", L"VO_SHORT", 7, 0, [](int ch, auto &) { Channel::StopChannel(ch); }, {}},
        {"faded: nothing",
         L"VO_SHORT",
         7,
         0,
         [](int ch, auto &) { Channel::GetChannel(ch)->FadeOut(100); },
         {}},
        {"fade all: nothing", L"VO_SHORT", 7, 0, [](int, auto &) { Channel::FadeAll(100); }, {}},
        {"stop all: nothing", L"VO_SHORT", 7, 0, [](int, auto &) { Channel::StopAll(); }, {}},
        {"detached: nothing",
         L"VO_SHORT",
         7,
         0,
         [](int, auto &l) { Channel::DetachCueListener(l.get()); },
         {}},
        {"detach all: nothing",
         L"VO_SHORT",
         7,
         0,
         [](int, auto &) { Channel::DetachCueListener(nullptr); },
         {}},
        {"destroyed: nothing", L"VO_SHORT", 7, 0, [](int, auto &l) { l.reset(); }, {}},
        {"unknown id: notice on the next frame",
         L"VO_NOT_IN_TABLE",
         -1,
         1,
         nullptr,
         {L"cue 11 VO_NOT_IN_TABLE"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto listener = std::make_unique<Recorder>();
        Recorder *raw = listener.get();
        std::vector<std::wstring> heard;
        // Copies the notices out as they arrive, since the case that destroys the listener takes
        // its own list with it.
        raw->onNotice = [&] { heard = raw->heard; };
        int channel = Sound::Play(c.id, raw, c.state, c.delay);
        if (c.meanwhile)
            c.meanwhile(channel, listener);
        // Delivers without moving time: an unplayable sound reports now, a playing one must stay
        // silent.
        Frame(0);
        if (c.id == L"VO_NOT_IN_TABLE") {
            EXPECT_EQ(channel, -1);
            EXPECT_EQ(heard, c.expected) << "an unplayable sound tells at the next delivery";
            continue;
        }
        EXPECT_TRUE(heard.empty()) << "nothing before the end";
        // VO_SHORT lasts 500 ms, so nothing may arrive at 499 and the notice is due one
        // millisecond later.
        Frame(499);
        EXPECT_TRUE(heard.empty()) << "nothing before the end";
        Frame(1);
        // Another second, to show that the notice does not repeat.
        Frame(1000);
        EXPECT_EQ(heard, c.expected);
        if (listener) {
            EXPECT_EQ(listener->heard, c.expected) << "one notice only";
        }
    }
}

TEST_F(AudioTest, NoticesComeInEndOrderAndOnlyFromTheFrameLoop) {
    Recorder r;
    // Started in the order 3000, 200 and 500 ms, so the notices must come as states 2, 3 and 1.
    Sound::Play(L"VO_LONG", &r, 1, 0);
    Sound::Play(L"AU_RIGHT", &r, 2, 0);
    Sound::Play(L"VO_SHORT", &r, 3, 0);
    // The clock moves without a delivery: the three sounds have ended, but their notices stay
    // queued.
    clock.Advance(5000);
    EXPECT_TRUE(r.heard.empty()) << "delivery waits for the frame loop";
    EXPECT_EQ(Audio::PendingNotices(), 3);
    Audio::DeliverEndNotices();
    EXPECT_EQ(r.heard, (std::vector<std::wstring>{L"state 2 0", L"state 3 0", L"state 1 0"}));

    // A notice caused by a delivery waits for the next frame.
    r.heard.clear();
    r.onNotice = [&] {
        r.onNotice = nullptr;
        // An unplayable id queues its notice right away, here in the middle of a delivery; that
        // delivery must not pick it up, or a listener that keeps starting sounds could hold it
        // forever.
        Sound::Play(L"VO_MISSING", &r, 9, 0);
    };
    Sound::Play(L"AU_RIGHT", &r, 4, 0);
    Frame(200);
    EXPECT_EQ(r.heard, (std::vector<std::wstring>{L"state 4 0"}));
    Frame(28);
    EXPECT_EQ(r.heard, (std::vector<std::wstring>{L"state 4 0", L"state 9 0"}));
}

TEST_F(AudioTest, LoopsAndEndSound) {
    Recorder r;
    // The second argument counts repeats after the first pass: 1 makes two passes, or 1000 ms, and
    // -1 goes on until ended.
    int twice = Sound::Play(L"VO_SHORT", 1, &r, 5, 0);
    int ever = Sound::Play(L"VO_SHORT", -1, &r, 6, 0);
    Frame(999);
    EXPECT_TRUE(r.heard.empty());
    Frame(1);
    EXPECT_EQ(r.heard, (std::vector<std::wstring>{L"state 5 0"}));
    EXPECT_FALSE(Channel::GetChannel(twice)->IsPlaying());
    // A minute is 120 passes of the 500 ms sound, and it is still playing.
    Frame(60000);
    EXPECT_TRUE(Channel::GetChannel(ever)->IsPlaying());
    // Unlike stopping or fading a channel, which silences the notice, EndSound counts as a normal
    // end and the listener hears of it.
    Audio::EndSound(ever);
    EXPECT_EQ(r.heard.size(), 1u) << "the end is told by the next delivery";
    Frame(0);
    EXPECT_EQ(r.heard, (std::vector<std::wstring>{L"state 5 0", L"state 6 0"}));
}

TEST_F(AudioTest, RecordingLengthFromTheFile) {
    // 44.1 kHz, 16-bit mono, 250 ms of silence.
    char path[] = "/tmp/zarnival-wav-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE *f = fdopen(fd, "wb");
    // 44100 samples of 2 bytes make 88200 bytes a second, and a quarter of that is 22050 bytes, or
    // 250 ms.
    const uint32_t rate = 44100, bytes = rate * 2 / 4;
    // Writes the number in the host's byte order, which is the file's order on a little-endian
    // machine.
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    // This size leaves out the first 8 bytes of the file, so of the 44 header bytes 36 are counted
    // along with the data.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // The format block: its 16 bytes hold PCM, one channel, the sample rate, bytes a second, bytes
    // a sample frame and bits a sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::vector<char> silence(bytes, 0);
    std::fwrite(silence.data(), 1, bytes, f);
    std::fclose(f);

    // Defined without a duration, so the length has to come from the recording: silent at 249 ms,
    // ended at 250.
    Sound::Define(L"AU_FILE", {Debug::S2WS(path)});
    Recorder r;
    EXPECT_TRUE(Sound::Init(L"AU_FILE"));
    EXPECT_GE(Sound::Play(L"AU_FILE", &r, 3, 0), 0);
    Frame(249);
    EXPECT_TRUE(r.heard.empty());
    Frame(1);
    EXPECT_EQ(r.heard.size(), 1u);

    // No duration and no recording: unplayable, and it says so.
    Sound::Define(L"AU_NOFILE", {L"sounds/none-such.wav"});
    fw::test::LogCapture log;
    EXPECT_EQ(Sound::Play(L"AU_NOFILE", &r, 4, 0), -1);
    EXPECT_TRUE(log.Contains(L"AU_NOFILE"));
    std::remove(path);
}

TEST_F(AudioTest, ChannelRules) {
    // A negative channel stops nothing (the mixer's -1 would stop them all).
    int a = Sound::Play(L"VO_LONG");
    int b = Sound::Play(L"VO_LONG");
    Channel::StopChannel(-1);
    Channel::FadeOutChannel(-1, 100);
    Channel::GetChannel(-2)->FadeOut(100);
    Channel::GetChannel(-1)->Stop();
    EXPECT_TRUE(Channel::GetChannel(a)->IsPlaying());
    EXPECT_TRUE(Channel::GetChannel(b)->IsPlaying());
    // Negative and unknown numbers give a channel that is not playing.
    for (int n : {-1, -2, 4, 99}) {
        // The fixture allocates channels 0 to 3, so 4 is the first number past the end. Callers
        // get an object even then and need no null check.
        ASSERT_NE(Channel::GetChannel(n), nullptr);
        EXPECT_FALSE(Channel::GetChannel(n)->IsPlaying()) << n;
    }
    Channel::StopAll();
    EXPECT_FALSE(Channel::GetChannel(a)->IsPlaying());

    // Least recently used first: a stale number does not land on the next sound.
    Channel::Allocate(3);
    // Takes channel 0 of the three and lets it finish, so channels 1 and 2 are now the ones unused
    // for longest.
    int first = Sound::Play(L"AU_RIGHT");
    Frame(200);
    EXPECT_FALSE(Channel::GetChannel(first)->IsPlaying());
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        order.push_back(Sound::Play(L"AU_RIGHT"));
        Frame(200);
    }
    // A freed channel goes to the back of the queue: 1 and 2 come before 0 is used again.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    int saved = Sound::Play(L"AU_RIGHT"); // channel 1
    Frame(200);
    int next = Sound::Play(L"VO_LONG");
    EXPECT_NE(next, saved);
    // The saved number belongs to a sound that is over; stopping it must not hit the newer sound,
    // which was given another channel.
    Channel::StopChannel(saved);
    EXPECT_TRUE(Channel::GetChannel(next)->IsPlaying());

    // Every channel busy: unplayable, with a notice on the next frame.
    Sound::Play(L"VO_LONG");
    // Together with the one still playing, these fill the three channels.
    Sound::Play(L"VO_LONG");
    Recorder r;
    EXPECT_EQ(Sound::Play(L"AU_RIGHT", &r, 8, 0), -1);
    EXPECT_TRUE(r.heard.empty());
    Frame(0);
    EXPECT_EQ(r.heard, (std::vector<std::wstring>{L"state 8 0"}));
}

TEST_F(AudioTest, VariantsAndRecord) {
    Recorder r;
    clock.Advance(10);
    // Time stands still from here on, so this is the start expected in the record.
    const unsigned now = fw::Ticks();
    // The last argument restarts the order: the first call gives a, the next three b, c and a
    // again after wrapping round, and the fifth restarts at a.
    Sound::PlayInOrder(L"VO_SET", 0, nullptr, -1, 1, true);
    Sound::PlayInOrder(L"VO_SET", 0, nullptr, -1, 1, false);
    Sound::PlayInOrder(L"VO_SET", 0, nullptr, -1, 1, false);
    Sound::PlayInOrder(L"VO_SET", 0, nullptr, -1, 1, false);
    Sound::PlayInOrder(L"VO_SET", 0, nullptr, -1, 1, true);
    // The fixture has four channels and the clock stands still, so without this the next sound
    // would find no free channel and its record could not show one.
    Channel::StopAll();
    Sound::Play(L"vo_set", 2, &r, 114, 30);
    // A fixed seed gives the same random picks on each run.
    fw::SeedRand(7);
    for (int i = 0; i < 20; ++i)
        Sound::PlayOneOf(L"VO_SET", nullptr, -1, 1, true);
    Channel::StopAll();

    const auto &played = Audio::PlayedSounds();
    // 5 in order, 1 plain and 20 random. Most of the random ones find the channels busy, so a
    // sound is recorded even when it cannot be played.
    ASSERT_EQ(played.size(), 26u);
    std::vector<std::wstring> files;
    for (int i = 0; i < 5; ++i)
        files.push_back(played[static_cast<size_t>(i)].file);
    EXPECT_EQ(files, (std::vector<std::wstring>{L"sounds/vo/a.wav", L"sounds/vo/b.wav", L"sounds/vo/c.wav",
                                                L"sounds/vo/a.wav", L"sounds/vo/a.wav"}));
    const SoundEvent &e = played[5];
    // The record keeps the id as it was asked for, although the lookup ignores case.
    EXPECT_EQ(e.id, L"vo_set");
    EXPECT_EQ(e.file, L"sounds/vo/a.wav");
    EXPECT_EQ(e.loops, 2);
    EXPECT_EQ(e.state, 114);
    EXPECT_EQ(e.delay, 30);
    EXPECT_EQ(e.listener, &r);
    EXPECT_EQ(e.start, now);
    EXPECT_GE(e.channel, 0);
    // The random picks begin at index 6, so 7 is the first that has another pick before it.
    for (size_t i = 7; i < played.size(); ++i)
        EXPECT_NE(played[i].file, played[i - 1].file) << "no repeat when asked";
    EXPECT_TRUE(Music::IsMusicOn());
}

TEST(AudioOffTest, EverySoundIsUnplayableButStillTells) {
    fw::test::FakeClockScope clock;
    // With the audio off, Open reports failure, but listeners waiting for the end of a sound must
    // still be told or whatever they drive would stall.
    setenv("FW_AUDIO", "off", 1);
    Audio::Close();
    EXPECT_FALSE(Audio::Open());
    EXPECT_FALSE(Music::IsMusicOn());
    Sound::Define(L"VO_X", {L"x.wav"}, 100);
    Recorder r;
    EXPECT_EQ(Sound::Play(L"VO_X", &r, 114, 0), -1);
    Audio::DeliverEndNotices();
    EXPECT_EQ(r.heard, (std::vector<std::wstring>{L"state 114 0"}));
    EXPECT_FALSE(Channel::GetChannel(0)->IsPlaying());
    Audio::Close();
    // The variable outlives the test, so it is set back along with the table.
    setenv("FW_AUDIO", "virtual", 1);
    Sound::LoadTable();
}

} // namespace

namespace {

// The shipped sound table and the generated recordings agree.
TEST(ShippedSoundsTest, EveryRecordingOfTheTableHasALength) {
    // Reads the table from the run directory, not the small one of the other tests; one id is
    // asked for in two spellings to cover case.
    ASSERT_TRUE(Sound::LoadTable(Debug::S2WS(ZARN_RUN_DIR "/cfg/sounds.cfg")));
    for (const wchar_t *id : {L"AU_RIGHT", L"au_right", L"VO_SURVEY_SAYS", L"VO_REVEAL_7_ANSWER",
                              L"VO_SURVEY_TIME7", L"VO_PLAYERQUITS", L"AU_THINK25", L"VO_AWARD3_2"}) {
        std::vector<std::wstring> files = Sound::Files(id);
        ASSERT_FALSE(files.empty()) << Debug::WS2S(id);
        for (const std::wstring &f : files)
            EXPECT_GT(fw::audio::RecordingLength(Debug::S2WS(ZARN_RUN_DIR "/") + f), 0u) << Debug::WS2S(f);
    }
    // The Rushpot's x5 voice-over must outlast the 1000 ms step that follows it.
    EXPECT_GT(fw::audio::RecordingLength(Debug::S2WS(ZARN_RUN_DIR "/") +
                                         Sound::Files(L"VO_RUSH_POT_5X_POINTS").front()),
              1000u);
    EXPECT_FALSE(Sound::MusicFile(L"menu").empty());
    // Loads the default table again, so the one named by path does not stay behind.
    Sound::LoadTable();
}

} // namespace
