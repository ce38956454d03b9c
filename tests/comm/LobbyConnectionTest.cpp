// The lobby connection over a loopback peer: address forms, the handshake, the outgoing
// queue and its batches, the heartbeat on the fake clock, the reader, and connect and read
// failures with the socket closed exactly once.

#include "LobbyTestPeer.h"
#include "comm/MessageBuilder.h"
#include "comm/MessageParser.h"
#include "comm/OrvoCommSingleSocket.h"
#include "comm/OrvoInputSingleSocket.h"
#include "comm/WirloException.h"
#include "framework/testing/FakeClockScope.h"
#include "framework/testing/LogCapture.h"
#include "tests/support/SilentPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

using lobbytest::Frame;
using lobbytest::HEADER;
using lobbytest::LoopbackPeer;

namespace {

// The heartbeat tests compare this text with what the peer reads, so the builder below has to
// return exactly the same string.
const std::string HEARTBEAT = "<m2c><heartbeat/></m2c>";

// Gives the connection the one text it cannot make up itself: when a heartbeat is due, the wire
// carries what getHeartbeatMessage() returns.
class HeartbeatBuilder : public MessageBuilder {
public:
    std::string getMessagePrefix() override { return "<m2c>"; }
    std::string getMessageSuffix() override { return "</m2c>"; }
    std::string getHeartbeatMessage() override { return HEARTBEAT; }
};

// Keeps the messages in the order they were handed over, so a test can check both the count and
// the position of each one.
class RecordingParser : public MessageParser {
public:
    std::vector<std::string> parsed;
    bool parseMessage(const std::string &message) override {
        parsed.push_back(message);
        return true;
    }
};

// Opens the connection's steps to the test and lets it start a reader of the test's own.
class TestConnection : public OrvoCommSingleSocket {
public:
    // The reader is borrowed: it has to outlive the connection, which is why the tests declare it
    // first. Without one, reader() returns null.
    explicit TestConnection(OrvoInputSingleSocket *input = nullptr)
        : OrvoCommSingleSocket(nullptr), _input(input) {}
    // The thread calls reader(): it must be gone before this class's part of the object.
    ~TestConnection() override {
        // Once this body ends, a virtual call to reader() lands in the base class and _input no
        // longer exists, so the thread has to end here and not in the base destructor.
        close();
        Stop();
    }
    using OrvoCommSingleSocket::enqueue;
    using OrvoCommSingleSocket::getHostAndPortFromURI;

protected:
    OrvoInputSingleSocket *reader() override { return _input; }

private:
    OrvoInputSingleSocket *_input;
};

// Turns a throw into a value that a test can inspect after the call. Only WirloException is
// caught; another exception type passes through and fails the test.
WirloException Thrown(const std::function<void()> &action) {
    try {
        action();
    } catch (const WirloException &e) {
        return e;
    }
    // Code 0 stands for "nothing was thrown". That works because the failures expected here carry
    // the codes 1 and 4.
    return WirloException("", 0);
}

class LobbyConnection : public ::testing::Test {
protected:
    void SetUp() override { lobbytest::StartNetwork(); }

    // Connects the connection to the peer and takes the handshake off the wire.
    void connect(TestConnection &connection) {
        // The builder and parser are handed over before connecting, an order that every test here
        // keeps.
        connection.init(0, &_builder, &_parser);
        connection.connectToServer(_peer.url());
        ASSERT_TRUE(_peer.accept());
        // Taking the header off here means that the next frame a test reads is the first one it
        // caused itself. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(Frame(HEADER), _peer.frame());
    }
    // Proves that nothing was written before the marker.
    void expectNothingSent(TestConnection &connection) {
        // The stream keeps the order of writes, so an unwanted earlier message would come back as
        // the first frame and fail the comparison. No timed wait for silence is needed.
        connection.sendRaw("<mark/>");
        EXPECT_EQ(Frame("<mark/>"), _peer.frame());
    }

    // Declared first, so the fake clock is in place before the other members are built and goes
    // away after them. Connections are locals of the test bodies and are gone before all of these.
    fw::test::FakeClockScope _clock;
    LoopbackPeer _peer;
    HeartbeatBuilder _builder;
    RecordingParser _parser;
};

} // namespace

