// The client against the local fake service: entering a room signs in, the frame step pumps
// one line a frame, a lost socket and the game messages the client sends.

#include "FakeServiceProcess.h"

#include "framework/testing/Harness.h"
#include "game/QuestionRecord.h"
#include "game/ZarnLogic.h"
#include "screens/RoomInfo.h"
#include "shell/Bot.h"
#include "shell/LoginRecord.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using fakeservice::FakeServiceProcess;

namespace {

// Stops short of the closing tag so that a test can append what must follow the matcher field. The
// values have to agree with SignIn() and Room(), since WaitRecord() looks for this exact text
// within a record line.
const std::string LOGIN_FIELDS = "<m2c><login><player>tester</player><licensee>zarnival</licensee>"
                                 "<password>secret</password><passid>1001</passid><game>Zarnival</game>"
                                 "<lobby>Fun_1</lobby><matcher>lite</matcher>";

// Runs the client inside the test process and the service as its child. Tests act through the
// client and then judge it by its own state or by what the service recorded. The service is
// declared last, so it is destroyed first, before the client and the harness.
class ClientSession : public ::testing::Test {
protected:
    void SetUp() override {
        // This is static and would otherwise carry the last frame time of an earlier test into
        // this one.
        ZarnMP::_lastFrameTicks = 0;
        ASSERT_TRUE(harness.Boot(app));
        ASSERT_GT(service.Port(), 0) << "the fake service did not start";
    }
    void TearDown() override {
        harness.Shutdown();
        // The bot is a global that outlives the fixture; it is deleted after the shutdown and
        // cleared so that the next test does not find a dangling pointer.
        delete TheBot;
        TheBot = nullptr;
    }

    // Only fills in the login record; the sign-in itself goes out when a test calls Connect().
    void SignIn() { app._script->GetLoginRecord()->SetLogin(L"tester", L"secret", L"1001"); }

    RoomInfo Room() const {
        return RoomInfo(Debug::S2WS(service.Url()), L"Fun_1", 2, false, false, false);
    }

    // Frames until the condition holds; the real-time pause only lets the network move.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 400) {
        // The condition is checked before each frame, so one that already holds costs no frame.
        // With the default of 400 frames and 5 ms pauses, giving up takes at least two seconds of
        // real time.
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            harness.Step();
        }
        // Counts a condition that only the last frame made true.
        return done();
    }

    // The game-message payloads the service received, in order.
    std::vector<std::string> GamePayloads() const {
        std::vector<std::string> out;
        const std::string open = "<lobbygame>", close = "</lobbygame>";
        for (const std::string& line : service.Records()) {
            // Keeps the lines the service received; those it sent are marked "out".
            if (line.find("\"in\"") == std::string::npos)
                continue;
            const auto a = line.find(open);
            const auto b = line.find(close);
            if (a != std::string::npos && b != std::string::npos)
                out.push_back(line.substr(a + open.size(), b - a - open.size()));
        }
        return out;
    }

    fw::test::Harness harness;
    ZarnMP app;
    FakeServiceProcess service{"client.scn"};
};

} // namespace

TEST_F(ClientSession, EnteringATeamRoomSignsInWithTheTeam) {
    SignIn();
    RoomInfo room = Room();
    app.Connect(room, 0);
    ASSERT_NE(app._matcher, nullptr);
    // The team has to follow the matcher field directly, as the two are searched for as one
    // string.
    EXPECT_TRUE(service.WaitRecord(LOGIN_FIELDS + "<team>0</team>"));
}

