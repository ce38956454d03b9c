// Every lobby event into the application's listener, with the effect on the roster, the
// connection client, the main script and the screen on display.

#include "ShellTestApp.h"

#include "framework/testing/LogCapture.h"
#include "screens/ZVScreen.h"
#include "comm/CussFilter.h"
#include "comm/MatcherMessageParser.h"
#include "shell/LobbyListener.h"
#include "shell/ZarnMatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds server events into the booted application's LobbyListener and checks what they leave
// behind. Chat ends up in a recording screen installed as the current one, roster changes in the
// application's roster, and friends, profile, statistics, awards and error texts in the main
// script. Each test starts with a new ZarnMatcher, chat allowed and the word filter off. While
// caching is on the listener holds roster updates back, and switching it off replays them; several
// tests compare that path with direct delivery.
class RecordingScreen : public ZVScreen {
public:
    int GetScreenType() override { return 1; }
    void AddSystemText(const std::wstring& text, int color) override {
        lines.push_back(L"system " + std::to_wstring(color) + L": " + text);
    }
    void AddChatMessage(const std::wstring& sender, const std::wstring& text) override {
        lines.push_back(L"chat " + sender + L": " + text);
    }
    void PlayersChanged() override { ++playersChanged; }
    std::vector<std::wstring> lines;
    int playersChanged = 0;
};

class LobbyEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(b.booted);
        // The pointer refers to a member of this fixture, so TearDown has to clear it before the
        // fixture goes away.
        CurrentScreen = &screen;
        // Handed over as a raw pointer; DeleteMatcher, in TearDown or within a test, disposes of
        // it.
        b.app._matcher = new ZarnMatcher();
        // The part before the underscore is what a friend's room is matched by: Fun_1 and Fun_7
        // count as this room, Other_3 does not.
        b.app._matcher->_room.name = L"Fun_3";
        // This is static, so a value set by another test would carry over; ChatRules switches it.
        ZarnMP::_chatAllowed = true;
        listener().SetChatFilter(false);
    }
    void TearDown() override {
        CurrentScreen = nullptr;
        b.app.DeleteMatcher();
    }
    LobbyListener& listener() { return b.app._listener; }
    ZarnMPScript& script() { return b.Script(); }
    // Names come in roster order, so comparing the result checks the order as well as who is
    // present.
    std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (const PlayerRecord& p : b.app._roster.players)
            names.push_back(p.name);
        return names;
    }

    // Declared before the screen and therefore destroyed after it; by then TearDown has already
    // taken the screen off display.
    shelltest::BootedApp b;
    RecordingScreen screen;
};

} // namespace

// Each row names an event, an optional preparation, the chat switch and the exact lines expected.
// Room chat is shown even with chat off and its sender ignored, while lobby chat is held back by
// either. A lobby line with an empty sender becomes system text in colour 22. The escapes *lt; and
// *amp; come out as < and &.
TEST_F(LobbyEvents, ChatRules) {
    const struct {
        const char* what;
        std::function<void(LobbyListener&)> event;
        std::function<void(ZarnMatcher&)> before;
        bool allowed;
        std::vector<std::wstring> shown;
    } cases[] = {
        {"room chat", [](LobbyListener& l) { l.receivedMatcherChat("bob", "hi *lt;3"); }, nullptr, true,
         {L"chat bob: hi <3"}},
        {"room chat from an ignored player", [](LobbyListener& l) { l.receivedMatcherChat("bob", "hi"); },
         [](ZarnMatcher& m) { m.AddIgnored(L"bob"); }, false, {L"chat bob: hi"}},
        {"lobby chat", [](LobbyListener& l) { l.receivedMatcherLobbyChat("bob", "a*amp;b"); }, nullptr, true,
         {L"chat bob: a&b"}},
        {"lobby chat while chat is off", [](LobbyListener& l) { l.receivedMatcherLobbyChat("bob", "hi"); }, nullptr,
         false, {}},
        {"lobby chat from an ignored player", [](LobbyListener& l) { l.receivedMatcherLobbyChat("bob", "hi"); },
         [](ZarnMatcher& m) { m.AddIgnored(L"bob"); }, true, {}},
        {"lobby chat without a sender", [](LobbyListener& l) { l.receivedMatcherLobbyChat("", "restart"); },
         nullptr, true, {L"system 22: restart"}},
    };
    for (const auto& c : cases) {
        screen.lines.clear();
        // A new client for each row keeps bob from staying ignored: the third row expects his line
        // to be shown although the second ignored him.
        b.app.DeleteMatcher();
        b.app._matcher = new ZarnMatcher();
        if (c.before)
            c.before(*b.app._matcher);
        ZarnMP::_chatAllowed = c.allowed;
        c.event(listener());
        EXPECT_EQ(screen.lines, c.shown) << c.what;
    }
    screen.lines.clear();
    b.app.DeleteMatcher();
    listener().receivedMatcherLobbyChat("bob", "hi");
    EXPECT_TRUE(screen.lines.empty()) << "no lobby chat without a connection client";
}