TEST_F(LobbyConnection, FirstBytesAreTheHeaderAndOneNul) {
    fw::test::LogCapture log;
    TestConnection connection;
    connection.init(0, &_builder, &_parser);
    // A scheme and a path surround the peer's plain host and port; the connection has to strip
    // both to reach it.
    connection.connectToServer("http://" + _peer.url() + "/lobby/path");
    ASSERT_TRUE(_peer.accept());
    // The 58 bytes are the header text and its closing NUL. Reading by count below, instead of up
    // to a NUL, compares the terminator as well.
    EXPECT_EQ(58u, Frame(HEADER).size());
    EXPECT_EQ(Frame(HEADER), _peer.receive(58));
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ("127.0.0.1", connection.getHost());
    EXPECT_EQ(_peer.port(), connection.getPort());
    EXPECT_EQ("Lobby", connection.getTypeName());
    EXPECT_TRUE(log.Contains(L"Info: ORVOCOMM-CONNECT: "));
    EXPECT_TRUE(log.Contains(L"Info: connecting, host: 127.0.0.1"));
    EXPECT_TRUE(log.Contains(L"Info: " + Debug::S2WS(HEADER)));
    // Its thread does no work, so it is done almost at once.
    EXPECT_TRUE(lobbytest::PumpUntil([] {}, [&] { return connection.isDone(); }));
}

TEST_F(LobbyConnection, AddressFormsGiveHostAndPort) {
    struct Case {
        const char *url;
        const char *host;
        uint16_t port;
    };
    // Port 80 is the fallback whenever the port is missing, is not wholly a number or lies outside
    // 1 to 65535: "12abc" gives 80 and not 12, and 65536 must be refused before it is narrowed to
    // 16 bits, where it would become 0. A colon inside the path, as in "/path/x:1", is not a port
    // separator.
    const Case cases[] = {
        {"lobby.example:11999", "lobby.example", 11999},
        {"lobby.example:11999/path/x:1", "lobby.example", 11999},
        {"lobby.example", "lobby.example", 80},
        {"http://lobby.example:11999/p", "lobby.example", 11999},
        {"lobby.example:abc", "lobby.example", 80},
        {"lobby.example:12abc", "lobby.example", 80},
        {"lobby.example:0", "lobby.example", 80},
        {"lobby.example:65536", "lobby.example", 80},
        {"lobby.example:-1", "lobby.example", 80},
        {"lobby.example:", "lobby.example", 80},
        {"lobby.example:65535", "lobby.example", 65535},
    };
    for (const Case &c : cases) {
        TestConnection connection;
        // Parsing alone sets the host and port, so these names are never looked up or connected
        // to.
        connection.getHostAndPortFromURI(c.url);
        EXPECT_EQ(c.host, connection.getHost()) << c.url;
        EXPECT_EQ(c.port, connection.getPort()) << c.url;
    }
}

TEST_F(LobbyConnection, EmptyUrlMakesNoConnectionAndNoError) {
    TestConnection connection;
    connection.init(0, &_builder, &_parser);
    // An empty address is a valid way to have no connection: the call returns without throwing,
    // and the later calls have to cope with the absent socket.
    connection.connectToServer("");
    EXPECT_FALSE(connection.isConnected());
    EXPECT_TRUE(connection.isDone());
    connection.send("<m2c><logout/></m2c>"); // dropped
    // 30000 is past the heartbeat interval of 25000, so a connected client would send one on the
    // next call.
    _clock.Advance(30000);
    connection.ParseMessages(); // no heartbeat to nowhere
    EXPECT_FALSE(_peer.accept(0));
}

TEST_F(LobbyConnection, SingleMessageGoesOutUnchangedWithOneNul) {
    TestConnection connection;
    connect(connection);
    connection.send("<m2c><logout/></m2c>");
    // The explicit length of 21 is needed, because a string built from the bare literal would stop
    // before the NUL: 20 characters of text and the terminator.
    EXPECT_EQ(std::string("<m2c><logout/></m2c>\0", 21), _peer.receive(21));
    connection.send("<m2c>", "<chat/>", "</m2c>"); // joined into one message
    EXPECT_EQ(Frame("<m2c><chat/></m2c>"), _peer.frame());
    expectNothingSent(connection);
}

TEST_F(LobbyConnection, BatchOfSeveralMessagesIsWrapped) {
    struct Case {
        std::vector<std::string> queued;
        std::string wire;
    };
    // The first message's tag becomes the outer element, and each message keeps its own tag with
    // an "m" added: a g2c message followed by an m2c one gives <g2c> around <g2cm> and <m2cm>. If
    // a message lacks such a tag, as "plain" does in the last row, the texts are only joined in
    // order.
    const Case cases[] = {
        {{"<g2c><move>1</move></g2c>", "<m2c><chat/></m2c>"},
         "<g2c><g2cm><move>1</move></g2cm><m2cm><chat/></m2cm></g2c>"},
        {{"<m2c><a/></m2c>", "<m2c><b/></m2c>"}, "<m2c><m2cm><a/></m2cm><m2cm><b/></m2cm></m2c>"},
        {{"<f2c>x</f2c>", "<f2c>y</f2c>", "<f2c>z</f2c>"},
         "<f2c><f2cm>x</f2cm><f2cm>y</f2cm><f2cm>z</f2cm></f2c>"},
        {{"<m2c><a/></m2c>", "plain"}, "<m2c><a/></m2c>plain"},
    };
    TestConnection connection;
    connect(connection);
    for (const Case &c : cases) {
        for (const std::string &message : c.queued)
            connection.enqueue(message);
        // The whole batch leaves as one frame. The same connection serves all rows, so a message
        // left over from one row would show up in the next one's frame.
        connection.SendQueuedMessages();
        EXPECT_EQ(Frame(c.wire), _peer.frame()) << c.wire;
    }
    connection.SendQueuedMessages(); // the queue is empty now
    expectNothingSent(connection);
}

