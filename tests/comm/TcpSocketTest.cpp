// The bounded opening of a socket: a numeric address needs no lookup, a name goes through
// the lookup, and neither a lookup that never ends nor a connect that never completes holds
// the caller past its time-out. Every wait is bounded in real time.

#include "LobbyTestPeer.h"
#include "comm/TcpSocket.h"
#include "tests/support/SilentPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// A lookup can still be running after Open has given up on it, so the counter and the flag it
// shares with the test are atomic.
std::atomic<int> lookups{0};
std::atomic<bool> lookupReleased{false};

// Fills in the address whatever the name is; the return value alone decides, so "other.test" fails
// although an address was written.
bool LoopbackResolver(const std::string& host, uint32_t& address) {
    ++lookups;
    address = htonl(INADDR_LOOPBACK);
    return host == "lobby.test";
}

// A lookup that does not end until the test lets it (or 10 s have passed).
bool HangingResolver(const std::string&, uint32_t&) {
    ++lookups;
    // Sleeps in steps of 10 ms so that a release is noticed soon after the flag is set.
    for (int i = 0; i < 1000 && !lookupReleased; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return false;
}

class TcpSocketTest : public ::testing::Test {
protected:
    void SetUp() override { lookups = 0; }
    // Releases a lookup that outlived its Open, so that it does not linger into later tests, and
    // takes the test's resolver out again.
    void TearDown() override {
        lookupReleased = true;
        TcpSocket::SetResolver(nullptr);
    }
};

long long MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST_F(TcpSocketTest, NumericAddressesNeedNoLookupAndNamesGoThroughIt) {
    lobbytest::LoopbackPeer peer;
    TcpSocket::SetResolver(LoopbackResolver);
    std::string error;
    std::unique_ptr<TcpSocket> numeric(TcpSocket::Open("127.0.0.1", peer.port(), 5000, error));
    ASSERT_NE(numeric, nullptr) << error;
    EXPECT_EQ(lookups, 0);
    // The first connection is accepted and closed before the second is opened, so the next accept
    // belongs to the named one.
    ASSERT_TRUE(peer.accept());
    peer.closeClient();

    std::unique_ptr<TcpSocket> named(TcpSocket::Open("lobby.test", peer.port(), 5000, error));
    ASSERT_NE(named, nullptr) << error;
    // The count is still from the start of the test: the numeric address added nothing, the name
    // added one.
    EXPECT_EQ(lookups, 1);
    ASSERT_TRUE(peer.accept());

    bool lookupFailed = false;
    EXPECT_EQ(TcpSocket::Open("other.test", peer.port(), 5000, error, &lookupFailed), nullptr);
    EXPECT_TRUE(lookupFailed);
    EXPECT_EQ(error, "unknown host");
}

TEST_F(TcpSocketTest, NeitherAHangingLookupNorAConnectThatNeverCompletesOutlastsTheBound) {
    testsupport::NeverConnectingPeer silent;
    ASSERT_TRUE(silent.Full()) << "the loopback trick no longer makes a connect hang";
    // The TearDown of an earlier test leaves this flag true, and then the lookup would return
    // false at once instead of hanging.
    lookupReleased = false;
    TcpSocket::SetResolver(HangingResolver);
    const struct {
        const char* what;
        std::string host;
        bool lookupFails;
        const char* error;
    } cases[] = {
        {"a lookup that never ends", "lobby.test", true, "the name lookup took too long"},
        {"a connect that never completes", "127.0.0.1", false, "the connect took too long"},
    };
    for (const auto& c : cases) {
        int waits = 0;
        std::string error;
        // Starts as the opposite of the expected value, so the check below passes only if Open
        // writes the flag.
        bool lookupFailed = !c.lookupFails;
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<TcpSocket> socket(
            TcpSocket::Open(c.host, silent.Port(), 300, error, &lookupFailed, [&waits] { ++waits; }));
        // Far above the 300 ms time-out to allow for a slow machine, yet below the 10 s the lookup
        // can take, so an Open that waited for the lookup would fail here.
        EXPECT_LT(MsSince(start), 5000) << c.what;
        EXPECT_EQ(socket, nullptr) << c.what;
        EXPECT_EQ(lookupFailed, c.lookupFails) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_GT(waits, 1) << c.what << ": the caller's wait hook runs while it waits";
    }
}

TEST_F(TcpSocketTest, ARefusedConnectFailsAtOnceWithTheSystemsReason) {
    // Takes a port that was just in use and lets its peer go at the end of the block, so that the
    // connect finds no listener there.
    uint16_t port;
    {
        lobbytest::LoopbackPeer gone;
        port = gone.port();
    }
    std::string error;
    // Starts true to show that Open clears it when the connect, not the lookup, is what failed.
    bool lookupFailed = true;
    EXPECT_EQ(TcpSocket::Open("127.0.0.1", port, 5000, error, &lookupFailed), nullptr);
    EXPECT_FALSE(lookupFailed);
    EXPECT_EQ(error, "Connection refused");
}