TEST_F(ClientSession, ASoloRoomSignsInWithoutATeamAndNoAccountSignsInNot) {
    SignIn();
    RoomInfo room = Room();
    app.Connect(room, -1);
    // Either a build field or the end of the login may come straight after the matcher field; both
    // rule out a team in between. The second form is tried only after the first has waited its
    // full ten seconds.
    ASSERT_TRUE(service.WaitRecord(LOGIN_FIELDS + "<build>") || service.WaitRecord(LOGIN_FIELDS + "</login>"));
    for (const std::string& line : service.Records())
        if (line.find("<login>") != std::string::npos) {
            EXPECT_EQ(line.find("<team>"), std::string::npos) << line;
        }

    // The account is logged out before the old connection is dropped, so that the second Connect()
    // finds no login to send.
    app._script->GetLoginRecord()->Logout();
    app.SignOffMatcher();
    app.DeleteMatcher();
    app.Connect(room, -1);
    ASSERT_NE(app._matcher, nullptr);
    // The lock request serves as a marker: a sign-in made on entering would have gone out before
    // it, so once it is recorded the logins can be counted without a race.
    app._matcher->SendLockRequest();
    ASSERT_TRUE(service.WaitRecord("<lobbygame>lr~</lobbygame>"));
    int logins = 0;
    for (const std::string& line : service.Records())
        logins += line.find("<login>") != std::string::npos;
    EXPECT_EQ(logins, 1) << "the second entry, signed out, sent no sign-in";
}

TEST_F(ClientSession, TheFrameStepPumpsOneLineAFrameOnceReceivingIsOn) {
    SignIn();
    RoomInfo room = Room();
    app.Connect(room, 0);
    ASSERT_NE(app._matcher, nullptr);
    // Once the service's record mentions carl, the empty roster below shows that the client is not
    // reading, rather than that the service has not got that far.
    ASSERT_TRUE(service.WaitRecord("carl"));
    harness.Step(5);
    EXPECT_TRUE(app._roster.players.empty()) << "nothing is read before the game logic lets the pump run";

    app._matcher->SetReceiving(true);
    size_t last = 0;
    int most = 0;
    // StepUntil() calls this once before each frame, so the difference is one frame's growth.
    // Sizes 0, 1, 2, 3 give a largest step of 1; two players read in one frame would give 2.
    ASSERT_TRUE(StepUntil([&] {
        most = std::max(most, static_cast<int>(app._roster.players.size() - last));
        last = app._roster.players.size();
        return last == 3;
    }));
    EXPECT_EQ(most, 1) << "at most one server line a frame";
    EXPECT_EQ(app._roster.players[2].name, L"carl");
}

TEST_F(ClientSession, ALostSocketGivesTheErrorTextAndState109) {
    SignIn();
    RoomInfo room = Room();
    app.Connect(room, 0);
    ASSERT_NE(app._matcher, nullptr);
    app._matcher->SetReceiving(true);
    ASSERT_TRUE(StepUntil([&] { return app._roster.players.size() == 3; }));
    // Closes the service's first connection, the only one this test opens.
    service.Command("close 1");
    // The client drops its matcher when it notices the loss, so the null pointer is the sign that
    // the error text and next state can be checked.
    ASSERT_TRUE(StepUntil([&] { return app._matcher == nullptr; }));
    EXPECT_EQ(app._script->_errorText, L"Connection to game server lost");
    EXPECT_EQ(app._script->GetNextState(), 109);
    // The loss may be logged in either of two ways, and both are accepted.
    EXPECT_TRUE(harness.LogContains(L"Networking exception caught: ") || harness.LogContains(L"disconnected."));
}

