// The test player's settings with and without a [bot] section, whatever section is named,
// and its answer reset.

#include "ShellTestApp.h"

#include "framework/config/ConfigFile.h"
#include "framework/testing/LogCapture.h"
#include "shell/Bot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// Writes small configuration files into the test's home folder, activates a Bot from them and
// reads its fields back. Two tests build a bot of their own and first give a field a wrong value,
// so that a default seen afterwards must have been written by Activate. The last boots the client
// and looks at the global bot.
std::wstring TempConfig(const std::string& name, const std::string& text) {
    const std::string path = std::string(std::getenv("ZARNIVAL_HOME")) + "/" + name;
    // The unnamed stream closes at the end of this statement, so the text is on disk before a
    // ConfigFile opens the path.
    std::ofstream(path) << text;
    return Debug::S2WS(path);
}

} // namespace

TEST(BotSettings, WithoutABotSectionTheDefaults) {
    ConfigFile config(TempConfig("nobot.cfg", "[player]\nmusicvolume = 100\n"));
    Bot bot;
    bot._answers = 7;
    fw::test::LogCapture log;
    bot.Activate(&config, L"bot");
    EXPECT_FALSE(bot._active);
    EXPECT_EQ(bot._answers, 1);
    EXPECT_EQ(bot._rooms, 0);
    EXPECT_FALSE(bot._chat);
    EXPECT_EQ(bot._startAnswer, 0);
    EXPECT_EQ(bot._answer, 0);
    EXPECT_EQ(bot._phase, 1);
    EXPECT_TRUE(log.Contains(L"Bot::Activate 0"));
}

TEST(BotSettings, ABotSectionIsReadAsNumbers) {
    // An active of 2 still counts as on, and 2.9 answers are cut to 2, not rounded.
    ConfigFile config(TempConfig("bot.cfg", "[bot]\nactive = 2\nanswers = 2.9\nrooms = 3\nchat = 1\n"
                                            "start_answer = 4\n[other]\nactive = 0\n"));
    Bot bot;
    bot._answerCount = 5;
    fw::test::LogCapture log;
    bot.Activate(&config, L"other"); // the section read is always "bot"
    EXPECT_TRUE(bot._active);
    EXPECT_EQ(bot._answers, 2);
    EXPECT_EQ(bot._rooms, 3);
    EXPECT_TRUE(bot._chat);
    EXPECT_EQ(bot._startAnswer, 4);
    EXPECT_EQ(bot._answer, 4);
    EXPECT_EQ(bot._answerCount, 0);
    EXPECT_TRUE(log.Contains(L"Bot::Activate 1"));

    // Both values move away from what activation left, so only the reset can bring back 4 and 0;
    // the phase is not part of it.
    bot._answer = 9;
    bot._answerCount = 3;
    bot.SetPhase(2);
    bot.ResetAnswer();
    EXPECT_EQ(bot._answer, 4);
    EXPECT_EQ(bot._answerCount, 0);
    EXPECT_EQ(bot.GetPhase(), 2);
}

TEST(BotSettings, TheApplicationsBotRunsOnTheGameClock) {
    shelltest::BootedApp b;
    ASSERT_TRUE(b.booted);
    ASSERT_NE(TheBot, nullptr);
    EXPECT_FALSE(TheBot->IsActive()) << "the shipped configuration has no active test player";
    EXPECT_NE(TheBot->GetGameTime(), nullptr);
}