TEST_F(LobbyEvents, ChatGoesThroughTheWordFilterWhenItIsOn) {
    listener().SetChatFilter(true);
    listener().receivedMatcherChat("bob", "hello there");
    ASSERT_EQ(screen.lines.size(), 1u);
    // The expected text comes from the filter itself, so this compares the listener's use of it
    // and does not fix any wording here.
    EXPECT_EQ(screen.lines[0], L"chat bob: " + Debug::S2WS(CussFilter::FilterMsg("hello there", true)));
}

TEST_F(LobbyEvents, RosterAddsAndRemoves) {
    // After the name, the 2 appears in none of the checks below; then come team 0, servlet points
    // 120, rating 1520 and points 3.
    listener().receivedMatcherLobbyAdd("anna", 2, 0, 120, 1520, 3);
    ASSERT_EQ(Names(), std::vector<std::wstring>({L"anna"}));
    // The reference points into the roster, so it is read only before the next update changes the
    // list.
    const PlayerRecord& anna = b.app._roster.players[0];
    EXPECT_EQ(anna.team, 0);
    EXPECT_EQ(anna.servletPoints, 120);
    EXPECT_EQ(anna.rating, 1520);
    EXPECT_EQ(anna.points, 3);
    EXPECT_TRUE(anna.finished) << "an arriving player counts as finished";
    EXPECT_FALSE(anna.isFriend);

    script()._friendsPresent = {L"bob"};
    listener().receivedMatcherLobbyAdd("bob", 0, 1, 0, 0, 0);
    EXPECT_TRUE(b.app._roster.IsFriend(L"bob"));
    listener().receivedMatcherLobbyRemove("anna");
    EXPECT_EQ(Names(), std::vector<std::wstring>({L"bob"}));
    EXPECT_GE(screen.playersChanged, 1) << "a removal refreshes the screen on display";
}

// Four updates shrink to two. Removing carl replaces his held addition, since the removal alone
// settles that he is gone. The second addition of dora, with its 9s, is discarded because the
// first already lists her, so she ends up in team 0.
TEST_F(LobbyEvents, CachingHoldsUpdatesBackAndReplaysThemInOrder) {
    fw::test::LogCapture log;
    listener().SetCaching(true);
    listener().receivedMatcherLobbyAdd("carl", 0, 1, 5, 0, 0);
    listener().receivedMatcherLobbyRemove("carl");
    listener().receivedMatcherLobbyAdd("dora", 0, 0, 0, 0, 0);
    listener().receivedMatcherLobbyAdd("dora", 0, 1, 9, 9, 9);
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(listener().GetCache().size(), 2u) << "carl's removal and dora's first addition";
    EXPECT_TRUE(log.Contains(L"===> Caching lobby-add for carl"));
    EXPECT_TRUE(log.Contains(L"===> Caching lobby-remove for carl"));

    // The replay runs inside this call, so the roster can be checked right after it and the cache
    // is already empty.
    listener().SetCaching(false);
    EXPECT_EQ(Names(), std::vector<std::wstring>({L"dora"}));
    EXPECT_EQ(b.app._roster.players[0].team, 0) << "a later addition of a player in the room changes nothing";
    EXPECT_TRUE(listener().GetCache().empty());
    const auto lines = log.Lines();
    std::vector<std::wstring> replay;
    // Keeps the lines that begin with a replay or roster prefix, so the lines logged while the
    // updates were being held stay out of the order check.
    for (const std::wstring& line : lines)
        if (line.find(L"===> ...") == 0 || line.find(L"===> Adding") == 0 || line.find(L"===> Removing") == 0)
            replay.push_back(line);
    // Each replayed update logs an announcement and then the roster change. The removal of carl is
    // replayed although he never reached the roster.
    EXPECT_EQ(replay, std::vector<std::wstring>({L"===> ... removing carl", L"===> Removing carl",
                                                 L"===> ... adding dora", L"===> Adding dora"}));

    listener().SetCaching(true);
    listener().receivedMatcherLobbyAdd("erik", 0, 0, 0, 0, 0);
    listener().ClearCache();
    EXPECT_TRUE(listener().IsCaching()) << "clearing keeps the switch";
    listener().SetCaching(false);
    EXPECT_EQ(Names(), std::vector<std::wstring>({L"dora"})) << "dropped updates are never replayed";
}

