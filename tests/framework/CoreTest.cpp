/*
 * Checks the core helpers against fixed inputs: text conversion and formatting, the debug log, the
 * clocks, a thread and the string functions. The log path, the size limit and the sampled game
 * time are process-wide, so the capped-log and fake-clock tests set them again once they are done.
 * The crash check spans two processes: one test starts this same program with a filter for
 * DebugLogChild, hands it a log path and a signal in the environment, reads its output up to
 * "ending", then judges the exit status and the log.
 */
#include "framework/core/Clock.h"
#include "framework/core/Debug.h"
#include "framework/core/StringUtils.h"
#include "framework/core/Thread.h"
#include "framework/testing/FakeClockScope.h"
#include "framework/testing/LogCapture.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

TEST(Conversions, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // The first byte is 0, so a conversion that took the text as a C string would stop at once and
    // give size 0 instead of 256.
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
    // %s takes a wide string here and %S a narrow one, the reverse of what a standard wide printf
    // expects on Linux.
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
    // A part left by an earlier run would otherwise pass for the one this run moves aside.
    std::remove((path + ".1").c_str());
    Debug::SetLogFile(path);
    Debug::SetLogSizeLimit(1000);
    // A hundred lines of about 50 characters are several times the limit, so the file moves aside
    // repeatedly and ".1" ends up with just the part before the current one.
    for (int i = 0; i < 100; ++i)
        Debug::DebugVar(0, L"line %03d of a chatty server ..........................", i);
    // Lines at level 0 wait in memory, so without the flush the newest ones would be missing from
    // the file.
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
    // The number stands 5 characters after the start of "line " and is 3 digits wide, so "081"
    // reads as 81. Consecutive numbers show that no line was lost or doubled at the move.
    EXPECT_EQ(std::stoi(previous.substr(last + 5, 3)) + 1, std::stoi(current.substr(first + 5, 3)));
}

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Run by DebugLog.WaitingLinesSurviveTheEndOfTheProcess in a child of its own: logs, then
// ends by the signal it is given.
TEST(DebugLogChild, LogsAndEndsByASignal) {
    const char* path = std::getenv("ZARN_CRASH_LOG");
    const char* signal = std::getenv("ZARN_CRASH_SIGNAL");
    // In a plain run of the whole suite the variables are unset; going on would end the test
    // program itself.
    if (!path || !signal)
        GTEST_SKIP() << "runs as the child of DebugLog.WaitingLinesSurviveTheEndOfTheProcess";
    const int sig = std::atoi(signal);
    Debug::SetLogFile(path);
    // The warning writes the two waiting lines before it along with itself; the line after it
    // waits again, and its fate is what tells a crash from a kill.
    Debug::DebugOut(L"info before the end");
    Debug::DebugVar(0, L"info %d before the end", 2);
    Debug::DebugVar(-1, L"warning before the end");
    Debug::DebugOut(L"info after the warning");
    std::printf("ending\n");
    // Output to a pipe is held in a buffer, and death by a signal does not flush it, so the parent
    // would never see "ending".
    std::fflush(stdout);
    // A sanitizer reports the signal; that report is no failure here.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    if (sig == SIGKILL)
        kill(getpid(), SIGKILL);
    else
        raise(sig);
    // Reached only if the signal let the process go on; the parent checks that this text is
    // absent.
    Debug::DebugOut(L"after the signal");
    Debug::DebugFlush();
}

