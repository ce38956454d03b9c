// The socket streams against a loopback peer: line framing, the non-blocking partial line,
// time-outs, read failures that leave the socket to its owner, counted reads, and the
// bytes and log lines of a flush.

#include "LobbyTestPeer.h"
#include "comm/DataInputStream.h"
#include "comm/DataOutputStream.h"
#include "comm/WirloException.h"
#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

using lobbytest::LoopbackPeer;

namespace {

// Runs the socket input and output streams over a real loopback connection: the fixture holds the
// far end in _peer and the client's end in _socket. A test puts a stream on _socket, has _peer
// write or receive raw bytes, and checks the lines, counts, exception codes and log text that
// result. Reads with time-out 0 are repeated until something arrives, because the bytes may need a
// moment to cross.
class SocketStream : public ::testing::Test {
protected:
    // The port stays 0 when the peer could not bind or listen. The client connects before accept
    // runs, which works on one thread because the listening socket queues the connection. A failed
    // assertion here skips the test body but not TearDown, so _socket may still be null there.
    void SetUp() override {
        lobbytest::StartNetwork();
        ASSERT_NE(0, _peer.port());
        _socket = lobbytest::OpenClient(_peer.port());
        ASSERT_NE(nullptr, _socket);
        ASSERT_TRUE(_peer.accept());
    }
    void TearDown() override {
        // The streams never close the socket on their own: the test, as its owner, does it once.
        if (_socket)
            delete _socket;
    }
    // Reads with time-out 0 until a line comes or the bound passes.
    std::string nextLine(DataInputStream &in) {
        // Each try overwrites the line, so the last one read is returned. If the bound passes it
        // is empty, and the caller's comparison fails.
        std::string line;
        lobbytest::PumpUntil([&] { line = in.readLine(0); }, [&] { return !line.empty(); });
        return line;
    }

    LoopbackPeer _peer;
    // Owned by the fixture; the streams only borrow it.
    TcpSocket *_socket = nullptr;
};

// Turns a throw into a value: the code of a WirloException, or 0 when the action ends normally.
// The message is written only on a throw, and other exception types pass through.
int CodeOf(const std::function<void()> &action, std::string *message = nullptr) {
    try {
        action();
    } catch (const WirloException &e) {
        if (message)
            *message = e._message;
        return e._code;
    }
    return 0;
}

} // namespace

TEST_F(SocketStream, ReadLineWithNothingPendingReturnsEmptyAtOnce) {
    DataInputStream in(_socket);
    // The peer is connected but silent. Time-out 0 only looks, so an empty result is normal here,
    // while a positive time-out that runs out throws code 2.
    EXPECT_EQ("", in.readLine(0));
    EXPECT_FALSE(in.isReady(0));
}

TEST_F(SocketStream, LinesKeepTheirTerminatorAndComeOneAtATime) {
    DataInputStream in(_socket);
    // Both the newline and the NUL end a line. The array holds a NUL in its middle, so the length
    // comes from sizeof, less the literal's own closing NUL; a plain C string would stop after
    // "<c2m/>".
    const char bytes[] = "abc\n<c2m/>\0last\n";
    _peer.write(std::string(bytes, sizeof bytes - 1));
    EXPECT_EQ("abc\n", nextLine(in));
    EXPECT_EQ(std::string("<c2m/>\0", 7), nextLine(in));
    EXPECT_EQ("last\n", nextLine(in));
    EXPECT_EQ("", in.readLine(0));
}

TEST_F(SocketStream, TimeoutThrowsCodeTwoAndLeavesTheStreamUsable) {
    DataInputStream in(_socket);
    std::string message;
    EXPECT_EQ(2, CodeOf([&] { in.readLine(20); }, &message));
    EXPECT_EQ("Timeout error in readLine().", message);
    _peer.write("after\n");
    EXPECT_EQ("after\n", in.readLine(lobbytest::WAIT_MS));
}

TEST_F(SocketStream, HalfALineIsBufferedAndHandedOnWholeWhenItEnds) {
    DataInputStream in(_socket);
    _peer.write("<c2m><chat");
    // Waits until the half has arrived; otherwise the next read could return empty just because
    // nothing was there yet.
    ASSERT_TRUE(in.isReady(lobbytest::WAIT_MS));
    EXPECT_EQ("", in.readLine(0)); // takes the half in, does not wait for the rest
    EXPECT_EQ("", in.readLine(0));
    _peer.write("-msg/></c2m>\n");
    EXPECT_EQ("<c2m><chat-msg/></c2m>\n", nextLine(in));
}