TEST_F(LobbyConnection, HeartbeatAfterTheIntervalOnlyAndAtOnceAfterAWarning) {
    TestConnection connection;
    connect(connection);
    // Exactly 25000 is not enough; the heartbeat is due only once more than that has passed, which
    // the single extra tick below supplies.
    _clock.Advance(25000);
    connection.ParseMessages();
    expectNothingSent(connection);

    connection.send("<m2c><chat/></m2c>"); // traffic does not reset the interval
    _peer.frame();
    _clock.Advance(1);
    connection.ParseMessages();
    EXPECT_EQ(Frame(HEARTBEAT), _peer.frame());
    // Sending the heartbeat restarts the interval, so a second call at the same tick stays silent.
    connection.ParseMessages();
    expectNothingSent(connection);

    // The request is made on the class and not on this connection. The next ParseMessages() uses
    // it up, so it yields one heartbeat although no time has passed.
    OrvoCommSingleSocket::TriggerHeartBeat();
    connection.ParseMessages();
    EXPECT_EQ(Frame(HEARTBEAT), _peer.frame());
    connection.ParseMessages();
    expectNothingSent(connection);
}

TEST_F(LobbyConnection, HeartbeatIntervalSurvivesTheTickCounterWrapping) {
    // Set before connecting, so that the interval starts 10000 ticks short of the 32-bit limit.
    // After 25000 more the counter reads 14999, yet the unsigned difference is still 25000, so
    // nothing may be sent until one more tick.
    _clock.Clock().Set(0xFFFFFFFFu - 10000);
    TestConnection connection;
    connect(connection);
    _clock.Advance(25000); // past the wrap, exactly the interval
    connection.ParseMessages();
    expectNothingSent(connection);
    _clock.Advance(1);
    connection.ParseMessages();
    EXPECT_EQ(Frame(HEARTBEAT), _peer.frame());
}

TEST_F(LobbyConnection, AfterCloseSendsAreDroppedQuietly) {
    TestConnection connection;
    connect(connection);
    connection.close();
    EXPECT_FALSE(connection.isConnected());
    // All three ways of writing have to return without throwing once the socket is closed; the
    // peer's empty pending data then shows that none of them got through.
    connection.send("<m2c><logout/></m2c>");
    connection.sendRaw("<m2c><logout/></m2c>");
    connection.heartbeat();
    EXPECT_TRUE(_peer.clientClosed());
    EXPECT_EQ("", _peer.pending());
    connection.close(); // a second close leaves the gone socket alone
}

TEST_F(LobbyConnection, RefusedConnectionThrowsCouldNotConnect) {
    fw::test::LogCapture log;
    const std::string url = _peer.url();
    // Closing a listener that was just bound gives a port where a connect is refused, without
    // relying on a fixed port number.
    _peer.closeListener(); // nothing listens there now
    TestConnection connection;
    connection.init(0, &_builder, &_parser);
    const WirloException e = Thrown([&] { connection.connectToServer(url); });
    EXPECT_EQ(1, e._code);
    EXPECT_STREQ("Could not connect to server", e._message);
    EXPECT_TRUE(log.Contains(L"Info: Could not open Socket to 127.0.0.1"));
    EXPECT_FALSE(connection.isConnected());
}

TEST_F(LobbyConnection, AHostThatNeverCompletesTheConnectFailsWithinTheBoundWhileTheHookRuns) {
    testsupport::NeverConnectingPeer silent;
    // If a connect to this peer would not hang, the time limit would go untested, so the test
    // stops here.
    ASSERT_TRUE(silent.Full()) << "the loopback trick no longer makes a connect hang";
    int waits = 0;
    // The setting belongs to the class and outlives this test, and the hook refers to a local
    // variable. It is therefore put back right after the connect, before any check.
    OrvoCommSingleSocket::SetConnectWait(300, [&waits] { ++waits; });
    fw::test::LogCapture log;
    TestConnection connection;
    connection.init(0, &_builder, &_parser);
    // Real time is measured here, apart from the fixture's fake clock. The limit of 5000 below is
    // loose: it checks that the wait is bounded at all, not how exactly.
    const auto start = std::chrono::steady_clock::now();
    const WirloException e = Thrown([&] { connection.connectToServer(silent.Host()); });
    const auto took = std::chrono::steady_clock::now() - start;
    OrvoCommSingleSocket::SetConnectWait(0, nullptr);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000);
    EXPECT_EQ(1, e._code);
    EXPECT_STREQ("Could not connect to server", e._message);
    EXPECT_TRUE(log.Contains(L"Info: Could not open Socket to 127.0.0.1: the connect took too long"));
    EXPECT_GT(waits, 1) << "the caller's wait hook runs while the connect waits";
    EXPECT_FALSE(connection.isConnected());
}