// Each of the 300 rounds makes 0 to 11 random updates, runs them directly and then through the
// cache, and requires equal snapshots. The fixed seed gives the same rounds on every run, so a
// failing one can be repeated.
TEST_F(LobbyEvents, HeldUpdatesReplayToTheSameRosterAndStayBounded) {
    // Random updates of a few players, applied at once and held then replayed, from the same
    // starting roster: the same players, in the same order, with the same values.
    const std::vector<std::string> names = {"ann", "ben", "cat", "dan", "eve"};
    auto snapshot = [&] {
        std::vector<std::vector<int>> values;
        // The first letter stands for the name, which is enough because the five names begin with
        // different letters.
        for (const PlayerRecord& p : b.app._roster.players)
            values.push_back({p.name[0], p.team, p.servletPoints, p.rating, p.points, p.finished ? 1 : 0});
        return values;
    };
    auto reset = [&] {
        while (!b.app._roster.players.empty())
            b.app._roster.RemovePlayer(b.app._roster.players.front().name);
        // Caching has to be off when this runs, or the two starting players would be held instead
        // of entering the roster.
        listener().receivedMatcherLobbyAdd("ben", 0, 0, 1, 1, 1);
        listener().receivedMatcherLobbyAdd("dan", 0, 1, 2, 2, 2);
    };
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::function<void()>> updates;
        for (int k = static_cast<int>(rng() % 12); k > 0; --k) {
            const std::string name = names[rng() % names.size()];
            // One number fills all the fields differently, so that swapped fields would show: 37
            // gives team 1 and the values 37, 38 and 39. It is captured by copy because the update
            // runs after this iteration has ended.
            const int v = static_cast<int>(rng() % 100);
            if (rng() % 2)
                updates.push_back([&, name, v] { listener().receivedMatcherLobbyAdd(name, 0, v % 2, v, v + 1, v + 2); });
            else
                updates.push_back([&, name] { listener().receivedMatcherLobbyRemove(name); });
        }
        reset();
        for (auto& u : updates)
            u();
        const auto direct = snapshot();
        reset();
        listener().SetCaching(true);
        for (auto& u : updates)
            u();
        // A removal followed by an addition must keep both, as the player comes back with new
        // values. That makes two held updates per name the ceiling, 10 for the five names.
        EXPECT_LE(listener().GetCache().size(), 2 * names.size());
        listener().SetCaching(false);
        ASSERT_EQ(snapshot(), direct) << "round " << round;
    }

    // A server naming ever new players fills the hold only up to its bound.
    fw::test::LogCapture log;
    listener().SetCaching(true);
    // Every removal names another player, so none can replace an earlier one and the hold really
    // fills.
    for (std::size_t i = 0; i < LobbyListener::MAX_HELD_UPDATES + 5; ++i)
        listener().receivedMatcherLobbyRemove("p" + std::to_string(i));
    EXPECT_EQ(listener().GetCache().size(), LobbyListener::MAX_HELD_UPDATES);
    // With a bound of 200, the refused removals are those of p200 to p204, which all match this
    // beginning. The removal of p20 itself was held and logs no such line.
    EXPECT_EQ(log.Count(L"===> Too many held lobby updates: remove of p20"), 5);
    // Clearing comes before switching off, or the held removals would be replayed.
    listener().ClearCache();
    listener().SetCaching(false);
}

