// The lobby client over a loopback peer: the bytes of every request, both sign-ins, escaping
// of names, and the pump: one line per frame, never blocking, heartbeats, and the failures
// that end a lobby client (connect, read) with nothing freed twice or leaked.

#include "LobbyTestPeer.h"
#include "RecordingMatcherListener.h"
#include "comm/Date.h"
#include "comm/MatcherOrvoComm.h"
#include "comm/WirloException.h"
#include "framework/testing/FakeClockScope.h"
#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <memory>
#include <regex>

using lobbytest::Frame;
using lobbytest::HEADER;
using lobbytest::LoopbackPeer;

namespace {

// The fixed tail that the expected login texts share; it follows the matcher element, or the team
// element when there is one.
const std::string BUILD = "<build>2004100402</build><java-version>1.0</java-version>";

// 4 October 2004, 14:25:07 UTC.
class FixedDate : public Date {
public:
    // This instant appears in the requests as 01040904142507. Months count from zero there, so
    // October is 09, followed by 04 for the day and 142507 for the time.
    FixedDate() { Capture(1096899907, false); }
};

// Returns a copy of the exception, so its code and text can be checked after the call. The unnamed
// namespace keeps this helper apart from one of the same name in another test source.
WirloException Thrown(const std::function<void()> &action) {
    try {
        action();
    } catch (const WirloException &e) {
        return e;
    }
    // No expected failure has code 0, so a call that did not throw fails the caller's check on the
    // code.
    return WirloException("", 0);
}

class MatcherOrvoCommTest : public ::testing::Test {
protected:
    void SetUp() override {
        lobbytest::StartNetwork();
        // The constructor itself connects and sends the header, so the peer can accept directly
        // afterwards and the tests start with an empty wire.
        _client = std::make_unique<MatcherOrvoComm>(_peer.url(), &_listener, "OrvoCommSingleSocket");
        ASSERT_TRUE(_peer.accept());
        ASSERT_EQ(Frame(HEADER), _peer.frame());
    }
    void pump() { _client->receiveMessages(); }
    // Pumps until the listener has n calls in all (bounded).
    bool pumpUntilCalls(std::size_t n) {
        // Waits for at least n calls, so a surplus does not make the pump run until it gives up;
        // the tests then compare the full list to catch one.
        return lobbytest::PumpUntil([&] { pump(); }, [&] { return _listener.Calls().size() >= n; });
    }
    // Pumps until the pump throws; the failure's code and text.
    WirloException pumpUntilFailure() {
        // Stays at code 0 if the pump never fails within its limit, so the caller's comparison
        // with 4 then reports it.
        WirloException failure("", 0);
        lobbytest::PumpUntil([&] { failure = Thrown([&] { pump(); }); }, [&] { return failure._code != 0; });
        return failure;
    }
    void expectNothingSent() {
        // A harmless request serves as the marker: bytes arrive in the order they were written, so
        // anything sent earlier would be read in its place.
        _client->matcherGetBalances();
        EXPECT_EQ(Frame("<m2c><get-balances/></m2c>"), _peer.frame());
    }

    fw::test::FakeClockScope _clock;
    LoopbackPeer _peer;
    RecordingMatcherListener _listener;
    // Declared last and so destroyed first: the client holds a plain pointer to the listener,
    // which has to be alive for as long as the client is.
    std::unique_ptr<MatcherOrvoComm> _client;
};

} // namespace

