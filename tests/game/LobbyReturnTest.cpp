// Leaving a room for a lobby through the in-game menu: the menu dims the screen, and the lobby
// that follows must come up at full brightness, as it does from the main menu.

#include "framework/cast/CastMemberDialog.h"
#include "framework/gfx/Canvas.h"
#include "tests/support/GameWorld.h"

#include <algorithm>
#include <string>
#include <vector>

using gameworld::GameWorld;

namespace {

// The lobby's title, drawn the same on every visit.
const Rectangle TITLE(200, 20, 400, 80);

std::vector<Color> TitlePixels() {
    std::vector<Color> pixels;
    Canvas* screen = AnimationManager::Instance()->GetScreenCanvas();
    if (!screen)
        return pixels;
    for (int y = TITLE.y; y < TITLE.y + TITLE.h; ++y)
        for (int x = TITLE.x; x < TITLE.x + TITLE.w; ++x)
            pixels.push_back(screen->GetPixel(x, y));
    return pixels;
}

struct LobbyCase {
    const char* name;
    int lobby;      // 1 solo, 2 team
    int menuItem;   // the in-game menu's item that leads there
};

class LobbyFromGameMenu : public ::testing::TestWithParam<LobbyCase> {};

TEST_P(LobbyFromGameMenu, ComesUpAsBrightAsFromTheMainMenu) {
    const LobbyCase c = GetParam();
    std::vector<Color> fromMainMenu;
    gameworld::Setup setup;
    setup.lobby = c.lobby;
    setup.inLobby = [&](fw::test::Harness& h) {
        h.Step(30);
        fromMainMenu = TitlePixels();
        EXPECT_EQ(h.CurrentCast()->GetAlpha(), 255) << "the lobby's own alpha, from the main menu";
    };
    GameWorld w(setup);
    ASSERT_TRUE(w.booted);
    ASSERT_FALSE(fromMainMenu.empty());

    w.MainScript().ButtonClicked(100, 0);
    w.Run(600);
    CastMemberDialog* menu = w.harness.CurrentCast()->GetDialog();
    ASSERT_NE(menu, nullptr) << "the in-game menu is up";
    ASSERT_LT(AnimationManager::Instance()->GetFadeLevel(), 255) << "the menu dims the screen";
    menu->ClickItem(c.menuItem);
    ASSERT_TRUE(w.RunUntil([&] { return w.MainScript().GetState() == 103; }, 5000)) << "back in the lobby";
    w.Run(2000);

    EXPECT_EQ(AnimationManager::Instance()->GetFadeLevel(), 255);
    EXPECT_EQ(w.harness.CurrentCast()->GetAlpha(), 255) << "the lobby's own alpha";
    const std::vector<Color> now = TitlePixels();
    ASSERT_EQ(now.size(), fromMainMenu.size());
    int differ = 0, brightest = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        differ += !(now[i] == fromMainMenu[i]);
        brightest = std::max({brightest, int(now[i].r), int(now[i].g), int(now[i].b)});
    }
    EXPECT_EQ(differ, 0) << "title pixels unlike the lobby reached from the main menu";
    EXPECT_GE(brightest, 230) << "the title's white letters";
}

INSTANTIATE_TEST_SUITE_P(Lobbies, LobbyFromGameMenu,
                         ::testing::Values(LobbyCase{"Solo", 1, 4}, LobbyCase{"Team", 2, 7}),
                         [](const ::testing::TestParamInfo<LobbyCase>& i) { return std::string(i.param.name); });

} // namespace