TEST_F(SocketStream, ReadLineWithTimeoutWaitsForTheRestOfABegunLine) {
    DataInputStream in(_socket);
    _peer.write("begun");
    // The rest is sent 30 ms later, normally while readLine is already waiting with "begun" in
    // hand.
    std::thread rest([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        _peer.write(" and ended\n");
    });
    EXPECT_EQ("begun and ended\n", in.readLine(lobbytest::WAIT_MS));
    rest.join();
}

TEST_F(SocketStream, PeerClosingMidLineFailsWithCodeFourAndEveryLaterReadToo) {
    fw::test::LogCapture log;
    DataInputStream in(_socket);
    _peer.write("<c2m><lob");
    _peer.closeClient();
    std::string message;
    int code = 0;
    // The first tries may return empty and leave code at 0; the loop ends when the read meets the
    // end of the connection.
    lobbytest::PumpUntil([&] { code = CodeOf([&] { in.readLine(0); }, &message); },
                         [&] { return code != 0; });
    EXPECT_EQ(4, code);
    EXPECT_EQ("Network error in readLine().", message);
    EXPECT_FALSE(in.holdsSocket());

    // The stream has let go of its socket, so later reads fail with a text of their own; isReady
    // keeps the readLine text.
    EXPECT_EQ(4, CodeOf([&] { in.readLine(0); }, &message));
    EXPECT_EQ("reading from closed socket", message);
    EXPECT_EQ(4, CodeOf([&] { in.readString(10); }, &message));
    EXPECT_EQ("reading from closed socket", message);
    char buffer[4];
    EXPECT_EQ(4, CodeOf([&] { in.readBytes(buffer, 4); }, &message));
    EXPECT_EQ("reading from closed socket", message);
    EXPECT_EQ(4, CodeOf([&] { in.isReady(0); }, &message));
    EXPECT_EQ("Network error in readLine().", message);
    // TearDown closes the socket: under the sanitizer a second close would be reported.
}

TEST_F(SocketStream, LineOfOneMebibyteIsTakenOneByteMoreFailsAndIsLogged) {
    fw::test::LogCapture log;
    DataInputStream in(_socket);
    const std::string longest(DataInputStream::MAX_LINE, 'x');
    // Over two mebibytes may be more than the system buffers hold, so the write has its own
    // thread; on this one it could block before any read began. The second line has one byte too
    // many and no terminator.
    std::thread writer([&] { _peer.write(longest + "\n" + longest + "y"); });

    std::string line;
    lobbytest::PumpUntil([&] { line = in.readLine(0); }, [&] { return !line.empty(); });
    // The limit counts the bytes before the terminator, so 1048576 bytes plus the newline still
    // pass.
    EXPECT_EQ(longest + "\n", line);

    int code = 0;
    lobbytest::PumpUntil([&] { code = CodeOf([&] { in.readLine(0); }); }, [&] { return code != 0; });
    writer.join();
    EXPECT_EQ(4, code);
    EXPECT_TRUE(log.Contains(L"ERROR: readLine: line longer than 1048576 bytes"));
    EXPECT_FALSE(in.holdsSocket());
}

TEST_F(SocketStream, CountedReadsTakeBufferedBytesFirstAndStopAtTheCount) {
    DataInputStream in(_socket);
    const std::string body(5000, 'b');
    _peer.write("HTTP/1.0 200 OK\r\n" + body);
    EXPECT_EQ("HTTP/1.0 200 OK\r\n", in.readLine(lobbytest::WAIT_MS));
    // readLine may already have taken part of the body along with the header line. Of the 5000
    // bytes, 3000 go here and 1500 to readBytes, which leaves 500 unread.
    EXPECT_EQ(std::string(3000, 'b'), in.readString(3000));

    char bytes[3000];
    std::memset(bytes, '-', sizeof bytes);
    EXPECT_EQ(1500, in.readBytes(bytes, 1500));
    EXPECT_EQ(std::string(1500, 'b'), std::string(bytes, 1500));
    // The dash from memset is still there, so nothing was written past the count.
    EXPECT_EQ('-', bytes[1500]);
}