TEST_F(MatcherOrvoCommTest, EveryRequestSendsItsText) {
    using Request = std::function<void(MatcherOrvoComm &)>;
    struct Case {
        Request request;
        // The text without its closing NUL, which Frame() adds. Chat and lobbygame bodies are
        // expected exactly as passed in, so "a<b&c" stays raw and "&amp;" is not escaped again;
        // escaping of names has its own test further down.
        std::string wire;
    };
    const std::vector<std::string> none;
    // Optional parts are left out when they say nothing: an empty buddy comment or invite text
    // gives no element, and a table for 2 players has no nump while one for 3 has. Empty table
    // options, however, still give an empty element. For matcherState, 4, 8 and 128 have texts of
    // their own, and any other value tried here, such as 0, 3 or 16, falls back to
    // state-ready-both.
    const Case cases[] = {
        {[](MatcherOrvoComm &c) { c.matcherGetGames(); }, "<m2c><get-games/></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherGetGamesAndOptions(FixedDate()); },
         "<m2c><get-games>01040904142507</get-games></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherGetOptions("zarn", FixedDate()); },
         "<m2c><get-options><game>zarn</game><last-update>01040904142507</last-update></get-options></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherFavoriteSearch("bo"); }, "<m2c><find>bo</find></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherGetBalances(); }, "<m2c><get-balances/></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherRejectReconnect(); }, "<m2c><reject-reconnect/></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherLobbyGame("q~1~a<b&c"); },
         "<m2c><lobbygame>q~1~a<b&c</lobbygame></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherGetAwards("ann"); }, "<m2c><get-awards>ann</get-awards></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherGetProfile("ann"); }, "<m2c><get-profile>ann</get-profile></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherGetStats("ann"); }, "<m2c><get-stats>ann</get-stats></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherFindBy("zarn", 1.5f, 100.0f); },
         "<m2c><find-by><game>zarn</game><isVirtual-stakes>both</isVirtual-stakes><stakes-range><min>1.5</"
         "min>"
         "<max>100</max></stakes-range></find-by></m2c>"},
        {[](MatcherOrvoComm &c) {
             // The last argument picks the stakes kind: 1 gives "false", other values such as 0
             // and 5 give "true", and leaving it out gives "both". Numbers carry at most six
             // significant digits and no trailing zeros, so a third becomes 0.333333 and 100.0f
             // becomes 100.
             c.matcherFindBy({"a", "b"}, 0.0f, 1.0f / 3.0f, 1);
         },
         "<m2c><find-by><game>a</game><game>b</game><isVirtual-stakes>false</isVirtual-stakes><stakes-range>"
         "<min>0</min><max>0.333333</max></stakes-range></find-by></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherFindBy(std::vector<std::string>{"a"}, 2.0f, 3.0f); },
         "<m2c><find-by><game>a</game><isVirtual-stakes>both</isVirtual-stakes><stakes-range><min>2</min>"
         "<max>3</max></stakes-range></find-by></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherFindBy({}, 2.0f, 3.0f, 0); },
         "<m2c><find-by><isVirtual-stakes>true</isVirtual-stakes><stakes-range><min>2</min><max>3</max>"
         "</stakes-range></find-by></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherFindBy({}, 2.0f, 3.0f, 5); },
         "<m2c><find-by><isVirtual-stakes>true</isVirtual-stakes><stakes-range><min>2</min><max>3</max>"
         "</stakes-range></find-by></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherBuddyRemove("bob"); },
         "<m2c><buddy><remove>bob</remove></buddy></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherBuddyAdd("bob", ""); },
         "<m2c><buddy><add><name>bob</name></add></buddy></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherBuddyAdd("bob", "old pal"); },
         "<m2c><buddy><add><name>bob</name><comment>old pal</comment></add></buddy></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherState(4); }, "<m2c><state-playing/></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherState(8); }, "<m2c><state-away/></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherState(128); }, "<m2c><state-at-table/></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherState(16); }, "<m2c><state-ready-both/></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherState(0); }, "<m2c><state-ready-both/></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherState(3); }, "<m2c><state-ready-both/></m2c>"},
        {[&](MatcherOrvoComm &c) { c.matcherIgnore(none, none); }, "<m2c><ignore></ignore></m2c>"},
        {[](MatcherOrvoComm &c) {
             // Additions come before removals, with one element per name. Two empty lists still
             // send an ignore element, with nothing in it.
             c.matcherIgnore({"a", "b"}, {"c"});
         },
         "<m2c><ignore><add>a</add><add>b</add><remove>c</remove></ignore></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherCreateTable("r1", true, 2.5f, 10.0f, "opt", false, false, 2); },
         "<m2c><table><create><room>r1</room><isVirtual>1</isVirtual><stakes>2.5</stakes><maxstakes>10"
         "</maxstakes><options>opt</options></create></table></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherCreateTable("r1", false, 0.0f, 0.0f, "", true, true, 3); },
         "<m2c><table><create><room>r1</room><noguests/><inviteonly/><isVirtual>0</isVirtual><stakes>0</"
         "stakes>"
         "<maxstakes>0</maxstakes><options></options><nump>3</nump></create></table></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherJoinTable("r1", 2); },
         "<m2c><table><join><room>r1</room><slot>2</slot></join></table></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherLeaveTable(); }, "<m2c><table><leave/></table></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherInviteToTable("bob", "t9"); },
         "<m2c><invite><create><name>bob</name><table>t9</table></create></invite></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherAcceptInvite("r1", ""); },
         "<m2c><invite><accept><room>r1</room></accept></invite></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherAcceptInvite("r1", "yes"); },
         "<m2c><invite><accept><room>r1</room><text-chat>yes</text-chat></accept></invite></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherRejectInvite("r1", "no"); },
         "<m2c><invite><reject><room>r1</room><text-chat>no</text-chat></reject></invite></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherRejectInvite("r1", ""); },
         "<m2c><invite><reject><room>r1</room></reject></invite></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherCancelInvite("r1", "bob"); },
         "<m2c><invite><cancel><room>r1</room><player>bob</player></cancel></invite></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherChat("ann", "hi &amp; bye"); },
         "<m2c><chat-msg><player>ann</player><text-chat>hi &amp; bye</text-chat></chat-msg></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherPage("ann", "psst"); },
         "<m2c><page><player>ann</player><msg>psst</msg></page></m2c>"},
        {[](MatcherOrvoComm &c) { c.sendGameWindowClosed("g1"); },
         "<m2c><gamewinclosed>g1</gamewinclosed></m2c>"},
        {[](MatcherOrvoComm &c) { c.sendLobbyChat("hello"); }, "<m2c><lobbychat>hello</lobbychat></m2c>"},
        {[](MatcherOrvoComm &c) { c.matcherLogout(); }, "<m2c><logout/></m2c>"},
    };
    // All rows share one client, and one frame is read per request. A request that sent two frames
    // would shift the next row's comparison and fail there.
    for (const Case &c : cases) {
        c.request(*_client);
        EXPECT_EQ(Frame(c.wire), _peer.frame());
    }
}

