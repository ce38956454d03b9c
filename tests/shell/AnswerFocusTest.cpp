// Where the keys go in a game: the booted client in a room whose lobby connection ends at a
// loopback peer, the game messages arriving over it, every frame through the harness. On
// each path into the answer field (a round's start, after chat, Tab, the in-game menu, the
// survey) the field that takes the keys is drawn, shows what is typed, and Return submits.

#include "MainScriptTestApp.h"

#include "framework/cast/AnimationManager.h"
#include "framework/gfx/Canvas.h"

#include "game/AnswerInputField.h"
#include "game/ZarnLogic.h"
#include "screens/GameScreen.h"
#include "screens/PlayerRecord.h"
#include "screens/RoomInfo.h"
#include "shell/ZarnMatcher.h"
#include "tests/comm/LobbyTestPeer.h"
#include "tests/game/LoopbackGame.h"
#include "tests/game/RoundTestApp.h"
#include "tests/support/ScreenShots.h"

#include <functional>
#include <string>
#include <vector>

using mainscripttest::MainScriptFixture;

namespace {

// The answer field's place in the play rounds and in the survey (cfg/animations/answerinput.cfg).
constexpr int FIELD_X = 40, FIELD_Y = 470;
constexpr int SURVEY_FIELD_X = 140, SURVEY_FIELD_Y = 345;
// The chat input, right of the inactive-chat cover's split.
constexpr int CHAT_X = 650, CHAT_Y = 555;
// The main-menu button, which opens the in-game menu.
constexpr int MENU_X = 40, MENU_Y = 568;

class AnswerFocus : public MainScriptFixture {
protected:
    void TearDown() override {
        MainScriptFixture::TearDown();
        peer.reset();
    }

    // Signed in as tester, in a solo room of two players, the game logic waiting.
    void EnterRoom(bool fullchat) {
        Boot();
        ASSERT_TRUE(RunToMenu());
        Account().SetLogin(L"tester", L"secret", L"1001");
        Script().ButtonClicked(1, 0);
        ASSERT_TRUE(RunToState(103));
        peer = std::make_unique<lobbytest::LoopbackPeer>();
        loopbackgame::Connect(app->app, *peer);
        ASSERT_NE(app->app._matcher, nullptr);
        app->app._matcher->_room = RoomInfo(L"127.0.0.1:1", L"Fun Room_1", 2, false, false, fullchat);
        for (const wchar_t* name : {L"tester", L"bob"}) {
            PlayerRecord p(name, -1, 0);
            app->app._roster.AddPlayer(p);
            app->app._roster.SetIncludedInScoring(name, true);
        }
        Script().SetScreen(4);
        ASSERT_TRUE(H().RunUntil([&] { return Logic() != nullptr; }, 50));
    }

    // A game message from the service, taken by the frames that follow.
    void Deliver(const std::wstring& message) {
        peer->write("<c2m><lobbygame>" + Debug::WS2S(message) + "</lobbygame></c2m>" + '\0');
    }
    void StartGame() {
        Deliver(L"m~0~0~0~0~0~0~0~0~0~0~0");
        Deliver(roundtest::QuestionMessage(L"Q1", 1, "name a pet",
                                           {{L"A2", "dog", 20}, {L"A1", "cat", 30}}));
    }
    // Frames until the round's countdown has opened the field for typing.
    bool RunToAnswering(int maxFrames = 3000) {
        return H().RunUntil(
            [&] {
                ZarnLogic* l = Logic();
                return l && l->IsAnswerInputEnabled() && l->GetAnswerInput();
            },
            maxFrames);
    }

    // A chat line typed into the chat input and sent with Return.
    void Chat(const std::wstring& text) {
        H().Click(CHAT_X, CHAT_Y);
        H().Step();
        H().Type(text);
        H().Key(SDLK_RETURN, KMOD_NONE, L'\r');
        H().Step(2);
        EXPECT_TRUE(Screen().GetChatInput().GetText().empty()) << "the line went out";
    }

    ZarnLogic* Logic() { return Script().GetLogic(); }
    AnswerInputField* Field() { return Logic() ? Logic()->GetAnswerInput() : nullptr; }
    GameScreen& Screen() { return *Script().GetGameScreen(); }