TEST_F(SocketStream, CountedReadsReturnWhatCameWhenThePeerCloses) {
    DataInputStream in(_socket);
    _peer.write("short");
    _peer.closeClient();
    char bytes[64];
    std::memset(bytes, '-', sizeof bytes);
    // Asked for 64, it returns the 5 that came: a close ends a counted read early without an
    // exception, unlike a close in the middle of a line.
    EXPECT_EQ(5, in.readBytes(bytes, 64));
    EXPECT_EQ("short", std::string(bytes, 5));
    EXPECT_EQ('-', bytes[5]);
}

TEST_F(SocketStream, FlushSendsTheTextAndOneNulOnlyWhenAsked) {
    struct Case {
        std::string text;
        bool withNul;
        std::string wire;
    };
    // The last text has 20 characters, and length 21 takes in the NUL. An empty text with the NUL
    // asked for still sends one byte.
    const Case cases[] = {
        {"", true, std::string(1, '\0')},
        {"abc", false, "abc"},
        {"<m2c><logout/></m2c>", true, std::string("<m2c><logout/></m2c>\0", 21)},
    };
    for (const Case &c : cases) {
        DataOutputStream out(_socket);
        out.write(c.text);
        out.flush(c.withNul);
        EXPECT_EQ("", out.text());
        EXPECT_EQ(c.wire, _peer.receive(c.wire.size())) << c.text;
    }
    // Nothing beyond what each flush owed.
    DataOutputStream marker(_socket);
    // A surplus byte from an earlier flush would reach the peer ahead of the marker, and the check
    // would see it instead of "!".
    marker.write("!");
    marker.flush(false);
    EXPECT_EQ("!", _peer.receive(1));
}

TEST_F(SocketStream, FlushLogsFromTheFirstElementWithThePasswordMasked) {
    fw::test::LogCapture log;
    DataOutputStream out(_socket);
    // The leading x goes out on the wire, but the logged text starts at the first "<" and so
    // leaves it out.
    const std::string login = "x<login><player>p</player><password>s3cret</password></login>";
    out.write(login);
    out.flush(true);
    EXPECT_EQ(login + '\0', _peer.receive(login.size() + 1)); // the wire keeps the secret
    EXPECT_EQ(1, log.Count(L"Info: MESSAGE OUT: "));
    EXPECT_TRUE(log.Contains(L"Info: <login><player>p</player><password>***</password></login>"));
    EXPECT_FALSE(log.Contains(L"s3cret"));
}

TEST_F(SocketStream, FailedSendThrowsCodeOneAndKeepsTheText) {
    fw::test::LogCapture log;
    _peer.closeClient();
    int code = 0;
    std::string message;
    std::string kept;
    // The first sends after the peer went may still be accepted by the system.
    lobbytest::PumpUntil(
        [&] {
            DataOutputStream out(_socket);
            out.write("<m2c><heartbeat/></m2c>");
            code = CodeOf([&] { out.flush(true); }, &message);
            // Copied out here because the stream ends with each try. A failed flush keeps its
            // text, whereas a successful one empties it.
            kept = out.text();
        },
        [&] { return code != 0; });
    EXPECT_EQ(1, code);
    EXPECT_EQ("SDLNet_TCP_Send failed: ", message);
    EXPECT_EQ("<m2c><heartbeat/></m2c>", kept);
    EXPECT_TRUE(log.Contains(L"Info: SDLNet_TCP_Send failed: "));
}

TEST_F(SocketStream, SendsAfterThePeerLeftFailWithoutEndingTheProcess) {
    _peer.closeClient();
    // Each call builds a new stream on the same socket, so a later failure comes from the
    // connection and not from what an earlier stream remembers.
    auto flush = [&] {
        DataOutputStream out(_socket);
        out.write("<m2c><heartbeat/></m2c>");
        return CodeOf([&] { out.flush(true); });
    };
    int code = 0;
    lobbytest::PumpUntil([&] { code = flush(); }, [&] { return code != 0; });
    ASSERT_EQ(1, code);
    // A failed send leaves the connection as it was, so more sends may follow; each fails the
    // same way (the network start keeps SIGPIPE from ending the process).
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, flush());
}

TEST(SocketStreamNoSocket, EveryReadOfAStreamWithoutSocketThrowsCodeFour) {
    // A plain TEST without the fixture: no peer or network start is needed, since the reads fail
    // for want of a socket.
    DataInputStream in(nullptr);
    EXPECT_EQ(4, CodeOf([&] { in.readLine(0); }));
    EXPECT_EQ(4, CodeOf([&] { in.readString(1); }));
    EXPECT_EQ(4, CodeOf([&] { in.isReady(0); }));
    in.close(); // nothing held: nothing happens
}
