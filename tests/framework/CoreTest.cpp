#include "framework/core/Clock.h"
#include "framework/core/Debug.h"
#include "framework/core/StringUtils.h"
#include "framework/core/Thread.h"
#include "framework/testing/FakeClockScope.h"
#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

TEST(Conversions, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::wstring wide = Debug::S2WS(all);
    ASSERT_EQ(wide.size(), 256u);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(static_cast<int>(wide[static_cast<size_t>(b)]), b);
    EXPECT_EQ(Debug::WS2S(wide), all);
    Debug d;
    EXPECT_EQ(std::string(d.W2C(L"abc\u00e9")), "abc\xe9");
    // A reused buffer holds only the latest text; code points above 0xff become "?".
    EXPECT_EQ(std::string(d.W2C(L"a much longer text than the first one")), "a much longer text than the first one");
    EXPECT_EQ(std::string(d.W2C(L"z\u0100")), "z?");
    std::string out = "a longer old content";
    Debug::WS2S(L"n\u20acw", out);
    EXPECT_EQ(out, "n?w");
    EXPECT_EQ(Debug::C2W("x\xff"), std::wstring(L"x\u00ff"));
}

TEST(DebugVar, WindowsStyleFormats) {
    struct Case {
        std::wstring expected;
        std::wstring got;
    };
    const std::wstring name = L"ZarnLogic";
    Case cases[] = {
        {L"ZarnLogic = 3", Debug::Format(L"%s = %d", name.c_str(), 3)},
        {L"narrow: abc", Debug::Format(L"narrow: %S", "abc")},
        {L"[  ab|x  ]", Debug::Format(L"[%4s|%-3s]", L"ab", L"x")},
        {L"-5 ff 1.50 100%", Debug::Format(L"%d %x %.2f 100%%", -5, 255, 1.5)},
        {L"big 123456789012", Debug::Format(L"big %lld", 123456789012LL)},
        {L"null (null)", Debug::Format(L"null %s", static_cast<const wchar_t*>(nullptr))},
        {L"c=Z", Debug::Format(L"c=%c", L'Z')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(DebugVar, ReachesObserversWithLevel) {
    fw::test::LogCapture log;
    Debug::DebugVar(-1, L"warn %s", L"x");
    Debug::DebugOut(L"plain");
    ASSERT_EQ(log.Lines(-1).size(), 1u);
    EXPECT_EQ(log.Lines(-1)[0], L"warn x");
    EXPECT_TRUE(log.Contains(L"plain"));
}

TEST(DebugLog, AFullFileMovesAsideOnceAndBeginsAgain) {
    const std::string path = std::string(std::getenv("ZARNIVAL_HOME")) + "/capped.txt";
    auto read = [](const std::string& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    std::remove((path + ".1").c_str());
    Debug::SetLogFile(path);
    Debug::SetLogSizeLimit(1000);
    for (int i = 0; i < 100; ++i)
        Debug::DebugVar(0, L"line %03d of a chatty server ..........................", i);
    Debug::DebugFlush();
    const std::string current = read(path), previous = read(path + ".1");
    Debug::SetLogFile("");
    Debug::SetLogSizeLimit(Debug::DEFAULT_LOG_LIMIT);

    EXPECT_LE(current.size(), 1000u);
    EXPECT_GT(previous.size(), 900u);
    EXPECT_LE(previous.size(), 1000u);
    EXPECT_NE(current.find("line 099"), std::string::npos) << "the newest line is in the file";
    EXPECT_EQ(current.find("(the log goes on from " + path + ".1)\n"), 0u);
    // The lines of the previous part come right before those of the current one.
    const size_t last = previous.rfind("line ");
    const size_t first = current.find("line ");
    ASSERT_NE(last, std::string::npos);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(std::stoi(previous.substr(last + 5, 3)) + 1, std::stoi(current.substr(first + 5, 3)));
}

TEST(FakeClock, DelayAdvancesWithoutSleeping) {
    fw::test::FakeClockScope clock(1000);
    EXPECT_EQ(fw::Ticks(), 1000u);
    fw::Delay(25000);
    EXPECT_EQ(fw::Ticks(), 26000u);
    EXPECT_EQ(GameTime::Time(), 26000u);
    GameTime::Sample();
    clock.Advance(5);
    EXPECT_EQ(GameTime::Time(), 26000u) << "frozen within a frame";
    GameTime::Unfreeze();
    EXPECT_EQ(GameTime::Time(), 26005u);
}

namespace {
class CountingThread : public Thread {
public:
    std::atomic<int> runs{0};
    int OnExecute() override {
        ++runs;
        return 7;
    }
};
} // namespace

TEST(TimeScale, OnlyASaneSettingSpeedsTheClock) {
    const std::vector<std::pair<const char*, double>> cases = {
        {nullptr, 1.0}, {"", 1.0}, {"4", 4.0}, {"2.5", 2.5}, {"100", 100.0},
        {"0.5", 1.0}, {"1000", 1.0}, {"-3", 1.0}, {"fast", 1.0}, {"4x", 1.0}};
    for (const auto& [text, scale] : cases)
        EXPECT_EQ(fw::ParseTimeScale(text), scale) << (text ? text : "(unset)");
    EXPECT_EQ(fw::TimeScale(), fw::ParseTimeScale(std::getenv("FW_TIME_SCALE")));
}

TEST(Thread, RunsOnExecuteAndJoins) {
    CountingThread t;
    ASSERT_TRUE(t.Start());
    t.Stop();
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.runs.load(), 1);
    EXPECT_EQ(t.GetReturnValue(), 7);
}

TEST(StringUtils, SplitKeepsEmptyFieldsTokenizeSkipsThem) {
    std::vector<std::wstring> out;
    EXPECT_EQ(StringUtils::SplitString(L"srai~12~", L"~", out), 3);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"srai", L"12", L""}));
    EXPECT_EQ(StringUtils::SplitString(L"", L"~", out), 1);
    EXPECT_EQ(StringUtils::Tokenize(L"  one  two,three ", L" ,", out), 3);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"one", L"two", L"three"}));
    std::wstring up = L"abc\u00e9z\u00f7\u00df\u00ff\u00fe\u00e0";
    StringUtils::ToUpper(up);
    EXPECT_EQ(up, L"ABC\u00c9Z\u00f7\u00df\u00ff\u00de\u00c0");
    EXPECT_EQ(StringUtils::Trim(L" \t x y \r\n"), L"x y");
    EXPECT_EQ(StringUtils::URLEncode(L"a b&\u00e9\u20ac"), L"a+b%26%E9%E2%82%AC");
    EXPECT_EQ(fw::WcsICmp(L"Hello", L"hELLO"), 0);
    EXPECT_LT(fw::WcsICmp(L"abc", L"abd"), 0);
}