TEST_F(MatcherOrvoCommTest, OptionsWithoutADateAskSinceNow) {
    // The current time fills in for the missing date, so the exact digits cannot be known and only
    // their shape is matched: 01 and twelve more. The pattern ends in a NUL because the frame read
    // from the peer includes it.
    _client->matcherGetOptions("zarn");
    const std::string frame = _peer.frame();
    EXPECT_TRUE(
        std::regex_match(frame, std::regex(std::string("<m2c><get-options><game>zarn</game><last-update>"
                                                       "01[0-9]{12}</last-update></get-options></m2c>") +
                                           '\0')))
        << frame;
}

TEST_F(MatcherOrvoCommTest, LoginWithAndWithoutTeam) {
    // A team of -1 means none, and the element is left out. Note the order too: the lobby is
    // passed before the game, but the game is written first.
    _client->matcherLoginWithEncryptedPassword("ann", "lic", "ENC", "77", "lobby1", "zarn", -1);
    EXPECT_EQ(
        Frame("<m2c><login><player>ann</player><licensee>lic</licensee><password>ENC</password><passid>77"
              "</passid><game>zarn</game><lobby>lobby1</lobby><matcher>lite</matcher>" +
              BUILD + "</login></m2c>"),
        _peer.frame());
    // Team 0 is a real team and has to be sent, so the test for "no team" must not treat 0 and -1
    // alike.
    _client->matcherLoginWithEncryptedPassword("ann", "lic", "ENC", "77", "lobby1", "zarn", 0);
    EXPECT_EQ(
        Frame("<m2c><login><player>ann</player><licensee>lic</licensee><password>ENC</password><passid>77"
              "</passid><game>zarn</game><lobby>lobby1</lobby><matcher>lite</matcher><team>0</team>" +
              BUILD + "</login></m2c>"),
        _peer.frame());
}

