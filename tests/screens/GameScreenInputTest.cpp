// The game screen used as a player uses it, in a joined room: a chat line typed into the chat
// field reaching the lobby, the chat field's own keys, and the who's-there list sorted by its
// header buttons.

#include "tests/support/GamePlay.h"

#include "screens/WhosThereList.h"

#include <string>
#include <vector>

using gameworld::GameWorld;

namespace {

fw::test::Options Frames() {
    fw::test::Options o;
    o.frameMs = 100;
    return o;
}

// The lobby frames the client sent (up to a fence it sends itself).
std::vector<std::string> LobbyFrames(GameWorld& w) {
    std::vector<std::string> frames;
    w.app._matcher->SendStartGame();
    for (int i = 0; i < 200; ++i) {
        const std::string f = w.peer.frame();
        if (f.empty() || f.find("sg~") != std::string::npos)
            break;
        frames.push_back(f);
    }
    return frames;
}

// A round played out, so the chat is open between the answers as in a game.
void OpenChat(GameWorld& w) {
    ASSERT_TRUE(gameworld::StartGame(w));
    ASSERT_TRUE(gameworld::AskQuestion(
        w, gameworld::QuestionMessage(L"Q1", "name a fruit", std::vector<gameworld::Answer>{{"kiwi", 10}})));
    ASSERT_TRUE(gameworld::PassToEnd(w));
    ASSERT_TRUE(ZarnMP::_chatAllowed);
    w.Run(600);
    LobbyFrames(w);
}

TEST(GameScreenInput, AChatLineTypedOnTheScreenReachesTheLobby) {
    GameWorld w{{Frames()}};
    ASSERT_TRUE(w.booted);
    OpenChat(w);
    ChatInput& chat = w.Screen().GetChatInput();
    w.Press(&chat);
    EXPECT_FALSE(w.Screen().HasAnswerFocus()) << "a click gives the chat the keyboard";
    w.Type(L"hi & bye");
    w.harness.Key(SDLK_RETURN, KMOD_NONE, L'\r');
    w.Step();
    EXPECT_EQ(chat.GetText(), L"");
    const std::vector<std::string> frames = LobbyFrames(w);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].find("<m2c><lobbychat>hi *amp; bye</lobbychat></m2c>"), std::string::npos) << frames[0];

    // The send button sends the same way.
    w.Type(L"again");
    w.Step();
    w.Screen().ButtonClicked(GameScreen::ID_SEND, 0);
    const std::vector<std::string> again = LobbyFrames(w);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0].find("<lobbychat>again</lobbychat>"), std::string::npos) << again[0];
}

TEST(GameScreenInput, TheChatFieldsOwnKeys) {
    GameWorld w{{Frames()}};
    ASSERT_TRUE(w.booted);
    OpenChat(w);
    GameScreen& screen = w.Screen();
    ChatInput& chat = screen.GetChatInput();
    w.Press(&chat);

    // The keypad's period types a period.
    w.Type(L"ok");
    w.harness.Key(SDLK_KP_PERIOD, KMOD_NONE, 0);
    w.Step();
    EXPECT_EQ(chat.GetText(), L"ok.");
    // Enter from the keypad sends the line.
    w.harness.Key(SDLK_KP_ENTER, KMOD_NONE, L'\r');
    w.Step();
    EXPECT_EQ(chat.GetText(), L"");
    ASSERT_EQ(LobbyFrames(w).size(), 1u);

    // Tab hands the keyboard to the answer side; the chat field then takes no keys.
    w.harness.Key(SDLK_TAB, KMOD_NONE, L'\t');
    w.Step();
    EXPECT_TRUE(screen.HasAnswerFocus());
    EXPECT_FALSE(chat.KeyDown('x', KMOD_NONE, L'x', true)) << "input not allowed";
    w.Type(L"xyz");
    w.Step();
    EXPECT_EQ(chat.GetText(), L"");
    // And Tab gives it back.
    w.harness.Key(SDLK_TAB, KMOD_NONE, L'\t');
    w.Step();
    EXPECT_FALSE(screen.HasAnswerFocus());
    w.Type(L"b");
    w.Step();
    EXPECT_EQ(chat.GetText(), L"b");
}

std::vector<std::wstring> WhosThereNames(GameScreen& screen) {
    std::vector<std::wstring> out;
    WhosThereRowSet& rows = screen.GetWhosThereList()->Rows();
    for (int i = 0; i < WhosThereRowSet::ROWS; ++i)
        if (rows.At(i).filled)
            out.push_back(rows.At(i).name._text);
    return out;
}

// The header buttons of the who's-there list (name, rating, points), clicked where they stand.
TEST(GameScreenInput, TheWhosThereListSortsByRatingAndKeepsTheOrder) {
    GameWorld w{{Frames()}};
    ASSERT_TRUE(w.booted);
    const std::pair<const wchar_t*, int> ratings[] = {{L"bob", 1800}, {L"cid", 1200}, {L"dee", 1800}};
    for (const auto& [name, rating] : ratings) {
        w.AddPlayer(name, 0);
        w.app._roster.SetRating(name, rating);
    }
    w.app._roster.SetRating(L"anna", 1500);
    w.Screen().PlayersChanged();
    w.Step();

    const Point list = w.Screen().GetWhosThereList()->GetAbsolutePosition();
    w.harness.Click(list.x + 95 + 8, list.y - 20 + 6); // "Rtg"
    w.Step();
    EXPECT_EQ(w.Screen().GetWhosThereList()->GetSortMode(), 1);
    // Highest first; equal ratings with the greater name first.
    EXPECT_EQ(WhosThereNames(w.Screen()), (std::vector<std::wstring>{L"dee", L"bob", L"anna", L"cid"}));

    // A player who comes in is sorted into place by the same order.
    w.AddPlayer(L"eve", 0);
    w.app._roster.SetRating(L"eve", 1300);
    w.Screen().PlayersChanged();
    w.Step();
    EXPECT_EQ(WhosThereNames(w.Screen()), (std::vector<std::wstring>{L"dee", L"bob", L"anna", L"eve", L"cid"}));

    w.harness.Click(list.x - 2 + 20, list.y - 20 + 6); // "Who's There"
    w.Step();
    EXPECT_EQ(WhosThereNames(w.Screen()), (std::vector<std::wstring>{L"anna", L"bob", L"cid", L"dee", L"eve"}));
}

} // namespace