    // The field holds the keys and the player sees it: shown, opaque, its caret blinking.
    void ExpectTakesKeysAndDrawn() {
        AnswerInputField* f = Field();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(Screen().HasAnswerFocus());
        EXPECT_TRUE(f->HasFocus());
        EXPECT_TRUE(f->AllowInput());
        EXPECT_TRUE(f->IsVisible());
        EXPECT_EQ(f->GetAlpha(), 255);
        EXPECT_EQ(f->GetCast(), H().CurrentCast());
        EXPECT_TRUE(H().RunUntil([&] { return f->CaretShown(); }, 30)) << "the caret";
    }
    // Typed key by key through the frame: the text is in the field and drawn all along.
    void TypeAndSee(const std::wstring& typed, const std::wstring& shown) {
        for (wchar_t c : typed) {
            H().Type(std::wstring(1, c));
            H().Step();
            ASSERT_NE(Field(), nullptr);
            EXPECT_TRUE(Field()->IsVisible());
            EXPECT_EQ(Field()->GetAlpha(), 255);
        }
        EXPECT_EQ(Field()->GetText(), shown);
    }
    // Return, and the answer reaches the service.
    void ReturnSends(const std::string& start) {
        H().Key(SDLK_RETURN, KMOD_NONE, L'\r');
        std::string all;
        H().RunUntil(
            [&] {
                for (const std::string& m : loopbackgame::Sent(app->app, *peer, 200))
                    all += m + "\n";
                return all.find(start) != std::string::npos;
            },
            400);
        EXPECT_NE(all.find(start), std::string::npos) << all;
    }
    // A wrong answer typed and sent; frames until the round has judged it and cleared the field.
    void WrongAnswer() {
        H().Type(L"zebra");
        H().Key(SDLK_RETURN, KMOD_NONE, L'\r');
        H().Step();
        ASSERT_TRUE(H().RunUntil([&] { return !Logic()->IsAnswerInputEnabled(); }, 50));
        ASSERT_TRUE(H().RunUntil([&] { return Field()->GetText().empty() && !Field()->IsVisible(); }, 400));
    }
    void Click(CastMember* m) {
        ASSERT_NE(m, nullptr);
        H().Click(m->GetX() + 10, m->GetY() + 10);
        H().Step();
    }

    std::unique_ptr<lobbytest::LoopbackPeer> peer;
};

} // namespace

// Each path into the field, in a room with full chat and in one without; the player types
// without a click unless the path says so.
TEST_F(AnswerFocus, EveryPathLeavesTheFieldThatTakesTheKeysInSight) {
    struct Case {
        const char* path;
        bool fullchat;
        // From a room whose game has started to the field opening for typing.
        std::function<void()> to;
        // After it opened: what the player does to reach the field.
        std::function<void()> reach;
    };
    auto nothing = [] {};
    auto answering = [this] { ASSERT_TRUE(RunToAnswering()); };
    auto afterWrong = [this] {
        ASSERT_TRUE(RunToAnswering());
        WrongAnswer();
        ASSERT_TRUE(RunToAnswering());
    };
    auto afterPass = [this] {
        ASSERT_TRUE(RunToAnswering());
        Click(Logic()->GetPassButton());
        ASSERT_TRUE(H().RunUntil([&] { return !Logic()->IsAnswerInputEnabled(); }, 50));
        ASSERT_TRUE(RunToAnswering());
    };
    // A wrong answer, then a chat line while the round goes on.
    auto afterChat = [this] {
        ASSERT_TRUE(RunToAnswering());
        WrongAnswer();
        Chat(L"hello");
        ASSERT_TRUE(RunToAnswering());
    };
    auto clickField = [this] {
        H().Click(FIELD_X, FIELD_Y);
        H().Step();
    };
    auto tab = [this] {
        H().Key(SDLK_TAB, KMOD_NONE, L'\t');
        H().Step();
    };
    auto menuAndBack = [this] {
        H().Click(MENU_X, MENU_Y);
        ASSERT_TRUE(H().RunUntil([&] { return OpenDialogId() == 100; }, 20));
        H().Step(10);
        H().Key(SDLK_ESCAPE);
        ASSERT_TRUE(H().RunUntil([&] { return OpenDialogId() != 100; }, 20));
        H().Step(10);
    };
    const Case cases[] = {
        {"round start", false, answering, nothing},
        {"round start", true, answering, nothing},
        {"after a wrong answer", false, afterWrong, nothing},
        {"after a wrong answer", true, afterWrong, nothing},
        {"after a pass", true, afterPass, nothing},
        {"after chat", false, afterChat, nothing},
        {"after chat, one click", true, afterChat, clickField},
        {"after chat, Tab", true, afterChat, tab},
        {"after the in-game menu", true, answering, menuAndBack},
        {"after chat and the in-game menu", true, afterChat,
         [&] {
             clickField();
             menuAndBack();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.fullchat ? ", full chat" : ""));
        TearDown();
        SetUp();
        EnterRoom(c.fullchat);
        StartGame();
        c.to();
        H().Step(2);
        c.reach();
        ExpectTakesKeysAndDrawn();
        TypeAndSee(L"cat", L"CAT");
        ReturnSends("srac~Q1~");
    }
}

