/*
 * Checks what OrvoComm itself supplies, using a subclass that stubs the remaining operations and
 * records outgoing texts, and then the exception type WirloException. Multi-part sends are
 * expected to end as one joined string in the virtual one-string send, where the recorder catches
 * it. The exception cases throw and copy WirloException to pin which handlers it reaches and that
 * its text pointer travels unchanged.
 */
#include "comm/OrvoComm.h"
#include "comm/WirloException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

// With that base, existing handlers for std::exception would begin to catch it and the throw test
// below would fail.
static_assert(!std::is_base_of<std::exception, WirloException>::value, "must not be a std::exception");
static_assert(std::has_virtual_destructor<WirloException>::value, "");

namespace {

// Records what reaches the one-string send; the rest does nothing.
class RecordingComm : public OrvoComm {
public:
    void close() override { _closed = true; }
    void connectToServer(const std::string&) override {}
    std::string getBuildData() override { return ""; }
    std::string getHost() override { return ""; }
    void init(int, MessageBuilder*, MessageParser*) override {}
    bool isConnected() override { return !_closed; }
    bool isDone() override { return _closed; }
    using OrvoComm::send;
    // Declaring one send hides the base overloads of that name, so the using-declaration above
    // brings the multi-part ones back for calls on a RecordingComm.
    void send(const std::string& message) override { sent.push_back(message); }
    void sendRaw(const std::string& message) override { raw.push_back(message); }
    void setThrottle(long) override {}

    // Kept apart so that a test can tell a joined send from one that went through sendRaw.
    std::vector<std::string> sent, raw;
    bool _closed = false;
};

} // namespace

TEST(OrvoComm, OridDefaultsToMinusOne) {
    RecordingComm comm;
    EXPECT_EQ(comm.GetORID(), "-1");
    comm.SetORID("4711");
    EXPECT_EQ(comm.GetORID(), "4711");
    // An empty id is stored as given; it does not bring back the default "-1".
    comm.SetORID("");
    EXPECT_EQ(comm.GetORID(), "");
}

TEST(OrvoComm, MultiPartSendsConcatenateThroughTheSingleSend) {
    RecordingComm comm;
    OrvoComm& base = comm;
    base.send("a", "b", "c");
    // Parts are joined with no separator and an empty part adds nothing, so these four give "acd".
    base.send("a", "", "c", "d");
    base.send("<m2c>", "x", "y", "z", "</m2c>");
    EXPECT_EQ(comm.sent, (std::vector<std::string>{"abc", "acd", "<m2c>xyz</m2c>"}));
    EXPECT_TRUE(comm.raw.empty());
}

TEST(OrvoComm, NeverReportsAnUnexpectedDisconnect) {
    RecordingComm comm;
    OrvoComm& base = comm;
    EXPECT_FALSE(base.isDisconnectedUnexpectedly());
    base.killHeartbeat();
    base.ParseMessages();
    base.showGamemoveLogs(true);
    base.showBeatLogs(true);
    base.killWithExtremePrejudice();
    base.close();
    // A deliberate close does not count as an unexpected disconnect, and none of the calls above
    // may send a text of its own.
    EXPECT_FALSE(base.isDisconnectedUnexpectedly());
    EXPECT_TRUE(comm.sent.empty());
}

TEST(OrvoComm, InitWirloStartsTheNetworkLayer) {
    EXPECT_TRUE(OrvoComm::InitWirlo());
}

TEST(WirloException, CarriesCodeAndFixedTextPastStdExceptionHandlers) {
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"Could not connect to server", 1}, {"UnknownHostException while trying to resolve", 1},
        {"SDLNet_TCP_Send failed: ", 1},    {"Timeout error in readLine().", 2},
        {"reading from closed socket", 4},  {"Network error in readLine().", 4},
    };
    for (const Case& c : cases) {
        bool caughtAsStd = false;
        bool caught = false;
        try {
            // The inner try offers only a std::exception handler. The throw has to pass it and
            // land in the outer one, which leaves caughtAsStd false.
            try {
                throw WirloException(c.text, c.code);
            } catch (const std::exception&) {
                caughtAsStd = true;
            }
        } catch (const WirloException& e) {
            caught = true;
            // This compares the pointers, so an equal text at another address fails here; the text
            // must therefore outlive the exception, as a literal does.
            EXPECT_EQ(e._message, c.text); // the library's own text, not a copy
            EXPECT_STREQ(e._message, c.text);
            EXPECT_EQ(e._code, c.code);
        }
        EXPECT_FALSE(caughtAsStd) << c.text;
        EXPECT_TRUE(caught) << c.text;
    }
}

TEST(WirloException, CopiesBothFields) {
    const WirloException original("reading from closed socket", 4);
    // Starts with a different text and code, so the assignment has to replace both fields to pass.
    WirloException copy("Could not connect to server", 1);
    copy = original;
    const WirloException constructed(original);
    // The cast gives both list elements the same type, const pointer target included; without it
    // the list's element type could not be deduced.
    for (const WirloException* e : {static_cast<const WirloException*>(&copy), &constructed}) {
        EXPECT_EQ(e->_message, original._message);
        EXPECT_EQ(e->_code, 4);
    }
}