// Of the four children of the lobby element, the empty remove is the one skipped removal. The real
// entry with an empty player and the banner with none are the two skipped additions, and the
// virtual entry adds anna.
TEST_F(LobbyEvents, LobbyEntriesWithoutANameAreSkipped) {
    // Every child of a lobby update but a removal is an addition; one without a name is no
    // player, directly or held.
    const std::string line = "<c2m><lobby><remove></remove><real><player></player><team>1</team></real>"
                             "<banner>x</banner><virtual><player>anna</player></virtual></lobby></c2m>";
    for (bool caching : {false, true}) {
        fw::test::LogCapture log;
        listener().SetCaching(caching);
        MatcherMessageParser parser;
        parser.Initialize(&listener());
        parser.queueMessage(line);
        parser.parseAll();
        EXPECT_EQ(log.Count(L"===> Lobby entry without a player name skipped"), 2) << caching;
        EXPECT_EQ(log.Count(L"===> Lobby removal without a player name skipped"), 1) << caching;
        // In the second pass anna reaches the roster only here; in the first she is already in it.
        listener().SetCaching(false);
        EXPECT_EQ(Names(), std::vector<std::wstring>({L"anna"})) << caching;
        // Leaves the roster empty again, so that the second pass cannot find anna from the first.
        listener().receivedMatcherLobbyRemove("anna");
    }
}

// An addition arriving at a full hold is itself dropped, as happens to late. A removal instead
// pushes out the newest held addition, here p199, and takes its place. The size therefore stays at
// the bound and p198 is the last addition to survive.
TEST_F(LobbyEvents, AFullHoldKeepsRemovalsAndDropsAdditions) {
    listener().receivedMatcherLobbyAdd("zed", 0, 0, 0, 0, 0);
    fw::test::LogCapture log;
    listener().SetCaching(true);
    for (std::size_t i = 0; i < LobbyListener::MAX_HELD_UPDATES; ++i)
        listener().receivedMatcherLobbyAdd("p" + std::to_string(i), 0, 0, 0, 0, 0);
    listener().receivedMatcherLobbyAdd("late", 0, 0, 0, 0, 0);
    listener().receivedMatcherLobbyRemove("zed");
    EXPECT_EQ(listener().GetCache().size(), LobbyListener::MAX_HELD_UPDATES);
    EXPECT_TRUE(log.Contains(L"===> Too many held lobby updates: add of late dropped"));
    EXPECT_TRUE(log.Contains(L"===> Too many held lobby updates: add of p199 dropped")) << "room for the removal";
    listener().SetCaching(false);
    const std::vector<std::wstring> names = Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), L"zed"), 0) << "a departed player is not kept listed";
    EXPECT_EQ(std::count(names.begin(), names.end(), L"p198"), 1);
}

// The list keeps 20 names. With alice and f0 to f29 there are 31 different friends, which leaves
// f10 to f29. Signing f10 on again moves it from the front to the back, so f11 comes first.
TEST_F(LobbyEvents, FriendsPresentOncePerFriendAndBoundedByTheRoom) {
    for (int i = 0; i < 3; ++i)
        listener().receivedMatcherBuddySignOn("alice", "Fun_1");
    EXPECT_EQ(script()._friendsPresent, std::vector<std::wstring>({L"alice"}));
    for (int i = 0; i < 30; ++i)
        listener().receivedMatcherBuddySignOn("f" + std::to_string(i), "Fun_1");
    listener().receivedMatcherBuddySignOn("f10", "Fun_1");
    const std::vector<std::wstring>& present = script()._friendsPresent;
    ASSERT_EQ(present.size(), 20u);
    EXPECT_EQ(present.front(), L"f11") << "the oldest sign-ons went first";
    EXPECT_EQ(present.back(), L"f10") << "a repeated sign-on is the latest";
}