// With full chat a chat line being typed keeps the keys when the field opens: they show in
// the chat input, and the field takes nothing out of sight.
TEST_F(AnswerFocus, WithFullChatTheChatKeepsTheKeysWhenTheFieldOpens) {
    EnterRoom(true);
    StartGame();
    ASSERT_TRUE(RunToAnswering());
    WrongAnswer();
    H().Click(CHAT_X, CHAT_Y);
    H().Step();
    ASSERT_TRUE(RunToAnswering());
    H().Type(L"hi");
    H().Step(2);
    EXPECT_EQ(Screen().GetChatInput().GetText(), L"hi");
    EXPECT_TRUE(Screen().GetChatInput().IsVisible());
    EXPECT_FALSE(Screen().HasAnswerFocus());
    EXPECT_TRUE(Field()->GetText().empty());
    EXPECT_FALSE(Field()->AllowInput());
}

// The survey's field follows the round's rule: it takes the keys unless, with full chat, a
// chat line keeps them; one click gives them to it.
TEST_F(AnswerFocus, TheSurveyFieldTakesTheKeysByTheRoundsRule) {
    struct Case {
        const char* path;
        bool fullchat, round, chat, click;
        bool fieldTakes;
    };
    const Case cases[] = {
        {"joined in the survey", false, false, false, false, true},
        {"joined in the survey", true, false, false, false, true},
        {"after chat", false, false, true, false, true},
        {"after chat", true, false, true, false, false},
        {"after a round and chat", false, true, true, false, true},
        {"after a round and chat", true, true, true, false, false},
        {"after a round and chat, one click", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.fullchat ? ", full chat" : ""));
        TearDown();
        SetUp();
        EnterRoom(c.fullchat);
        H().Step(5);
        if (c.round) {
            // The survey opens the field a round left cleared and hidden.
            StartGame();
            ASSERT_TRUE(RunToAnswering());
            WrongAnswer();
        }
        if (c.chat)
            Chat(L"hello");
        Deliver(L"m~1~0~5~0~0~0~0~0~0~0~0");
        Deliver(L"sq~S1~Name a colour~someone");
        ASSERT_TRUE(RunToAnswering());
        H().Step(2);
        if (c.click) {
            H().Click(SURVEY_FIELD_X, SURVEY_FIELD_Y);
            H().Step();
        }
        if (c.fieldTakes) {
            ExpectTakesKeysAndDrawn();
            TypeAndSee(L"red", L"RED");
            ReturnSends("ssa~S1~RED");
        } else {
            H().Type(L"hi");
            H().Step(2);
            EXPECT_EQ(Screen().GetChatInput().GetText(), L"hi");
            EXPECT_TRUE(Field()->GetText().empty());
        }
    }
}

// Behind the in-game menu the whole game screen lies under the fade: nothing of the answer
// field, its text or its caret, is drawn over it, and nothing there blinks.
TEST_F(AnswerFocus, NothingOfTheFieldShowsThroughTheInGameMenusFade) {
    EnterRoom(true);
    StartGame();
    ASSERT_TRUE(RunToAnswering());
    H().Step(2);
    TypeAndSee(L"cat", L"CAT");
    H().Click(MENU_X, MENU_Y);
    ASSERT_TRUE(H().RunUntil([&] { return OpenDialogId() == 100; }, 20));
    AnimationManager* manager = AnimationManager::Instance();
    ASSERT_TRUE(H().RunUntil([&] { return manager->GetFadeLevel() < 255 && !manager->IsFading(); }, 100));
    Canvas* screen = manager->GetScreenCanvas();
    ASSERT_NE(screen, nullptr);
    // The field's area left of the menu as one frame draws it.
    auto area = [&] {
        H().Step();
        std::vector<Color> pixels;
        for (int y = FIELD_Y - 8; y < FIELD_Y + 22; ++y)
            for (int x = FIELD_X - 8; x < 290; ++x)
                pixels.push_back(screen->GetPixel(x, y));
        return pixels;
    };
    auto same = [](const std::vector<Color>& a, const std::vector<Color>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b)
                return false;
        return true;
    };
    std::vector<std::vector<Color>> frames;
    for (int i = 0; i < 40; ++i)
        frames.push_back(area());
    bool steady = true;
    for (const auto& f : frames)
        steady = steady && same(f, frames[0]);
    EXPECT_TRUE(steady) << "nothing blinks behind the menu";
    // The same picture without the field: nothing of it reaches the screen.
    Field()->Hide();
    EXPECT_TRUE(same(area(), frames[0])) << "the field is not drawn over the fade";
    Field()->Show();
    H().Step();
    const std::string path = shots::Path("ANSWER_SHOTS", "ANSWER_SHOT_X11", "answer-behind-menu");
    ASSERT_TRUE(H().Screenshot(path));
    shots::ExpectSaved(path);
}
