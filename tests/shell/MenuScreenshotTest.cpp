// The main menu with a message dialog open, drawn headless and written as a PNG (set
// ZARN_SCREENSHOT_DIR to keep it; it goes to the test's home otherwise).

#include "MainScriptTestApp.h"

#include <sys/stat.h>

using mainscripttest::MainScriptFixture;

namespace {

class MenuScreenshot : public MainScriptFixture {};

TEST_F(MenuScreenshot, MainMenuWithTheQuitConfirmation) {
    Boot();
    ASSERT_TRUE(RunToMenu());
    H().Step(25); // the menu's fade-in
    Script().ShowMessageDialog(L"quitconfirm", 124);
    H().Step(12);
    ASSERT_EQ(OpenDialogSection(), L"quitconfirm");
    const char* dir = std::getenv("ZARN_SCREENSHOT_DIR");
    const std::string path = std::string(dir && *dir ? dir : std::getenv("ZARNIVAL_HOME")) + "/mainmenu-dialog.png";
    ASSERT_TRUE(H().Screenshot(path));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 10000) << "a drawn 800 x 600 screen";
}

} // namespace