TEST_F(LobbyEvents, FriendsIgnoresProfileStatsAwards) {
    listener().receivedMatcherIgnoreList({"spammer", "troll"});
    EXPECT_TRUE(b.app._matcher->IsIgnored(L"spammer"));
    EXPECT_TRUE(b.app._matcher->IsIgnored(L"troll"));

    listener().receivedMatcherBuddySignOn("alice@zv", "Fun_7");
    listener().receivedMatcherBuddySignOn("bob", "Other_3");
    EXPECT_EQ(script()._friendsPresent, std::vector<std::wstring>({L"alice@zv"}))
        << "only a friend in the same room (by base name) counts";

    // The first argument is a code turned into a word: f gives Female, and the unknown x further
    // down gives an empty text. The others are stored by position.
    listener().receivedMatcherProfile("f", "TX", "null", "USA", "o", "h", "fq", "pm");
    EXPECT_EQ(script()._profile[0], L"Female");
    EXPECT_EQ(script()._profile[1], L"TX");
    EXPECT_EQ(script()._profile[2], L"") << "null is an empty field";
    EXPECT_EQ(script()._profile[7], L"pm");
    listener().receivedMatcherProfile("x", "", "", "", "", "", "", "");
    EXPECT_EQ(script()._profile[0], L"");

    listener().receivedMatcherStats(1520, 3, 42, 880, 17, "2024-05-01");
    EXPECT_TRUE(script()._statsReceived);
    EXPECT_EQ(script()._stats.ngp, 42);
    EXPECT_EQ(script()._stats.lg, L"2024-05-01");

    fw::test::LogCapture log;
    // Each entry is a type, a number and a value, and one award is kept per type. Type 2 keeps
    // number 2 because 30 beats 10; type 5 keeps number 3 because number 4 only ties with it.
    // Types 9 and -1 are the two skipped, whatever their value.
    listener().receivedMatcherAwards({{2, 1, 10}, {2, 2, 30}, {5, 3, 30}, {9, 1, 99}, {-1, 1, 5}, {5, 4, 30}});
    ASSERT_EQ(script()._awards.size(), 2u);
    EXPECT_EQ(script()._awards[0].num, 2) << "the later, greater type-2 award";
    EXPECT_EQ(script()._awards[1].num, 3) << "of equal values the first stays";
    EXPECT_TRUE(script()._awardsReceived);
    EXPECT_EQ(log.Count(L"skipping award type"), 2);
}

// Player state 8, a disconnect, a refused login and a malformed message all leave the main script
// alike: a text to show, the disconnected flag and 107 as the next state. Only the text differs,
// and a refusal passes on the server's own.
TEST_F(LobbyEvents, ConnectionEndingEventsReturnToTheMainMenu) {
    const struct {
        const char* what;
        std::function<void(LobbyListener&)> event;
        std::wstring text;
    } cases[] = {
        {"booted", [](LobbyListener& l) { l.receivedMatcherPlayerState(8); }, L"You have been booted from this room."},
        {"disconnect", [](LobbyListener& l) { l.receivedMatcherDisconnect(); },
         L"You have been disconnected from the server."},
        {"refused", [](LobbyListener& l) { l.receivedMatcherLoginFailed("Wrong password"); }, L"Wrong password"},
        {"bad message", [](LobbyListener& l) { l.receivedMatcherError(); }, L"Bad Message Format Received"},
    };
    for (const auto& c : cases) {
        // Text and flag are cleared for each row, or what the row before left could satisfy the
        // checks.
        script()._errorText.clear();
        script()._disconnected = false;
        c.event(listener());
        EXPECT_EQ(script()._errorText, c.text) << c.what;
        EXPECT_TRUE(script()._disconnected) << c.what;
        EXPECT_EQ(script().GetNextState(), 107) << c.what;
    }
}

TEST_F(LobbyEvents, UnhandledEventsOnlyLogAndKeepTheSessionOutOfTheLog) {
    fw::test::LogCapture log;
    listener().receivedMatcherServerDown();
    listener().receivedMatcherNotOnline("zed");
    listener().receivedMatcherLoginOk("secret-session-77", "tester");
    listener().receivedMatcherLoginOk("secret-session-78");
    listener().receivedMatcherGameList({"Zarnival", "Other"}, {"false", "false"});
    EXPECT_TRUE(log.Contains(L"RECEIVED UNHANDLED MSG FROM SERVER: receivedMatcherServerDown"));
    EXPECT_TRUE(log.Contains(L"RECEIVED UNHANDLED MSG: receivedMatcherNotOnline : zed"));
    EXPECT_TRUE(log.Contains(L"RECEIVED UNHANDLED MSG: receivedMatcherLoginOk : tester"));
    EXPECT_TRUE(log.Contains(L"RECEIVED UNHANDLED MSG: receivedMatcherGameList : with args: "));
    EXPECT_TRUE(log.Contains(L"Other"));
    // Both session ids share this beginning, so one search covers the call with a user name and
    // the one without.
    EXPECT_FALSE(log.Contains(L"secret-session")) << "the session id is never logged";
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(screen.lines.empty());
}
