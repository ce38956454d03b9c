// The game-message dispatcher: every code against the handler it reaches and the arguments it
// gets, short and malformed messages, the order check, the refresh of the current screen,
// nothing while no game logic exists, and the lock and boot lines.

#include "tests/game/LogicDoubles.h"

#include "screens/ZVScreen.h"
#include "shell/GameMessageDispatcher.h"
#include "shell/LobbyListener.h"

#include <gtest/gtest.h>

using gameworld::GameWorld;
using logictest::Doubles;
using logictest::Room;
using logictest::TestLogic;

namespace {

// Puts a bar before each field, so empty fields stay visible: "m" and an empty field give "|m|",
// while an empty list gives an empty string.
std::string Join(const std::vector<std::wstring>& fields) {
    std::string out;
    for (const std::wstring& f : fields)
        out += "|" + Debug::WS2S(f);
    return out;
}

// Every handler records its name and arguments instead of acting.
class RecordingLogic : public TestLogic {
public:
    using TestLogic::TestLogic;
    // Handlers that take a list record it whole, with the message code as its first field. The two
    // question handlers and SetTestQuestion receive the message undivided, so their records still
    // contain the "~" separators.
    void ReceiveMode(const std::vector<std::wstring>& f) override { Add("ReceiveMode" + Join(f)); }
    void ReceiveQuestion(const std::wstring& m) override { Add("ReceiveQuestion|" + Debug::WS2S(m)); }
    void ReceiveSurveyQuestion(const std::wstring& m) override {
        Add("ReceiveSurveyQuestion|" + Debug::WS2S(m));
    }
    // This handler gets three separate fields without the code, so its record reads
    // "ReceiveRightAnswer|Bob|17|a3".
    void ReceiveRightAnswer(const std::wstring& p, const std::wstring& q, const std::wstring& a) override {
        Add("ReceiveRightAnswer" + Join({p, q, a}));
    }
    void SetPlayerFinished(const std::vector<std::wstring>& f) override {
        Add("SetPlayerFinished" + Join(f));
    }
    void ReceiveAllPlayersFinished(const std::vector<std::wstring>& f) override {
        Add("ReceiveAllPlayersFinished" + Join(f));
    }
    void ReceiveRoundOver(const std::vector<std::wstring>& f) override { Add("ReceiveRoundOver" + Join(f)); }
    void ReceiveGameOver(const std::vector<std::wstring>& f) override { Add("ReceiveGameOver" + Join(f)); }
    void ReceiveRoundProgress(const std::vector<std::wstring>& f) override {
        Add("ReceiveRoundProgress" + Join(f));
    }
    void ReceiveRushpotScores(const std::vector<std::wstring>& f) override {
        Add("ReceiveRushpotScores" + Join(f));
    }
    void ReceiveRatings(const std::vector<std::wstring>& f) override { Add("ReceiveRatings" + Join(f)); }
    void ReceiveInGame(const std::vector<std::wstring>& f) override { Add("ReceiveInGame" + Join(f)); }
    void ReceiveAward(const std::vector<std::wstring>& f) override { Add("ReceiveAward" + Join(f)); }
    void SetTestQuestion(const std::wstring& t) override { Add("SetTestQuestion|" + Debug::WS2S(t)); }

    // Calls in order of arrival. Nothing empties the list between messages, so a test that checks
    // several clears it itself.
    std::vector<std::string> calls;

private:
    void Add(const std::string& call) { calls.push_back(call); }
};

// The result sounds of the lock and boot outcomes (their dialogs have sounds of their own).
std::vector<std::wstring> Results(const GameWorld& w) {
    // Keeps the order and the repeats of the two result sounds, so a test can compare the exact
    // sequence of outcomes.
    std::vector<std::wstring> out;
    for (const std::wstring& id : w.SoundIds())
        if (id == L"AU_RIGHT" || id == L"AU_WRONG")
            out.push_back(id);
    return out;
}

// Stands on display and counts its refreshes.
class CountingScreen : public ZVScreen {
public:
    int GetScreenType() override { return 99; }
    void RefreshLists() override { ++refreshes; }
    int refreshes = 0;
};

// Sends messages through the world's real lobby listener, with a recording logic and a counting
// screen put in place of the real ones. Script logic, current screen and last message code are
// state shared with the dispatcher, so SetUp gives each test the same start.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.booted);
        // The world's own logic is deleted before its replacement is made. The new one is then
        // entered both in the world and in the main script, and the two pointers must agree,
        // because the dispatcher works from the script's.
        world.DeleteLogic();
        logic = new RecordingLogic(world.app._script->GetGameTime());
        world.logic = logic;
        world.app._script->_logic = logic;
        // exchange puts the counting screen on display and returns the former one in a single
        // step, for TearDown to put back.
        saved = CurrentScreen.exchange(&screen);
        // "none" stands for no message yet; the order check would otherwise continue from the code
        // an earlier test left in this global.
        LastGameMessageCode = L"none";
    }
    // Runs before the fixture's members are destroyed. The screen is a member declared after the
    // world and so goes first, and the global must no longer point to it by then.
    void TearDown() override { CurrentScreen = saved; }

    void Receive(const std::string& message) { world.app._listener.receivedLobbyGame(message); }

    GameWorld world{Room(false)};
    RecordingLogic* logic = nullptr;
    CountingScreen screen;
    ZVScreen* saved = nullptr;
};

} // namespace