TEST_F(MatcherOrvoCommTest, PasswordLoginSendsTheDigestOfOridAndPassword) {
    fw::test::LogCapture log;
    // No id has been set yet, so -1 goes out as the passid. The password element holds the digest
    // and not the text "pw".
    _client->matcherLoginWithPassword("ann", "lic", "pw", "lobby1", "zarn", 2);
    EXPECT_EQ(
        Frame("<m2c><login><player>ann</player><licensee>lic</licensee><password>"
              "b0a9c5356beea945676d4146395c2dd2</password><passid>-1</passid><game>zarn</game><lobby>lobby1"
              "</lobby><matcher>lite</matcher><team>2</team>" +
              BUILD + "</login></m2c>"),
        _peer.frame());

    // From here on the id is the passid of later logins and also goes into the digest, so it has
    // to be set before the login is built.
    _client->SetORID("4711");
    _client->matcherLoginWithPassword("ann", "lic", "s3cret", "lobby1", "zarn", -1);
    const std::string frame = _peer.frame();
    EXPECT_NE(std::string::npos,
              frame.find("<password>9e55154a69493f721bca079bba1effce</password><passid>4711</passid>"));
    // The log was opened before the first login, so the masking is checked for both sign-ins: the
    // wire has the digest and the log has three asterisks in its place.
    EXPECT_FALSE(log.Contains(L"9e55154a69493f721bca079bba1effce")); // the digest is a secret too
    EXPECT_TRUE(log.Contains(L"<password>***</password>"));
}

TEST_F(MatcherOrvoCommTest, NamesCannotInjectElements) {
    // Sent raw, this name would close the player element early and leave four children in
    // chat-msg: player, admin, player and text-chat.
    const std::string name = "x</player><admin/><player>y&z";
    _client->matcherChat(name, "hi");
    const std::string frame = _peer.frame();
    EXPECT_EQ(Frame("<m2c><chat-msg><player>x&lt;/player&gt;&lt;admin/&gt;&lt;player&gt;y&amp;z</player>"
                    "<text-chat>hi</text-chat></chat-msg></m2c>"),
              frame);

    // Parsing the frame the way a receiver would shows that the escaping can be undone: two
    // children remain, and the player's text is the original name again. c_str() ends the text at
    // the frame's NUL.
    TiXmlDocument document;
    document.Parse(frame.c_str());
    const TiXmlElement *chat = document.RootElement() ? document.RootElement()->FirstChildElement() : nullptr;
    // A frame that did not parse gives a null pointer here; stopping now avoids following it
    // below.
    ASSERT_NE(nullptr, chat);
    int children = 0;
    for (const TiXmlElement *e = chat->FirstChildElement(); e; e = e->NextSiblingElement())
        ++children;
    EXPECT_EQ(2, children);
    EXPECT_EQ(name, chat->FirstChildElement("player")->GetText());

    // Each text argument of the login carries markup of its own, because each is escaped
    // separately, and that includes the password that arrives already encrypted.
    _client->matcherLoginWithEncryptedPassword("<a>", "l&c", "p</password><x/>", "<p>", "<l>", "<g>", -1);
    const std::string login = _peer.frame();
    EXPECT_NE(std::string::npos, login.find("<player>&lt;a&gt;</player><licensee>l&amp;c</licensee>"));
    EXPECT_NE(std::string::npos, login.find("<password>p&lt;/password&gt;&lt;x/&gt;</password>"));
    EXPECT_NE(std::string::npos,
              login.find("<passid>&lt;p&gt;</passid><game>&lt;g&gt;</game><lobby>&lt;l&gt;"));
}