TEST(DebugLog, WaitingLinesSurviveTheEndOfTheProcess) {
    if (std::getenv("ZARN_CRASH_LOG"))
        GTEST_SKIP() << "inside the child";
    char self[4096];
    // readlink writes no terminating NUL, so one byte is kept free for the one set below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const bool sanitizer = true; // its own handler may end the child with its report
#else
    const bool sanitizer = false;
#endif
    // After kill -9 only what a warning wrote is promised; a crash writes every waiting line.
    const struct {
        int sig;
        bool crash;
    } cases[] = {{SIGSEGV, true}, {SIGBUS, true}, {SIGFPE, true}, {SIGABRT, true}, {SIGKILL, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.sig));
        testsupport::TempFile log("zarnival-crash-log");
        // The child inherits the environment at its start, so the variables are set before it and
        // removed right after.
        setenv("ZARN_CRASH_LOG", log.Path().c_str(), 1);
        setenv("ZARN_CRASH_SIGNAL", std::to_string(c.sig).c_str(), 1);
        testsupport::ChildProcess child({self, "--gtest_filter=DebugLogChild.*"});
        unsetenv("ZARN_CRASH_LOG");
        unsetenv("ZARN_CRASH_SIGNAL");
        const auto until = testsupport::Clock::now() + std::chrono::seconds(20);
        std::string line;
        // Skips the test framework's own output. An empty line also ends the loop, so a child that
        // dies early fails the check below instead of looping on.
        while ((line = child.ReadLine(until)) != "ending" && !line.empty()) {
        }
        EXPECT_EQ(line, "ending");
        const int status = child.WaitForExit(std::chrono::seconds(20));
        ASSERT_NE(status, -1) << "the child did not end";
        // A sanitizer may turn a fault into an exit with its report, so then only a plain success
        // is refused. SIGKILL cannot be caught, and SIGABRT must still show as itself.
        if (!sanitizer || c.sig == SIGKILL || c.sig == SIGABRT) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "status " << status;
        } else {
            EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }

        const std::string text = ReadFile(log.Path());
        EXPECT_NE(text.find("info before the end\ninfo 2 before the end\nwarning before the end\n"),
                  std::string::npos)
            << text;
        // For SIGKILL the line must be missing, which also proves that such lines really wait.
        EXPECT_EQ(text.find("info after the warning") != std::string::npos, c.crash) << text;
        EXPECT_EQ(text.find("after the signal"), std::string::npos) << text;
    }
}

TEST(FakeClock, DelayAdvancesWithoutSleeping) {
    fw::test::FakeClockScope clock(1000);
    EXPECT_EQ(fw::Ticks(), 1000u);
    fw::Delay(25000);
    EXPECT_EQ(fw::Ticks(), 26000u);
    EXPECT_EQ(GameTime::Time(), 26000u);
    GameTime::Sample();
    // Ticks moves on to 26005 while the game time keeps the sampled 26000 until Unfreeze.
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
    // Text that is not wholly a number, or a number out of range, falls back to 1.0: "100" is
    // taken, "1000" and "0.5" are not.
    for (const auto& [text, scale] : cases)
        EXPECT_EQ(fw::ParseTimeScale(text), scale) << (text ? text : "(unset)");
    EXPECT_EQ(fw::TimeScale(), fw::ParseTimeScale(std::getenv("FW_TIME_SCALE")));
}

TEST(Thread, RunsOnExecuteAndJoins) {
    CountingThread t;
    ASSERT_TRUE(t.Start());
    // Nothing waits for the thread to begin, so Stop itself must let OnExecute run to its end
    // before the counter and the result are read.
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
    // Subtracting 0x20 blindly would turn the division sign 0xf7 into the multiplication sign
    // 0xd7; it, 0xdf and 0xff have no capital in this range and stay.
    std::wstring up = L"abc\u00e9z\u00f7\u00df\u00ff\u00fe\u00e0";
    StringUtils::ToUpper(up);
    EXPECT_EQ(up, L"ABC\u00c9Z\u00f7\u00df\u00ff\u00de\u00c0");
    EXPECT_EQ(StringUtils::Trim(L" \t x y \r\n"), L"x y");
    // Up to 0xff a character becomes one escaped byte, above that its UTF-8 bytes: the euro sign
    // gives three.
    EXPECT_EQ(StringUtils::URLEncode(L"a b&\u00e9\u20ac"), L"a+b%26%E9%E2%82%AC");
    EXPECT_EQ(fw::WcsICmp(L"Hello", L"hELLO"), 0);
    EXPECT_LT(fw::WcsICmp(L"abc", L"abd"), 0);
}
