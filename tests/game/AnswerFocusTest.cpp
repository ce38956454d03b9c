// Where the keys go in a game: the client in a room of the test world, the game messages
// arriving through its dispatcher, every frame through the harness. On each path into the
// answer field (a round's start, after a wrong answer, a pass, chat, Tab, the in-game menu,
// the survey) the field that takes the keys is drawn, shows what is typed, and Return
// submits it.
#include "tests/support/GameWorld.h"

#include "framework/cast/CastMemberDialog.h"
#include "framework/gfx/Canvas.h"
#include "tests/support/ScreenShots.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using gameworld::GameWorld;

namespace {

// Where the player clicks: the answer field in the play rounds and in the survey
// (cfg/animations/answerinput.cfg), the chat input right of the inactive-chat cover's split,
// and the main-menu button, which opens the in-game menu.
constexpr int FIELD_X = 40, FIELD_Y = 470;
constexpr int SURVEY_FIELD_X = 140, SURVEY_FIELD_Y = 345;
constexpr int CHAT_X = 650, CHAT_Y = 555;
constexpr int MENU_X = 40, MENU_Y = 568;
// Game time the waits may take.
constexpr unsigned TO_ANSWERING_MS = 90000, TO_JUDGED_MS = 12000;

class AnswerFocus : public ::testing::Test {
protected:
    // A solo room of anna and bob, with or without full chat, its game logic waiting.
    void EnterRoom(bool fullchat) {
        world.reset();
        world = std::make_unique<GameWorld>();
        ASSERT_TRUE(world->booted);
        world->app._matcher->_room.fullchat = fullchat;
        world->AddPlayer(L"bob", -1);
        world->Screen().PlayersChanged();
    }
    GameWorld& W() { return *world; }
    fw::test::Harness& H() { return world->harness; }
    ZarnLogic* Logic() { return world->Logic(); }
    AnswerInputField* Field() { return Logic() ? Logic()->GetAnswerInput() : nullptr; }
    GameScreen& Screen() { return world->Screen(); }
    int OpenDialogId() {
        Cast* cast = world->MainScript().GetCast();
        CastMemberDialog* d = cast ? cast->GetDialog() : nullptr;
        return d ? d->GetID() : -1;
    }

    void StartGame() {
        W().Deliver(L"m~0~0~0~0~0~0~0~0~0~0~0");
        W().Deliver(gameworld::QuestionMessage(L"Q1", 1, "name a pet", {{L"A2", "dog", 20}, {L"A1", "cat", 30}}));
    }
    // Frames until the round's countdown (or the survey) has opened the field for typing.
    bool RunToAnswering() {
        return W().RunUntil(
            [&] {
                ZarnLogic* l = Logic();
                return l && l->IsAnswerInputEnabled() && l->GetAnswerInput();
            },
            TO_ANSWERING_MS);
    }

    // A chat line typed into the chat input and sent with Return.
    void Chat(const std::wstring& text) {
        H().Click(CHAT_X, CHAT_Y);
        W().Step();
        W().Type(text);
        H().Key(SDLK_RETURN, KMOD_NONE, L'\r');
        W().Step(2);
        EXPECT_TRUE(Screen().GetChatInput().GetText().empty()) << "the line went out";
    }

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
        EXPECT_TRUE(W().RunUntil([&] { return f->CaretShown(); }, 1000)) << "the caret";
    }
    // Typed key by key through the frame: the text is in the field and drawn all along.
    void TypeAndSee(const std::wstring& typed, const std::wstring& shown) {
        for (wchar_t c : typed) {
            W().Type(std::wstring(1, c));
            W().Step();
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
        W().RunUntil(
            [&] {
                for (const std::string& m : W().Sent())
                    all += m + "\n";
                return all.find(start) != std::string::npos;
            },
            TO_JUDGED_MS);
        EXPECT_NE(all.find(start), std::string::npos) << all;
    }
    // A wrong answer typed and sent; frames until the round has judged it and cleared the field.
    void WrongAnswer() {
        W().Type(L"zebra");
        H().Key(SDLK_RETURN, KMOD_NONE, L'\r');
        W().Step();
        ASSERT_TRUE(W().RunUntil([&] { return !Logic()->IsAnswerInputEnabled(); }, 1000));
        ASSERT_TRUE(W().RunUntil([&] { return Field()->GetText().empty() && !Field()->IsVisible(); }, TO_JUDGED_MS));
    }
    std::unique_ptr<GameWorld> world;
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
        W().PressPass();
        ASSERT_TRUE(W().RunUntil([&] { return !Logic()->IsAnswerInputEnabled(); }, 1000));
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
        W().Step();
    };
    auto tab = [this] {
        H().Key(SDLK_TAB, KMOD_NONE, L'\t');
        W().Step();
    };
    auto menuAndBack = [this] {
        H().Click(MENU_X, MENU_Y);
        ASSERT_TRUE(W().RunUntil([&] { return OpenDialogId() == 100; }, 600));
        W().Step(10);
        H().Key(SDLK_ESCAPE);
        ASSERT_TRUE(W().RunUntil([&] { return OpenDialogId() != 100; }, 600));
        W().Step(10);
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
        EnterRoom(c.fullchat);
        StartGame();
        c.to();
        W().Step(2);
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
    W().Step();
    ASSERT_TRUE(RunToAnswering());
    W().Type(L"hi");
    W().Step(2);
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
        EnterRoom(c.fullchat);
        W().Step(5);
        if (c.round) {
            // The survey opens the field a round left cleared and hidden.
            StartGame();
            ASSERT_TRUE(RunToAnswering());
            WrongAnswer();
        }
        if (c.chat)
            Chat(L"hello");
        W().Deliver(L"m~1~0~5~0~0~0~0~0~0~0~0");
        W().Deliver(gameworld::SurveyMessage(L"S1", L"Name a colour", L"someone"));
        ASSERT_TRUE(RunToAnswering());
        W().Step(2);
        if (c.click) {
            H().Click(SURVEY_FIELD_X, SURVEY_FIELD_Y);
            W().Step();
        }
        if (c.fieldTakes) {
            ExpectTakesKeysAndDrawn();
            TypeAndSee(L"red", L"RED");
            ReturnSends("ssa~S1~RED");
        } else {
            W().Type(L"hi");
            W().Step(2);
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
    W().Step(2);
    TypeAndSee(L"cat", L"CAT");
    H().Click(MENU_X, MENU_Y);
    ASSERT_TRUE(W().RunUntil([&] { return OpenDialogId() == 100; }, 600));
    AnimationManager* manager = AnimationManager::Instance();
    ASSERT_TRUE(W().RunUntil([&] { return manager->GetFadeLevel() < 255 && !manager->IsFading(); }, 3000));
    Canvas* screen = manager->GetScreenCanvas();
    ASSERT_NE(screen, nullptr);
    // The field's area left of the menu as one frame draws it.
    auto area = [&] {
        W().Step();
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
    W().Step();
    // Keys typed while the menu is up go nowhere near the covered field.
    W().Type(L"dog");
    W().Step(2);
    EXPECT_EQ(Field()->GetText(), L"CAT") << "the field under the fade took keys";
    const std::string path = shots::Path("ANSWER_SHOTS", "ANSWER_SHOT_X11", "answer-behind-menu");
    ASSERT_TRUE(H().Screenshot(path));
    shots::ExpectSaved(path);
}