TEST_F(MatcherOrvoCommTest, LogoutWaitsFiftyMilliseconds) {
    // Nothing in the test moves the fake clock, so the 50 it gains must come from a wait inside
    // matcherLogout() itself.
    const uint32_t before = _clock.Now();
    _client->matcherLogout();
    EXPECT_GE(_clock.Now() - before, 50u);
    EXPECT_EQ(Frame("<m2c><logout/></m2c>"), _peer.frame());
}

TEST_F(MatcherOrvoCommTest, PumpDeliversOneServerLinePerCall) {
    // Both lines are written in one go, so the second is on its way while the first is handled.
    // The orid line is accepted without the c2m wrapper.
    _peer.write("<orid>42</orid>\n<c2m><login-result><result>true</result><session-id>S1</session-id>"
                "<player>ann</player></login-result></c2m>\n");
    ASSERT_TRUE(pumpUntilCalls(1));
    EXPECT_EQ(std::vector<std::string>{"receivedMatcherId(42)"}, _listener.Calls());
    // One more pump, without a loop, is expected to deliver the waiting line; the third one below
    // finds nothing and adds no call.
    pump();
    EXPECT_EQ((std::vector<std::string>{"receivedMatcherId(42)", "receivedMatcherLoginOk(S1,ann)"}),
              _listener.Calls());
    pump();
    EXPECT_EQ(2u, _listener.Calls().size());
}

TEST_F(MatcherOrvoCommTest, HalfALineDeliversNothingUntilItsEnd) {
    _peer.write("<c2m><chat-msg><player>ann</player><text-");
    // A pump that waited for the end of the line would never come back, as the rest is written
    // only after this loop.
    for (int i = 0; i < 20; ++i)
        pump(); // returns each time: the half line waits in the stream
    EXPECT_TRUE(_listener.Calls().empty());
    // The cut falls inside a tag name, so "text-" and "chat>" have to be joined again before the
    // line is parsed.
    _peer.write("chat>hello</text-chat></chat-msg></c2m>\n");
    ASSERT_TRUE(pumpUntilCalls(1));
    EXPECT_EQ(std::vector<std::string>{"receivedMatcherChat(ann,hello)"}, _listener.Calls());
}

TEST_F(MatcherOrvoCommTest, HeartbeatWarningGetsAHeartbeatOnTheNextPump) {
    // The warning makes no listener call of its own. The server-down line behind it gives the test
    // something to wait for, and since each pump takes one line, that call means a further pump
    // has run after the warning.
    _peer.write("<c2m><heartbeat-warning/></c2m>\n<c2m><server-down/></c2m>\n");
    ASSERT_TRUE(pumpUntilCalls(1)); // the warning, then the next line's call
    EXPECT_EQ(Frame("<m2c><heartbeat/></m2c>"), _peer.frame());
    EXPECT_EQ(std::vector<std::string>{"receivedMatcherServerDown()"}, _listener.Calls());

    // One tick past the interval of 25000, so the regular heartbeat is due as well; the warning
    // has not switched it off.
    _clock.Advance(25001);
    pump();
    EXPECT_EQ(Frame("<m2c><heartbeat/></m2c>"), _peer.frame());
    pump();
    expectNothingSent();
}

