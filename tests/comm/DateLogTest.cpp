/*
 * Checks the two texts a Date gives, a readable one and a packed one for the server, at fixed
 * moments, in local time and for the present, and then the lines that Log writes. FixedDate passes
 * a chosen moment to Date's own Capture, so the expected texts can be constants. LogCapture
 * collects what is logged while it is in scope. The local-time test changes the TZ variable of the
 * whole process and must put it back for later tests.
 */
#include "comm/Date.h"
#include "comm/Log.h"

#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A date set to a chosen moment instead of now.
class FixedDate : public Date {
public:
    FixedDate(int32_t seconds, bool local) { Capture(seconds, local); }
    int32_t Seconds() const { return _seconds; }
    const Fields& GetFields() const { return _fields; }
};

// yyyy:mm:dd:hh:mm:ss
bool IsReadableForm(const std::string& text) {
    if (text.size() != 19)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Colons stand at 4, 7, 10, 13 and 16. The test for i >= 4 must come first, as i is
        // unsigned and i - 4 would wrap.
        const bool colon = i >= 4 && (i - 4) % 3 == 0;
        if (colon ? text[i] != ':' : !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

} // namespace

TEST(Date, BothFormsOfAMoment) {
    struct Case {
        int32_t seconds;
        const char* readable;
        // Years since 1900 in four digits, then the month counted from 0: October 2004 begins with
        // 0104 and 09.
        const char* server;
    } cases[] = {
        {1096899907, "2004:10:04:14:25:07", "01040904142507"}, // 4 October 2004, 14:25:07 UTC
        {946684800, "2000:01:01:00:00:00", "01000001000000"},  // midnight, 1 January
        {0, "1970:01:01:00:00:00", "00700001000000"},
        {1609459199, "2020:12:31:23:59:59", "01201131235959"},
    };
    for (const Case& c : cases) {
        FixedDate date(c.seconds, false);
        EXPECT_EQ(date.toString(), c.readable) << c.seconds;
        EXPECT_EQ(date.toServerString(), c.server) << c.seconds;
    }
}

TEST(Date, FieldsFollowTheRuntimesOrder) {
    const FixedDate date(1096899907, false); // a Monday, day 277 of a leap year
    const Date::Fields& f = date.GetFields();
    EXPECT_EQ(date.Seconds(), 1096899907);
    EXPECT_EQ((std::vector<int>{f.sec, f.min, f.hour, f.mday, f.mon, f.year, f.wday, f.yday, f.isdst}),
              (std::vector<int>{7, 25, 14, 4, 9, 104, 1, 277, 0}));
}

TEST(Date, LocalReadingUsesTheTimeZone) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may overwrite the string that getenv points to.
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC-2", 1); // two hours east of UTC
    tzset();
    const FixedDate local(946684800, true);
    // Not fatal, so the zone is restored below even when the text is wrong.
    EXPECT_EQ(local.toString(), "2000:01:01:02:00:00");
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Date, CapturesNow) {
    const std::time_t before = std::time(nullptr);
    Date date;
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(IsReadableForm(date.toString())) << date.toString();
    std::tm tm{};
    strptime(date.toString().c_str(), "%Y:%m:%d:%H:%M:%S", &tm);
    // timegm reads the fields as UTC, which is what a new Date holds; mktime would shift them by
    // the local offset.
    const std::time_t captured = timegm(&tm);
    EXPECT_GE(captured, before);
    EXPECT_LE(captured, after);
    // Both forms read the same fields.
    const std::string server = date.toServerString();
    ASSERT_EQ(server.size(), 14u);
    EXPECT_EQ(std::stoi(server.substr(0, 4)) + 1900, std::stoi(date.toString().substr(0, 4)));
    EXPECT_EQ(std::stoi(server.substr(4, 2)) + 1, std::stoi(date.toString().substr(5, 2)));
    date.GetLocal();
    EXPECT_TRUE(IsReadableForm(date.toString())) << date.toString();
}

TEST(Log, PrefixesAndJoinsWithNothingBetween) {
    fw::test::LogCapture capture;
    Log::info("hello");
    Log::info("a", "b");
    Log::info("count ", -5);
    Log::info("n=", 0);
    Log::error("broken");
    EXPECT_EQ(capture.Lines(), (std::vector<std::wstring>{L"Info: hello", L"Info: ab", L"Info: count -5",
                                                          L"Info: n=0", L"ERROR: broken"}));
    EXPECT_EQ(capture.Lines(0).size(), 5u); // no level of its own: ordinary lines
}

TEST(Log, EveryByteReachesTheLog) {
    fw::test::LogCapture capture;
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes += static_cast<char>(b);
    Log::info(bytes);
    ASSERT_EQ(capture.Lines().size(), 1u);
    const std::wstring line = capture.Lines()[0];
    // The prefix "Info: " takes 6 characters and the bytes start at 1, so byte b lands at 5 + b.
    // Byte 0xE9 must arrive as 233, not as a negative value.
    ASSERT_EQ(line.size(), 6u + 255u);
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(static_cast<int>(line[5 + b]), b);
}
