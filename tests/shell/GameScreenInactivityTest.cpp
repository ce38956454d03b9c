// An inactive player on the game screen: once the limit has passed, the connection client is
// deleted (once), and the main menu shows the "disconnected" dialog with the reason.

#include "MainScriptTestApp.h"

#include "framework/testing/LogCapture.h"
#include "screens/GameScreen.h"
#include "shell/ZarnMatcher.h"

using mainscripttest::MainScriptFixture;

namespace {

class GameScreenInactivity : public MainScriptFixture {};

} // namespace

TEST_F(GameScreenInactivity, TheLimitPassingLeavesTheRoomWithTheDialog) {
    Boot();
    ASSERT_TRUE(RunToMenu());
    Account().SetLogin(L"tester", L"x", L"1001");
    Script().ButtonClicked(1, 0);
    ASSERT_TRUE(RunToState(103));
    Script().SetScreen(4);
    ASSERT_TRUE(RunToState(104, 20));

    auto* matcher = new ZarnMatcher();
    matcher->_inactivityLimit = 1;
    app->app._matcher = matcher;
    H().Step(3);
    ASSERT_EQ(app->app._matcher, matcher) << "within the limit";

    fw::test::LogCapture log;
    H().Advance(61000);
    H().Step();
    EXPECT_EQ(app->app._matcher, nullptr) << "deleted by the screen's tick";
    EXPECT_EQ(Script()._errorText, L"You have been inactive for too long.");
    ASSERT_TRUE(RunToMenu());
    EXPECT_EQ(Script().GetLogic(), nullptr);
    EXPECT_EQ(OpenDialogSection(), L"disconnected");
    EXPECT_EQ(ItemText(OpenDialog(), 10), L"You have been inactive for too long.");
}