TEST_F(ClientSession, GameMessagesLeaveInTheirForm) {
    SignIn();
    RoomInfo room = Room();
    app.Connect(room, 0);
    ZarnMatcher* m = app._matcher;
    ASSERT_NE(m, nullptr);
    // Receiving is never switched on here, so the roster is filled by hand. The player must be on
    // it and included in scoring, or the answers below would not be sent.
    PlayerRecord me;
    me.SetName(L"tester");
    app._roster.AddPlayer(me);
    app._roster.SetIncludedInScoring(L"tester", true);
    auto* logic = new ZarnLogic(nullptr);
    auto* question = new QuestionRecord();
    question->_id = L"q7";
    logic->_questionSlots.push_back(question);
    // The survey answer below is sent with text alone; its id, q7, comes from the current
    // question.
    logic->_currentQuestion = question;
    app._script->_logic = logic;

    const unsigned start = m->_lastActivity;
    harness.Advance(100);
    m->SendCorrectAnswer(L"q7", L"a3");
    EXPECT_EQ(m->_lastActivity, start + 100) << "a correct answer counts as activity";
    harness.Advance(100);
    m->SendIncorrectAnswer(L"q7", L"a&b<c>d");
    EXPECT_EQ(m->_lastActivity, start + 200);
    harness.Advance(100);
    m->SendIncorrectAnswer(L"q7", L"");
    m->SendIncorrectAnswer(L"q7", L" ");
    // The clock stands at start + 300 by now, so an unchanged start + 200 shows that neither call
    // touched the activity time.
    EXPECT_EQ(m->_lastActivity, start + 200) << "a timed-out answer and a pass do not count";
    m->SendSurveyAnswer(L"x>y");
    m->SendReadyForSurveyQuestion();
    m->SendRoundReallyOver();
    EXPECT_TRUE(app._roster.players[0].finished);
    m->SendAdvanceRound();
    m->SendInGame();
    m->SendStartGame();
    m->SendLockRequest();
    m->SendBootVote(L"bob@x");

    // From here the two answers and the round-over must be held back, while the boot vote still
    // goes out.
    app._roster.SetIncludedInScoring(L"tester", false);
    m->SendCorrectAnswer(L"q7", L"a4");
    m->SendIncorrectAnswer(L"q7", L"no");
    m->SendRoundReallyOver();
    m->SendBootVote(L"end");
    // The last message sent; once it is recorded, everything sent before it on the same connection
    // is too, and the whole list can be compared.
    ASSERT_TRUE(service.WaitRecord("bp~end"));

    // In the payloads &, < and > travel as *amp;, *lt; and *gt;, so a&b<c>d becomes
    // a*amp;b*lt;c*gt;d. Of the four calls made after scoring was turned off, only bp~end appears.
    const std::vector<std::string> expected = {
        "srac~q7~a3", "srai~q7~a*amp;b*lt;c*gt;d", "srai~q7~", "srai~q7~ ", "ssa~q7~x*gt;y", "rsq~", "rro~",
        "nr~",        "ing~",                      "sg~",      "lr~",       "bp~bob@x",      "bp~end"};
    EXPECT_EQ(GamePayloads(), expected) << "nothing scored goes out while the player is not included";
    EXPECT_TRUE(harness.LogContains(L"ZarnMatcher::SendCorrectAnswer() - tester not included in scoring"));
    EXPECT_TRUE(harness.LogContains(L"Sending correct answer: srac~q7~a3"));

    m->SendLobbyChat(L"a<b");
    EXPECT_TRUE(service.WaitRecord("<lobbychat>a*lt;b</lobbychat>"));
    // The logic was put in by this test, so it is taken out again before TearDown() shuts the
    // client down, and the pointer is cleared so that nothing reaches the deleted object.
    delete app._script->_logic;
    app._script->_logic = nullptr;
}

TEST_F(ClientSession, AFailedSendMarksTheConnectionLost) {
    SignIn();
    RoomInfo room = Room();
    app.Connect(room, 0);
    ASSERT_NE(app._matcher, nullptr);
    ASSERT_TRUE(service.WaitRecord("carl"));
    service.Command("close 1");
    // Waits until the service reports the close, so that the sends below go to a connection
    // already closed at the other end.
    ASSERT_TRUE(service.WaitRecord("\"closed\""));
    // Sending on a socket the peer has closed fails sooner or later; none may escape.
    ASSERT_TRUE(StepUntil([&] {
        // The matcher can vanish during any frame, so it is checked before each send. Receiving
        // stays off in this test, which leaves the repeated sends to bring out the loss.
        if (app._matcher)
            app._matcher->SendLockRequest();
        return app._matcher == nullptr;
    }));
    EXPECT_EQ(app._script->GetNextState(), 109);
}
