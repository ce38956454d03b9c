// The lobby client end to end against the local fake service: one scripted session whose
// listener calls and wire frames are compared whole, the sign-in forms, the line endings,
// and the connection faults.

#include "FakeServiceProcess.h"

#include "comm/MatcherOrvoComm.h"
#include "comm/OrvoComm.h"
#include "comm/WirloException.h"
#include "framework/testing/FakeClockScope.h"
#include "framework/testing/LogCapture.h"
#include "tests/comm/RecordingMatcherListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using fakeservice::FakeServiceProcess;
using fakeservice::In;
using fakeservice::Out;

namespace {

const std::string HANDSHAKE = "<hdr><type>ovk</type><num>2.1</num><lang>c++</lang></hdr>";
const std::string LOGIN =
    "<m2c><login><player>tester</player><licensee>Zarnival</licensee><password>secret</password>"
    "<passid>1001</passid><game>zarn</game><lobby>Room 1</lobby><matcher>lite</matcher>"
    "<team>0</team><build>2004100402</build><java-version>1.0</java-version></login></m2c>";

class LobbySession : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(OrvoComm::InitWirlo()); }

    std::unique_ptr<FakeServiceProcess> Start(const std::string &scenario,
                                              const std::vector<std::string> &extra = {}) {
        auto service = std::make_unique<FakeServiceProcess>(scenario, extra);
        EXPECT_GT(service->Port(), 0) << "the fake service did not start";
        return service;
    }

    std::unique_ptr<MatcherOrvoComm> Connect(const FakeServiceProcess &service) {
        return std::make_unique<MatcherOrvoComm>(service.Url(), &listener, "OrvoCommSingleSocket");
    }

    // Pumps until the condition holds; the real-time bound only covers the network.
    bool PumpUntil(MatcherOrvoComm &comm, const std::function<bool()> &done) {
        const auto until = fakeservice::Clock::now() + fakeservice::WAIT;
        while (fakeservice::Clock::now() < until) {
            comm.receiveMessages();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool PumpUntilCalls(MatcherOrvoComm &comm, std::size_t count) {
        return PumpUntil(comm, [&] { return listener.Calls().size() >= count; });
    }
    bool PumpUntilLogged(MatcherOrvoComm &comm, const std::wstring &part) {
        return PumpUntil(comm, [&] { return log.Contains(part); });
    }
    // Pumps until the connection fails; returns its code, or 0 when it never did.
    int PumpUntilFailure(MatcherOrvoComm &comm, std::string *message = nullptr) {
        try {
            PumpUntil(comm, [] { return false; });
        } catch (const WirloException &e) {
            if (message)
                *message = e._message;
            return e._code;
        }
        return 0;
    }

    std::vector<std::string> CallsSince(std::size_t from) const {
        return {listener.Calls().begin() + static_cast<std::ptrdiff_t>(from), listener.Calls().end()};
    }

    fw::test::FakeClockScope clock;
    fw::test::LogCapture log;
    RecordingMatcherListener listener;
};

TEST_F(LobbySession, ScriptedSessionMatchesCallsAndFramesWhole) {
    auto service = Start("session.scn");
    ASSERT_GT(service->Port(), 0);
    auto comm = Connect(*service);

    ASSERT_TRUE(PumpUntilCalls(*comm, 1));
    comm->SetORID("4711");
    comm->matcherLoginWithEncryptedPassword("tester", "Zarnival", "secret", "1001", "Room 1", "zarn", 0);
    ASSERT_TRUE(PumpUntilCalls(*comm, 5));

    comm->matcherLobbyGame("q~5~apple");
    ASSERT_TRUE(PumpUntilCalls(*comm, 6));
    comm->sendLobbyChat("hello all");
    ASSERT_TRUE(PumpUntilCalls(*comm, 7));
    comm->matcherChat("tester", "psst");
    ASSERT_TRUE(PumpUntilCalls(*comm, 8));

    // The pump that reads the warning sends nothing; the next one sends the heartbeat,
    // although no time has passed on the clock.
    service->Command("play heartbeat-warning");
    ASSERT_TRUE(PumpUntilLogged(*comm, L"IN: <c2m><heartbeat-warning/></c2m>"));
    EXPECT_EQ(log.Count(L"<m2c><heartbeat/></m2c>"), 0);
    comm->receiveMessages();
    EXPECT_EQ(log.Count(L"<m2c><heartbeat/></m2c>"), 1);
    ASSERT_TRUE(service->WaitRecord(In("<m2c><heartbeat/></m2c>")));

    // Without traffic the next one is due only once more than 25 s have passed since then.
    clock.Advance(25000);
    comm->receiveMessages();
    EXPECT_EQ(log.Count(L"<m2c><heartbeat/></m2c>"), 1);
    clock.Advance(1);
    comm->receiveMessages();
    EXPECT_EQ(log.Count(L"<m2c><heartbeat/></m2c>"), 2);
    ASSERT_TRUE(service->WaitRecord(In("<m2c><heartbeat/></m2c>"), 2));

    // After the disconnect nothing more reaches the listener: neither the element behind it
    // nor the following line.
    service->Command("play disconnect");
    ASSERT_TRUE(PumpUntilCalls(*comm, 9));
    ASSERT_TRUE(PumpUntilLogged(*comm, L"nobody hears this"));
    for (int i = 0; i < 5; ++i)
        comm->receiveMessages();

    comm->matcherLeaveTable();
    comm->matcherLogout();
    comm.reset();
    ASSERT_TRUE(service->WaitStatus("closed 1"));
    ASSERT_TRUE(service->Stop());

    EXPECT_EQ(listener.Calls(), (std::vector<std::string>{
                                    "receivedMatcherId(4711)",
                                    "receivedMatcherLoginOk(S-1-77,tester)",
                                    "receivedMatcherLobbyAdd(tester,2,0,10,1500,2)",
                                    "receivedMatcherLobbyAdd(bob,8,1,0,0,0)",
                                    "receivedMatcherLobbyRemove(carol)",
                                    "receivedLobbyGame(q~1~Name a fruit.)",
                                    "receivedMatcherLobbyChat(tester,hello all)",
                                    "receivedMatcherChat(tester,psst)",
                                    "receivedMatcherDisconnect()",
                                }));
    // The wire carried the password and the session id; the log shows neither.
    EXPECT_FALSE(log.Contains(L"secret"));
    EXPECT_FALSE(log.Contains(L"S-1-77"));
    EXPECT_TRUE(log.Contains(L"<password>***</password>"));
    EXPECT_EQ(
        service->Records(),
        (std::vector<std::string>{
            R"({"conn":1,"event":"open"})",
            R"({"conn":1,"in":")" + HANDSHAKE + R"(","handshake":true})",
            Out("<orid>4711</orid>"),
            In(LOGIN),
            Out("<c2m><login-result><result>true</result><session-id>S-1-77</session-id>"
                "<player>tester</player></login-result></c2m>"),
            Out("<c2m><lobby><real><player>tester</player><team>0</team><points>10</points><rating>1500"
                "</rating><score>2</score></real><away><player>bob</player><team>1</team></away></lobby>"
                "</c2m>"),
            Out("<c2m><lobby><remove>carol</remove></lobby></c2m>"),
            In("<m2c><lobbygame>q~5~apple</lobbygame></m2c>"),
            Out("<c2m><lobbygame>q~1~Name a fruit.</lobbygame></c2m>"),
            In("<m2c><lobbychat>hello all</lobbychat></m2c>"),
            Out("<c2m><lobbychat><player>tester</player><msg>hello all</msg></lobbychat></c2m>"),
            In("<m2c><chat-msg><player>tester</player><text-chat>psst</text-chat></chat-msg></m2c>"),
            Out("<c2m><chat-msg><player>tester</player><text-chat>psst</text-chat></chat-msg></c2m>"),
            Out("<c2m><heartbeat-warning/></c2m>"),
            In("<m2c><heartbeat/></m2c>"),
            In("<m2c><heartbeat/></m2c>"),
            Out("<c2m><disconnect/><server-down/></c2m>"),
            Out("<c2m><system-msg>nobody hears this</system-msg></c2m>"),
            In("<m2c><table><leave/></table></m2c>"),
            In("<m2c><logout/></m2c>"),
            R"({"conn":1,"event":"closed","by":"service"})",
        }));
}

// The service checks both sign-in forms itself: the plain one against the account, the
// digest one against the ORID it sent, so a wrong MD5 or a wrong ORID fails here.
TEST_F(LobbySession, SignInForms) {
    struct Case {
        const char *name;
        bool setOrid;
        bool digest;
        const char *password;
        const char *expected;
    };
    const Case cases[] = {
        {"plain", true, false, "secret", "receivedMatcherLoginOk(S-1-77,tester)"},
        {"digest", true, true, "secret", "receivedMatcherLoginOk(S-2-77,tester)"},
        {"wrong password", true, false, "guess",
         "receivedMatcherLoginFailed(Wrong player name or password.)"},
        {"digest of a wrong password", true, true, "guess",
         "receivedMatcherLoginFailed(Wrong player name or password.)"},
        {"digest before the ORID is set", false, true, "secret",
         "receivedMatcherLoginFailed(Wrong player name or password.)"},
    };
    auto service = Start("session.scn");
    ASSERT_GT(service->Port(), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        listener.Clear();
        auto comm = Connect(*service);
        ASSERT_TRUE(PumpUntilCalls(*comm, 1));
        if (c.setOrid)
            comm->SetORID("4711");
        if (c.digest)
            comm->matcherLoginWithPassword("tester", "Zarnival", c.password, "Room 1", "zarn", -1);
        else
            comm->matcherLoginWithEncryptedPassword("tester", "Zarnival", c.password, "1001", "Room 1",
                                                    "zarn", -1);
        ASSERT_TRUE(PumpUntilCalls(*comm, 2));
        EXPECT_EQ(listener.Calls()[1], c.expected);
    }
}

class LineEndings : public LobbySession, public ::testing::WithParamInterface<const char *> {};

TEST_P(LineEndings, ServerLinesArriveTrimmed) {
    auto service = Start("session.scn", {"--ending", GetParam()});
    ASSERT_GT(service->Port(), 0);
    auto comm = Connect(*service);
    ASSERT_TRUE(PumpUntilCalls(*comm, 1));
    comm->SetORID("4711");
    comm->matcherLoginWithEncryptedPassword("tester", "Zarnival", "secret", "1001", "Room 1", "zarn", 0);
    ASSERT_TRUE(PumpUntilCalls(*comm, 5));
    EXPECT_EQ(CallsSince(0), (std::vector<std::string>{
                                 "receivedMatcherId(4711)",
                                 "receivedMatcherLoginOk(S-1-77,tester)",
                                 "receivedMatcherLobbyAdd(tester,2,0,10,1500,2)",
                                 "receivedMatcherLobbyAdd(bob,8,1,0,0,0)",
                                 "receivedMatcherLobbyRemove(carol)",
                             }));
}

INSTANTIATE_TEST_SUITE_P(Each, LineEndings, ::testing::Values("nul", "lf", "crlf"));

// Half a line is held back without blocking the pump and delivered whole once it ends.
TEST_F(LobbySession, HalfLineWaitsWithoutBlocking) {
    auto service = Start("session.scn");
    ASSERT_GT(service->Port(), 0);
    auto comm = Connect(*service);
    ASSERT_TRUE(PumpUntilCalls(*comm, 1));

    service->Command("play half");
    ASSERT_TRUE(service->WaitStatus("half 1"));
    // A pump that waited for the line's end would sit out the service's pause and then
    // deliver it; these pumps must all come back with nothing.
    const auto until = fakeservice::Clock::now() + std::chrono::milliseconds(300);
    int pumps = 0;
    while (fakeservice::Clock::now() < until) {
        comm->receiveMessages();
        ++pumps;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(pumps, 10);
    EXPECT_EQ(listener.Calls().size(), 1u);

    service->Command("continue");
    ASSERT_TRUE(PumpUntilCalls(*comm, 2));
    EXPECT_EQ(listener.Calls()[1], "receivedMatcherSystemMessage(two halves)");
}

// The service hangs up in mid-line: the pump fails with code 4 and nothing of the broken
// line is delivered; deleting the client afterwards closes nothing twice.
TEST_F(LobbySession, CloseInMidLineFailsTheReadWithCode4) {
    auto service = Start("session.scn");
    ASSERT_GT(service->Port(), 0);
    auto comm = Connect(*service);
    ASSERT_TRUE(PumpUntilCalls(*comm, 1));

    service->Command("play cut");
    std::string message;
    EXPECT_EQ(PumpUntilFailure(*comm, &message), 4);
    EXPECT_EQ(message, "Network error in readLine().");
    EXPECT_EQ(listener.Calls().size(), 1u);
    comm.reset();
}

// The service hangs up right after the sign-in reply: the reply is delivered, the next read
// fails with code 4, later requests are dropped without a throw, and the delete is clean.
TEST_F(LobbySession, CloseAfterSignInReply) {
    auto service = Start("close-after-login.scn");
    ASSERT_GT(service->Port(), 0);
    auto comm = Connect(*service);
    ASSERT_TRUE(PumpUntilCalls(*comm, 1));
    comm->SetORID("4711");
    comm->matcherLoginWithEncryptedPassword("tester", "Zarnival", "secret", "1001", "Room 1", "zarn", 0);

    EXPECT_EQ(PumpUntilFailure(*comm), 4);
    EXPECT_EQ(listener.Calls(), (std::vector<std::string>{"receivedMatcherId(4711)",
                                                          "receivedMatcherLoginOk(fake-session-1,tester)"}));
    EXPECT_NO_THROW(comm->matcherLeaveTable());
    EXPECT_NO_THROW(comm->matcherLogout());
    comm.reset();
    ASSERT_TRUE(service->Stop());
    for (const std::string &line : service->Records())
        EXPECT_EQ(line.find("<m2c><table>"), std::string::npos)
            << "sent after the connection failed: " << line;
}

} // namespace