TEST_F(DispatcherTest, EveryCodeReachesItsHandler) {
    // The "~" at the end of a message yields one more, empty field: "pf" arrives as one field,
    // "apf~" as two. An "ra" needs three fields after its code, so "ra~Bob~17" is dropped and a
    // fourth field is cut off. Codes without a handler in the logic, known or not, still refresh
    // the screen.
    const struct {
        const char* message;
        const char* call; // "" when no handler is reached
    } cases[] = {
        {"m~2~0~25~10~0~0~0~5~0~0~0", "ReceiveMode|m|2|0|25|10|0|0|0|5|0|0|0"},
        {"m~", "ReceiveMode|m|"}, // the handler checks its own fields
        {"q~17~WHAT IS RED~3", "ReceiveQuestion|q~17~WHAT IS RED~3"},
        {"sq~5~NAME A FRUIT~bob~1", "ReceiveSurveyQuestion|sq~5~NAME A FRUIT~bob~1"},
        {"wa~anything~at~all", ""},
        {"ra~Bob~17~a3", "ReceiveRightAnswer|Bob|17|a3"},
        {"ra~Bob~17~a3~extra", "ReceiveRightAnswer|Bob|17|a3"},
        {"ra~Bob~17", ""}, // too short: logged and skipped
        {"ra", ""},
        {"pf~bob", "SetPlayerFinished|pf|bob"},
        {"pf", "SetPlayerFinished|pf"},
        {"apf~", "ReceiveAllPlayersFinished|apf|"},
        {"ro~1~2~340~280", "ReceiveRoundOver|ro|1|2|340|280"},
        {"go~0~", "ReceiveGameOver|go|0|"},
        {"go~2~bob~10~ann~20", "ReceiveGameOver|go|2|bob|10|ann|20"},
        {"rp~1~bob~1~2~a1~a2", "ReceiveRoundProgress|rp|1|bob|1|2|a1|a2"},
        {"rps~1~bob~F120", "ReceiveRushpotScores|rps|1|bob|F120"},
        {"rtg~1~bob~1650", "ReceiveRatings|rtg|1|bob|1650"},
        {"ing~bob", "ReceiveInGame|ing|bob"},
        {"st~1", ""},
        {"stf~", ""},
        {"sts", ""},
        {"lrf~bob", ""},
        {"tq~x~y", "SetTestQuestion|tq~x~y"},
        {"awd~3~500~1", "ReceiveAward|awd|3|500|1"},
        {"zz~1~2", ""},
        {"M~2", ""}, // codes compare exactly
        {"~", ""},
        {"\xe9t\xe9~1", ""},
    };
    for (const auto& c : cases) {
        logic->calls.clear();
        screen.refreshes = 0;
        Receive(c.message);
        if (*c.call) {
            // Comparing the whole list also proves that no second handler was called for the same
            // message.
            EXPECT_EQ(logic->calls, std::vector<std::string>{c.call}) << c.message;
        } else {
            EXPECT_TRUE(logic->calls.empty()) << c.message;
        }
        EXPECT_EQ(screen.refreshes, 1) << "every message refreshes the screen once: " << c.message;
    }
    // The log is searched once after the loop; this line comes from the "ra~Bob~17" case.
    EXPECT_TRUE(world.harness.LogContains(L"Game message ra has 2 fields after its code, 3 needed: skipped"));
}