TEST_F(MatcherOrvoCommTest, CloseMidLineThrowsCodeFour) {
    // The line has no end when the peer closes, so the pump must report the failure and must not
    // pass the fragment to the listener.
    _peer.write("<c2m><lobby><real><player>an");
    _peer.closeClient();
    const WirloException failure = pumpUntilFailure();
    EXPECT_EQ(4, failure._code);
    EXPECT_STREQ("Network error in readLine().", failure._message);
    EXPECT_TRUE(_listener.Calls().empty());
    // Destroying the client after the failure has to cope with a connection that has already
    // closed itself.
    _client.reset();
}

TEST_F(MatcherOrvoCommTest, ServerClosingAfterTheSignInReplyEndsTheClientCleanly) {
    _client->matcherLoginWithEncryptedPassword("ann", "lic", "ENC", "77", "lobby1", "zarn", 0);
    // Takes the login off the wire before the peer answers and closes.
    _peer.frame();
    _peer.write("<c2m><login-result><result>true</result><session-id>S1</session-id><player>ann</player>"
                "</login-result></c2m>\n");
    _peer.closeClient();
    // The reply was sent before the close, so it has to be delivered first; the end of the stream
    // is reported only by a later pump.
    ASSERT_TRUE(pumpUntilCalls(1));
    EXPECT_EQ(std::vector<std::string>{"receivedMatcherLoginOk(S1,ann)"}, _listener.Calls());

    // A close between two complete lines gives the same code 4 as one in the middle of a line.
    EXPECT_EQ(4, pumpUntilFailure()._code);
    _client->matcherLeaveTable(); // dropped: the connection counts itself closed
    _client->matcherLogout();
    _client.reset(); // the sanitizer build reports a second close or free
    // Still only the sign-in call: neither the failure, the dropped requests nor the destruction
    // reached the listener.
    EXPECT_EQ(1u, _listener.Calls().size());
}

TEST_F(MatcherOrvoCommTest, KillDropsTheConnectionAtOnce) {
    // A close the client asked for is not an unexpected one: pumping afterwards does not throw, a
    // logout is dropped, and isDisconnectedUnexpectedly() stays false.
    _client->killWithExtremePrejudice();
    EXPECT_TRUE(_peer.clientClosed());
    pump(); // nothing left to pump
    _client->matcherLogout();
    EXPECT_FALSE(_client->isDisconnectedUnexpectedly());
    _client.reset();
}

TEST(MatcherOrvoCommConnect, FailuresLeaveTheConstructorWithCodeOne) {
    lobbytest::StartNetwork();
    RecordingMatcherListener listener;
    std::string refused;
    {
        // The peer lives just long enough to obtain a port; leaving the block closes its listener,
        // so a later connect there is refused.
        LoopbackPeer peer;
        refused = peer.url();
    } // nothing listens there any more
    struct Case {
        std::string url;
        const char *message;
    };
    const Case cases[] = {
        {refused, "Could not connect to server"},
        {"no-such-host.invalid:11999", "UnknownHostException while trying to resolve"},
    };
    for (const Case &c : cases) {
        // Under the sanitizer build a leak of the half-built client is reported at exit.
        const WirloException e =
            Thrown([&] { MatcherOrvoComm client(c.url, &listener, "OrvoCommSingleSocket"); });
        EXPECT_EQ(1, e._code) << c.url;
        EXPECT_STREQ(c.message, e._message) << c.url;
    }
}

TEST(MatcherOrvoCommConnect, ClientWithAnEmptyUrlDoesNothing) {
    fw::test::FakeClockScope clock;
    RecordingMatcherListener listener;
    // With an empty address the constructor succeeds and there is no connection, so every later
    // call has to return quietly.
    MatcherOrvoComm client("", &listener, "OrvoCommSingleSocket");
    client.receiveMessages();
    // Far past the heartbeat interval, so the second pump would have one to send if there were a
    // connection.
    clock.Advance(60000);
    client.receiveMessages();
    client.matcherGetGames();
    EXPECT_TRUE(listener.Calls().empty());
    EXPECT_FALSE(client.isDisconnectedUnexpectedly());
}