TEST_F(LobbyConnection, UnresolvableHostThrowsUnknownHost) {
    TestConnection connection;
    connection.init(0, &_builder, &_parser);
    // The .invalid domain is reserved and never resolves. The code is 1, as for a refused
    // connection, so only the text tells the two failures apart.
    const WirloException e = Thrown([&] { connection.connectToServer("no-such-host.invalid:11999"); });
    EXPECT_EQ(1, e._code);
    EXPECT_STREQ("UnknownHostException while trying to resolve", e._message);
    EXPECT_FALSE(connection.isConnected());
}

TEST_F(LobbyConnection, ReaderQueuesOneTrimmedLinePerCall) {
    fw::test::LogCapture log;
    OrvoInputSingleSocket reader;
    TestConnection connection(&reader);
    connect(connection);

    reader.Receive(); // nothing pending: back at once
    EXPECT_TRUE(_parser.parsed.empty());

    // The first line has blanks around it and ends in CR LF, the second ends in a NUL: both
    // endings close a line. The NUL is added as a character, because inside the literal it would
    // cut the string short.
    _peer.write(std::string("  <c2m><a/></c2m>\r\n<c2m><b/></c2m>") + '\0');
    const std::string game = "<c2m><lobbygame>q~42~secret-answer</lobbygame></c2m>";
    _peer.write(game + "\n<c2m><login-result><session-id>S-123</session-id></login-result></c2m>\n");
    // One round takes at most one line from the socket into the queue and then hands the queue to
    // the parser.
    auto receive = [&] {
        reader.Receive();
        connection.ParseMessages();
    };
    // The exact count matters: if one call took two lines, the size would jump from 0 to 2, the
    // condition would never hold and the pump would give up.
    ASSERT_TRUE(lobbytest::PumpUntil(receive, [&] { return _parser.parsed.size() == 1; }));
    EXPECT_EQ("<c2m><a/></c2m>", _parser.parsed[0]);
    ASSERT_TRUE(lobbytest::PumpUntil(receive, [&] { return _parser.parsed.size() == 4; }));
    EXPECT_EQ("<c2m><b/></c2m>", _parser.parsed[1]);
    EXPECT_EQ(game, _parser.parsed[2]); // queued whole
    EXPECT_EQ("<c2m><login-result><session-id>S-123</session-id></login-result></c2m>", _parser.parsed[3]);

    EXPECT_TRUE(log.Contains(L"Info: IN: <c2m><a/></c2m>"));
    // The log has the game line once and cut off after its second field, while the parser got the
    // full text. The session id is likewise masked only in the log.
    EXPECT_EQ(1, log.Count(L"Info: IN: <c2m><lobbygame>q~42"));
    EXPECT_FALSE(log.Contains(L"secret-answer"));
    EXPECT_TRUE(log.Contains(L"Info: IN: <c2m><login-result><session-id>***</session-id>"));
    EXPECT_FALSE(log.Contains(L"S-123"));
}

TEST_F(LobbyConnection, ReadFailureClosesTheConnectionOnce) {
    OrvoInputSingleSocket reader;
    // Held by pointer so that the test can destroy the connection while the reader is still alive.
    auto connection = std::make_unique<TestConnection>(&reader);
    connect(*connection);
    _peer.write("<c2m><lobby><re");
    _peer.closeClient();

    // The close may reach the reader only after several calls, so each round stores its result
    // until a real failure replaces code 0.
    WirloException failure("", 0);
    lobbytest::PumpUntil([&] { failure = Thrown([&] { reader.Receive(); }); },
                         [&] { return failure._code != 0; });
    EXPECT_EQ(4, failure._code);
    EXPECT_STREQ("Network error in readLine().", failure._message);
    EXPECT_FALSE(connection->isConnected());  // counts itself closed
    EXPECT_TRUE(_parser.parsed.empty());      // the broken line is lost
    connection->send("<m2c><logout/></m2c>"); // dropped, no write to the gone socket
    // The first failure is reported as a network error; a further call meets the closed socket and
    // gets a different text under the same code 4.
    const WirloException later = Thrown([&] { reader.Receive(); });
    EXPECT_EQ(4, later._code);
    EXPECT_STREQ("reading from closed socket", later._message);
    connection->close();
    connection.reset(); // the sanitizer build reports any second close
}
