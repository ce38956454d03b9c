// The connection client without a lobby connection: escaping, the inactivity rule, the
// ignore set, and the lock and boot results.

#include "ShellTestApp.h"

#include "framework/testing/FakeClockScope.h"
#include "shell/LobbyListener.h"
#include "shell/ZarnMatcher.h"

#include <gtest/gtest.h>

// Escaping turns &, < and > into tokens that begin with an asterisk and end with a semicolon. The
// asterisk itself is not escaped.
TEST(ZarnMatcherMarkup, EscapeAndUnescape) {
    const struct {
        const char* typed;
        const char* wire;
    } cases[] = {{"a&b<c>d", "a*amp;b*lt;c*gt;d"}, {"&&", "*amp;*amp;"}, {"*lt;", "*lt;"}, {"", ""},
                 {"plain text", "plain text"}, {"<<>>", "*lt;*lt;*gt;*gt;"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZarnMatcher::EscapeMarkup(c.typed), c.wire) << c.typed;
        // The one text that does not survive the round trip: it already looks like a token, so it
        // is sent unchanged and would come back as <.
        if (std::string(c.typed) != "*lt;") {
            EXPECT_EQ(LobbyListener::UnescapeMarkup(c.wire), c.typed) << c.wire;
        }
    }
    EXPECT_EQ(LobbyListener::UnescapeMarkup("*lt;"), "<") << "a typed *lt; arrives as <";
    EXPECT_EQ(LobbyListener::UnescapeMarkup("*amp;lt;"), "&lt;") << "one pass, not two";
    // The first asterisk starts no token and stays. *amp; becomes &, the amp; after it is plain
    // text, *gt without its semicolon stays, and the last *gt; becomes >.
    EXPECT_EQ(LobbyListener::UnescapeMarkup("**amp;amp;*gt*gt;"), "*&amp;*gt>");

    // A long line of tokens from the server comes back whole, in one pass.
    std::string wire, typed;
    // Builds 700,000 characters that must shrink to 200,000, so shifting the rest of the text for
    // every token would be very slow.
    for (int i = 0; i < 50000; ++i) {
        wire += "x*amp;*lt;*gt;";
        typed += "x&<>";
    }
    EXPECT_EQ(LobbyListener::UnescapeMarkup(wire), typed);
}

// The limit is in minutes: 5 gives 300,000 ms, and only a longer silence counts. Zero or a
// negative limit switches the rule off.
TEST(ZarnMatcherInactivity, FiresPastTheLimitAndNeverAtZero) {
    fw::test::FakeClockScope clock(1000);
    // Made after the fake clock, so its idle time counts from tick 1000.
    ZarnMatcher matcher;
    matcher._inactivityLimit = 5;
    clock.Advance(300000);
    EXPECT_FALSE(matcher.IsInactive()) << "exactly 300,000 ms is not yet too long";
    clock.Advance(1);
    EXPECT_TRUE(matcher.IsInactive());

    matcher._inactivityLimit = 0;
    clock.Advance(100000000);
    EXPECT_FALSE(matcher.IsInactive());
    matcher._inactivityLimit = -3;
    EXPECT_FALSE(matcher.IsInactive());
}

TEST(ZarnMatcherInactivity, WrapSafe) {
    fw::test::FakeClockScope clock(0xFFFFFF00u);
    ZarnMatcher matcher;
    matcher._inactivityLimit = 1;
    // The clock starts 256 ticks before the wrap, so 512 ms later it reads 256. A plain comparison
    // of tick values would go wrong here; the elapsed time is still far below one minute.
    clock.Advance(0x200); // the tick counter wraps
    EXPECT_FALSE(matcher.IsInactive());
    // Now 60,512 ms have passed, over the 60,000 allowed.
    clock.Advance(60000);
    EXPECT_TRUE(matcher.IsInactive());
}

TEST(ZarnMatcherIgnore, ExactNamesOnly) {
    ZarnMatcher matcher;
    matcher.AddIgnored(L"spammer");
    EXPECT_TRUE(matcher.IsIgnored(L"spammer"));
    EXPECT_FALSE(matcher.IsIgnored(L"Spammer"));
}

// This matcher was never connected, so each request must return without touching the roster, the
// friends list or the ignore set.
TEST(ZarnMatcherWithoutLobbyClient, RequestsChangeNothing) {
    shelltest::BootedApp b;
    ASSERT_TRUE(b.booted);
    PlayerRecord anna;
    anna.SetName(L"anna");
    b.app._roster.AddPlayer(anna);
    b.app._script->_friendsPresent = {L"anna"};
    ZarnMatcher matcher;
    matcher.AddBuddy(L"anna");
    EXPECT_FALSE(b.app._roster.IsFriend(L"anna"));
    // Set by hand, so that RemoveBuddy has a friend it could wrongly remove.
    b.app._roster.SetFriend(L"anna", true);
    matcher.RemoveBuddy(L"anna");
    EXPECT_TRUE(b.app._roster.IsFriend(L"anna"));
    EXPECT_EQ(b.app._script->_friendsPresent.size(), 1u);
    // Unlike AddIgnored, which fills the set directly, this request has no effect without a lobby
    // client.
    matcher.SetIgnore(L"anna", true);
    EXPECT_FALSE(matcher.IsIgnored(L"anna"));
    matcher.SendCorrectAnswer(L"1", L"2");
    matcher.SendLobbyChat(L"hi");
    matcher.SignOff();
    matcher.ReceiveMessages();
    // Signing off without a connection must not look like a lost one.
    EXPECT_FALSE(matcher.IsDisconnectedUnexpectedly());
    EXPECT_FALSE(matcher.IsConnectionLost());
}

TEST(ZarnMatcherResults, LockTogglesAndBootRefusalsPlayTheirSound) {
    shelltest::BootedApp b;
    ASSERT_TRUE(b.booted);
    ZarnMatcher matcher;
    // Fixes the starting state, since the toggle flips whatever is there.
    b.app._lockEnabled = false;
    matcher.ToggleRoomLock();
    EXPECT_TRUE(matcher.IsRoomLocked());
    EXPECT_TRUE(b.app._lockEnabled);
    matcher.ToggleRoomLock();
    EXPECT_FALSE(matcher.IsRoomLocked()) << "two results in a row leave the room unlocked";

    // Sounds played up to here, such as any from the boot, are left out of the count.
    const size_t before = b.harness.Sounds().size();
    matcher.ShowBootRefused(4);
    matcher.ShowBootRefused(0);
    // A frame runs before the sounds are counted.
    b.harness.Step();
    int wrong = 0;
    for (size_t i = before; i < b.harness.Sounds().size(); ++i)
        wrong += b.harness.Sounds()[i].id == L"AU_WRONG";
    EXPECT_EQ(wrong, 2) << "every refusal plays AU_WRONG, reason 4 included";
}