TEST_F(DispatcherTest, ShortLockAndBootMessagesAreSkipped) {
    // Each of these has fewer fields than its code needs: "lr~bob" has one of two, "bpf" and "bps"
    // have none. Being skipped does not spare the screen its refresh.
    for (const char* message : {"lr", "lr~bob", "bp~bob", "bpf", "bps"}) {
        screen.refreshes = 0;
        Receive(message);
        EXPECT_EQ(screen.refreshes, 1) << message;
    }
    EXPECT_TRUE(world.harness.LogContains(L"Game message lr has 1 fields after its code, 2 needed: skipped"));
    EXPECT_TRUE(logic->calls.empty());
}

TEST_F(DispatcherTest, ConnectionClientCodes) {
    ASSERT_NE(world.app._matcher, nullptr) << "the room's own connection client";
    ZarnMatcher& matcher = *world.app._matcher;
    Audio::ClearPlayedSounds();
    // The two "lrs" messages leave the room locked and then unlocked, yet both play the
    // right-answer sound, so the sound alone does not tell the outcome.
    Receive("lrs~");
    EXPECT_TRUE(matcher.IsRoomLocked());
    Receive("lrs");
    EXPECT_FALSE(matcher.IsRoomLocked());
    EXPECT_EQ(Results(world), (std::vector<std::wstring>{L"AU_RIGHT", L"AU_RIGHT"}));

    // Starts a fresh sound list, so the next comparison sees only the boot results: wrong for
    // "bpf", right for "bps".
    Audio::ClearPlayedSounds();
    Receive("bpf~2");
    Receive("bps~bob");
    EXPECT_EQ(Results(world), (std::vector<std::wstring>{L"AU_WRONG", L"AU_RIGHT"}));

    Receive("tf~");
    // No frame runs after the message, so the change to state 116 is checked as a request, not as
    // the state already entered.
    EXPECT_EQ(world.app._script->GetNextState(), 116);
    EXPECT_TRUE(world.harness.LogContains(L"Received tf~, heading back to team lobby"));
    EXPECT_TRUE(logic->calls.empty());
}

TEST_F(DispatcherTest, NothingWithoutAGameLogic) {
    // Only the script's pointer is cleared. The recording logic stays alive, so the test can still
    // see that nothing reached it.
    world.app._script->_logic = nullptr;
    for (const char* message : {"m~0~0~0~0~0~0~0~0~0~0~0", "q~1~a~b", "lrs", "tf~"}) {
        Receive(message);
    }
    EXPECT_TRUE(logic->calls.empty());
    EXPECT_EQ(screen.refreshes, 0);
    // 116 is the state that "tf~" requests when a logic exists, as the test above shows.
    EXPECT_NE(world.app._script->GetNextState(), 116);
    // The order check runs before the test for a logic. It took "m" and then "q"; "lrs" and "tf"
    // are not codes it tracks, so "q" stays.
    EXPECT_EQ(LastGameMessageCode, L"q") << "the order check has seen them all the same";
    // Gives the script its logic back before the fixture takes the world down.
    world.app._script->_logic = logic;
}

TEST_F(DispatcherTest, AnEmptyMessageChangesNothing) {
    Receive("");
    EXPECT_TRUE(logic->calls.empty());
    // An empty message is dropped even before the order check. A lone "~" differs: its code is
    // empty, but it still causes a refresh.
    EXPECT_EQ(screen.refreshes, 0);
    EXPECT_EQ(LastGameMessageCode, L"none");
}

