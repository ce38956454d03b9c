// The main script's sparkles, counted in frames: the intro period, periods that switch a
// sparkle off, the team sparkles (red's file when both teams are on), the burst and its
// bad counts, and sparkles that remove themselves once played on the fake clock.

#include "BootWindowTestScreen.h"
#include "ShellTestApp.h"

#include "framework/config/ConfigFile.h"
#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

// The common tail of the temporary files. The name is what Sparkles() looks for, and "next =
// remove" after state 0 makes a sparkle take itself off the cast.
const char* const SPARKLE = "[Init]\nimage = img_sparkle\npos = 100, 100\nvisible = 0\ndeleteonremove = 1\n"
                            "name = sparkle\n[State 0]\nshow = 1\nduration = 300\nnext = remove\n";

// Writes a sparkle file with the given [Defines] lines into the test home and loads it.
// ZARNIVAL_HOME has to be set, since a std::string cannot be built from a null pointer. A second
// call with the same name overwrites the file.
std::unique_ptr<ConfigFile> TempSparkle(const std::string& name, const std::string& defines) {
    const std::string path = std::string(std::getenv("ZARNIVAL_HOME")) + "/" + name;
    // The stream is a temporary and closes at the end of this statement, so the text is completely
    // on disk before ConfigFile reads it.
    std::ofstream(path) << "[Defines]\n" << defines << "\n" << SPARKLE;
    return std::make_unique<ConfigFile>(Debug::S2WS(path));
}

// Puts the test's own configurations into the script in place of its four, and gives it a screen
// whose cast can be counted. The script holds plain pointers to them, so the fixture keeps the old
// ones and puts them back.
class SparkleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(b.booted);
        ASSERT_TRUE(sidewindow::HoldAtMainMenu(b.harness, b.Script()));
        screen.Install();
        ZarnMPScript& s = script();
        saved[0] = s._sparkleIntroConfig;
        saved[1] = s._sparkleRedConfig;
        saved[2] = s._sparkleBlueConfig;
        saved[3] = s._sparkleBurstConfig;
        s._sparkleIntroConfig = &intro;
        s._sparkleRedConfig = &red;
        s._sparkleBlueConfig = &blue;
        s._sparkleBurstConfig = &burst;
        // Called after the swap because the sparkle periods are taken from the configurations
        // here; it also switches the sparkles off.
        s.InitGame();
    }
    void TearDown() override {
        // The sparkles go first: each image still points at a configuration owned by this fixture,
        // and those are destroyed before the screen is.
        screen.OwnCast()->RemoveAll();
        ZarnMPScript& s = script();
        s._sparkleIntroConfig = saved[0];
        s._sparkleRedConfig = saved[1];
        s._sparkleBlueConfig = saved[2];
        s._sparkleBurstConfig = saved[3];
        s.InitGame();
    }
    ZarnMPScript& script() { return b.Script(); }
    int Sparkles(ConfigFile* from = nullptr) {
        int n = 0;
        for (CastMember* m : screen.OwnCast()->Members()) {
            // Compares the address of the configuration rather than its contents, so sparkles that
            // share a name can still be told apart by the file they came from.
            auto* image = dynamic_cast<CastMemberImage*>(m);
            if (image && m->GetName() == L"sparkle" && (!from || image->AnimConfig() == from))
                ++n;
        }
        return n;
    }
    // One frame's sparkle step, and what is on the cast after it.
    int Frame() {
        // Called directly, without stepping the harness: the fake clock stands still, so no
        // sparkle plays out and the counts add up.
        script().UpdateSparkles();
        return Sparkles();
    }

    shelltest::BootedApp b;
    sidewindow::TestScreen screen;
    ConfigFile intro{L"cfg/animations/sparkleintro.cfg"};
    ConfigFile red{L"cfg/animations/sparkleredteam.cfg"};
    ConfigFile blue{L"cfg/animations/sparkleblueteam.cfg"};
    ConfigFile burst{L"cfg/animations/sparkledoubletriple.cfg"};
    ConfigFile* saved[4] = {};
};

} // namespace

TEST_F(SparkleTest, AnIntroSparkleStartsEveryTenthFrameAndGoesWhenPlayed) {
    ASSERT_TRUE(intro.IsLoaded());
    EXPECT_EQ(script()._introPeriod, 10);
    EXPECT_EQ(script()._teamSparklePeriod, 10);
    script()._introSparkles = true;
    for (int frame = 1; frame <= 30; ++frame) {
        // Integer division gives the count: 0 for frames 1 to 9, 1 from frame 10, 2 from frame 20
        // and 3 at frame 30.
        const int expected = frame / 10;
        EXPECT_EQ(Frame(), expected) << "frame " << frame;
    }
    EXPECT_EQ(Sparkles(&intro), 3);

    script().InitGame();
    EXPECT_FALSE(script()._introSparkles);
    EXPECT_EQ(Frame(), 3) << "switched off: no new sparkle";
    b.harness.Step(80); // 2.2 s on the fake clock
    EXPECT_EQ(Sparkles(), 0) << "a played sparkle removes itself";
}

TEST_F(SparkleTest, APeriodOfZeroOrLessSwitchesThatSparkleOff) {
    for (const char* period : {"0", "-3"}) {
        auto off = TempSparkle("introoff.cfg", std::string("INTRO_SPARKLES_FREQ = ") + period);
        auto teamOff = TempSparkle("teamoff.cfg", std::string("TEAM_SPARKLE_FREQ = ") + period);
        script()._sparkleIntroConfig = off.get();
        // The team period is set in the red file while the blue sparkles are the ones switched on,
        // so a count of zero shows that this period governs blue as well.
        script()._sparkleRedConfig = teamOff.get();
        script().InitGame();
        script()._introSparkles = true;
        script()._blueSparkles = true;
        // Forty frames are four times the usual period of ten, long enough for a sparkle to appear
        // if the period were still in force.
        for (int frame = 0; frame < 40; ++frame)
            script().UpdateSparkles();
        EXPECT_EQ(Sparkles(), 0) << period;
        screen.OwnCast()->RemoveAll();
    }
}

TEST_F(SparkleTest, TeamSparklesUseTheRedFileWhenBothTeamsAreOn) {
    script()._redSparkles = true;
    script()._blueSparkles = true;
    for (int frame = 0; frame < 20; ++frame)
        script().UpdateSparkles();
    // Twenty frames at a period of ten give two sparkles, not four: with both teams on, one is
    // started per period.
    EXPECT_EQ(Sparkles(&red), 2);
    EXPECT_EQ(Sparkles(&blue), 0);

    script()._redSparkles = false;
    for (int frame = 0; frame < 10; ++frame)
        script().UpdateSparkles();
    EXPECT_EQ(Sparkles(&blue), 1);
}

TEST_F(SparkleTest, ABurstStartsItsCountOnceAndBadCountsStartNone) {
    // Pins the count in the shipped file, which the expectations of 12 below rely on.
    ASSERT_EQ(burst.Value(L"Defines", L"NUM_SPARKLES", L"NoDefault").AsInt(), 12);
    script()._burstPending = true;
    EXPECT_EQ(Frame(), 12);
    EXPECT_FALSE(script()._burstPending);
    EXPECT_EQ(Frame(), 12) << "once only";
    screen.OwnCast()->RemoveAll();

    // Each count must start nothing and still clear the pending flag. A null log means that no
    // message is asked for; a missing count and one above 100 have to be logged, and the latter is
    // refused rather than cut down to 100.
    const struct {
        const char* defines;
        const wchar_t* log;
    } bad[] = {{"NUM_SPARKLES = 0", nullptr},
               {"NUM_SPARKLES = -2", nullptr},
               {"", L"NUM_SPARKLES"},
               {"NUM_SPARKLES = 100000", L"NUM_SPARKLES 100000 is more than 100"}};
    for (const auto& c : bad) {
        auto file = TempSparkle("burst.cfg", c.defines);
        script()._sparkleBurstConfig = file.get();
        script()._burstPending = true;
        // Made anew for each case, so a message logged for one cannot satisfy the next.
        fw::test::LogCapture log;
        EXPECT_EQ(Frame(), 0) << c.defines;
        EXPECT_FALSE(script()._burstPending) << c.defines;
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << c.defines;
        }
    }
}