TEST_F(DispatcherTest, OrderCheck) {
    // From "none" an "m" is expected and a "q" is not. After "m" both "q" and "apf" pass, but "ro"
    // does not; after "ro" a new "q" passes and another "m" is reported. "rp", "pf" and "none" are
    // not tracked: in the last case "q" is still judged against "m". An unexpected code is
    // remembered like an expected one, which is why the last code always matches the last tracked
    // message.
    const struct {
        std::vector<const char*> messages;
        std::vector<std::wstring> unexpected; // the logged lines
        const wchar_t* last;
    } cases[] = {
        {{"m~", "q~", "apf~", "ro~", "q~", "apf~", "ro~"}, {}, L"ro"},
        {{"q~"}, {L"Received a q message unexpectedly after a none message"}, L"q"},
        {{"m~", "q~", "apf~", "ro~", "m~"}, {L"Received a m message unexpectedly after a ro message"}, L"m"},
        {{"m~", "apf~", "apf~"}, {L"Received a apf message unexpectedly after a apf message"}, L"apf"},
        {{"m~", "ro~"}, {L"Received a ro message unexpectedly after a m message"}, L"ro"},
        {{"m~", "rp~", "none~", "pf~x", "q~"}, {}, L"q"},
    };
    for (const auto& c : cases) {
        LastGameMessageCode = L"none";
        // The harness log keeps growing across the cases, so only lines added after this point
        // belong to the current one.
        std::size_t before = world.harness.Log().size();
        for (const char* m : c.messages)
            Receive(m);
        std::vector<std::wstring> logged;
        const auto& log = world.harness.Log();
        for (std::size_t i = before; i < log.size(); ++i)
            if (log[i].find(L"unexpectedly after") != std::wstring::npos)
                logged.push_back(log[i]);
        // Has to be an ASSERT: the loop below uses the index of a logged line for the expected
        // list too.
        ASSERT_EQ(logged.size(), c.unexpected.size()) << c.messages.size();
        for (std::size_t i = 0; i < logged.size(); ++i)
            EXPECT_NE(logged[i].find(c.unexpected[i]), std::wstring::npos) << Debug::WS2S(logged[i]);
        EXPECT_EQ(LastGameMessageCode, c.last);
    }
    // "ro" right after "apf" passes, an unexpected message is still handled.
    LastGameMessageCode = L"apf";
    // Each direct call builds on the one before. "ro" after "apf" passes and is remembered; "apf"
    // after "ro" is refused but remembered as well; "none" passes without being stored, so "apf"
    // remains.
    EXPECT_TRUE(world.app._listener.CheckMessageOrder(L"ro"));
    EXPECT_FALSE(world.app._listener.CheckMessageOrder(L"apf"));
    EXPECT_TRUE(world.app._listener.CheckMessageOrder(L"none"));
    EXPECT_EQ(LastGameMessageCode, L"apf");
    logic->calls.clear();
    LastGameMessageCode = L"none";
    // "q" straight after "none" is reported as out of order, yet the handler still gets the full
    // message.
    Receive("q~1~A~B");
    EXPECT_EQ(logic->calls, std::vector<std::string>{"ReceiveQuestion|q~1~A~B"});
}

TEST(DispatcherLines, LockRequestAndBootVote) {
    // The name is cut at the "@". Counts of 0 and 1 take the singular and larger ones the plural,
    // and even " 2x" counts as more than one. The flag turns "lock" into "unlock".
    EXPECT_EQ(LockRequestText(L"bob@home.net", L"1", false),
              L"bob wants to lock the room. Need 1 more request.");
    EXPECT_EQ(LockRequestText(L"bob", L"0", false), L"bob wants to lock the room. Need 0 more request.");
    EXPECT_EQ(LockRequestText(L"bob", L"3", false), L"bob wants to lock the room. Need 3 more requests.");
    EXPECT_EQ(LockRequestText(L"bob", L"2", true), L"bob wants to unlock the room. Need 2 more requests.");
    EXPECT_EQ(LockRequestText(L"bob", L" 2x", true), L"bob wants to unlock the room. Need  2x more requests.")
        << "the count is shown as received";
    EXPECT_EQ(BootVoteText(L"bob", L"2"), L"Boot request for bob. 2 more votes needed.");
    EXPECT_EQ(BootVoteText(L"bob@x", L"1"), L"Boot request for bob. 1 more vote needed.");
    EXPECT_EQ(BootVoteText(L"", L""), L"Boot request for .  more vote needed.");
}

// The real logic behind the dispatcher: the mode message enters the game.
TEST(DispatcherToLogic, ModeMessageEntersTheGame) {
    GameWorld w{Room()};
    ASSERT_TRUE(w.booted);
    LastGameMessageCode = L"none";
    w.app._listener.receivedLobbyGame("m~3~0~12~10~0~0~0~5~0~0~0");
    // The fourth field after the code, 10, becomes the red total and the eighth, 5, the blue one.
    EXPECT_EQ(w.app._roster.redTotal, 10);
    EXPECT_EQ(w.app._roster.blueTotal, 5);
    EXPECT_EQ(Doubles(w)->_round, 2);
    // The state is still pending, since no frame has run since the message, but the "ing~" reply
    // is already sent.
    EXPECT_EQ(Doubles(w)->GetNextState(), ZarnLogic::START_GAME_STATE);
    EXPECT_EQ(w.Sent(), std::vector<std::string>{"ing~"});
}
