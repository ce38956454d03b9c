// The game screen as a player sees it during a question, solo and team: the board, seven
// players in the who's-there list with their avatars, the score lists dropped in, a few
// chat lines. Drawn headless, or in a window when GAME_SHOT_X11 is set (under Xvfb);
// ZARN_SHOTS keeps the pictures somewhere to look at.
#include "tests/support/GameWorld.h"

#include "framework/gfx/Image.h"

#include "framework/cast/CastMemberTextImage.h"
#include "framework/gfx/Canvas.h"
#include "framework/testing/LogCapture.h"
#include "framework/cast/CastMemberButton.h"
#include "game/AnswerBoxImage.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/QuestionRecord.h"
#include "screens/AvatarLoader.h"
#include "shell/ZarnMatcher.h"
#include "tests/support/ScreenShots.h"

#include <cstdio>

using gameworld::GameWorld;

namespace {

// Sets up a room with seven listed players, brings its game screen into a question and saves a
// picture, once in solo and once in team mode. Shoot fills the roster through the lobby listener,
// attaches a matcher whose room has full chat, and refreshes the screen before GiveAvatar looks up
// the rows by name. ShowQuestion then plays the question's layout and animations, and the chat
// lines and score lists come last. Besides the saved picture, the run checks that the score lists
// are shown and that no out-of-range frame was logged.
fw::test::Options ShotOptions() { return shots::WindowOptions("GAME_SHOT_X11"); }

// A face of two colours, as the avatar loader hands one over.
void GiveAvatar(GameScreen& screen, const std::wstring& name, const Color& skin, const Color& shirt) {
    // The lookup goes by player name, so the player must already have a row from a refresh. A
    // failed ASSERT leaves only this helper; Shoot goes on with the next player.
    AvatarCastMember* avatar = screen.GetWhosThereList()->FindAvatarCell(name);
    ASSERT_NE(avatar, nullptr) << Debug::WS2S(name);
    auto* canvas = new Canvas(AvatarLoader::AVATAR_SIZE, AvatarLoader::AVATAR_SIZE);
    canvas->Fill(Color(70, 110, 160, 255));
    canvas->FillRect(Rectangle(8, 30, 32, 18), shirt);
    canvas->FillRect(Rectangle(14, 8, 20, 22), skin);
    canvas->FillRect(Rectangle(18, 15, 3, 3), Color(20, 20, 20, 255));
    canvas->FillRect(Rectangle(27, 15, 3, 3), Color(20, 20, 20, 255));
    // The canvas is handed to the image and the image to the avatar cell; nothing is freed here.
    avatar->SetImage(new Image(canvas, Rectangle(0, 0, AvatarLoader::AVATAR_SIZE, AvatarLoader::AVATAR_SIZE)));
    avatar->UseTransparency(false);
    avatar->SetScale(AvatarLoader::AVATAR_SCALE, 0);
    avatar->Show();
}

void ShowQuestion(GameWorld& a) {
    ZarnLogic* logic = a.UseLogic<ZarnLogic>(false);
    logic->InitQuestionWordLayout();
    logic->InitAnims();
    auto* q = new QuestionRecord();
    for (const wchar_t* w : {L"NAME", L"SOMETHING", L"PEOPLE", L"BRING", L"TO", L"A", L"PICNIC"})
        q->_words.push_back(w);
    logic->_questionSlots.push_back(q);
    // The slot list and the current question hold the same record, not two copies.
    logic->_currentQuestion = q;
    for (int i = 1; i <= 7; ++i)
        logic->_topAnswerBoxes[i]->StartAnimation(0);
    a.Step(40);
    logic->ShowQuestionWords();
    // Words are placed one by one, counted from 1, and the clock runs for the word rate after
    // each, so the reveal advances as it does in play.
    for (int i = 1; i <= q->GetWordCount(); ++i) {
        logic->PlaceQuestionWords(i);
        a.Run(static_cast<unsigned>(logic->GetQuestionWordRate()));
    }
    logic->_countdown->Start(20);
    logic->_countdown->StartAnimation(0);
    logic->_answerBox->StartAnimation(0);
    logic->_submitButton->StartAnimation(1);
    logic->_noAnswerButton->StartAnimation(1);
    a.Step(30);
}

struct Player {
    const wchar_t* name;
    int team;
    int points;
    int lobbyPoints;
};

void Shoot(int mode, const std::string& file) {
    // The room's screen as the lobby lists its players, before the lobby connection.
    GameWorld a{{ShotOptions(), mode == GameScreen::TEAM ? 2 : 1, false, 0, false}};
    ASSERT_TRUE(a.booted);
    // Capturing starts before the players are listed, so the count at the end covers the frames
    // set by all the steps in between.
    fw::test::LogCapture log;
    a.app._script->_loginRecord = nullptr;
    const Player players[] = {{L"anna@zarn.net", 0, 120, 2500000}, {L"bob", 1, 95, 48210},
                              {L"cleo", 0, 240, 999999},          {L"dave", 1, 60, 1200},
                              {L"erin", 0, 15, 305},              {L"fritz.longname", 1, 180, 77000},
                              {L"gus", 0, 0, 12}};
    for (const Player& p : players) {
        // In solo mode the team from the table is ignored and -1, no team, is sent instead.
        a.app._listener.receivedMatcherLobbyAdd(Debug::WS2S(p.name), 0, mode == GameScreen::TEAM ? p.team : -1,
                                                p.lobbyPoints, 0, p.points);
        a.app._roster.SetIncludedInScoring(p.name, true);
    }
    // The round is on: only cleo has finished it.
    a.app._roster.ClearAllFinished();
    a.app._roster.SetFinished(L"cleo", true);
    // A room with full chat: the chat stays on during the question.
    a.app._matcher = new ZarnMatcher();
    a.app._matcher->_room.name = mode == GameScreen::TEAM ? L"Red vs Blue 4" : L"Picnic Park 2";
    a.app._matcher->_room.fullchat = true;
    // The roster and matcher were changed directly, so the screen is told here; the avatar lookups
    // below need the rows this fills.
    a.Screen().PlayersChanged();
    GameScreen& s = a.Screen();
    const Color shirts[] = {{200, 60, 60, 255}, {60, 160, 90, 255}, {230, 190, 60, 255}, {90, 90, 200, 255}};
    int i = 0;
    for (const Player& p : players) {
        // Four shirts go round seven players: erin, at index 4, gets 4 % 4 = 0, the same shirt as
        // anna.
        GiveAvatar(s, p.name, Color(236, 196, 160, 255), shirts[i % 4]);
        ++i;
    }
    ShowQuestion(a);

    s.AddSystemText(L"bob is on your friends list.", 21);
    s.AddChatMessage(L"anna@zarn.net", L"good luck everyone!");
    s.AddChatMessage(L"bob", L"this one is easy, I have brought sandwiches to every picnic I ever went to");
    s.AddChatMessage(L"cleo", L"ha");
    s.AddSystemText(L"dave wants to lock the room.", 21);
    s.AddChatMessage(L"", L"The game starts in one minute.");

    s.EnableChat(true);
    if (mode == GameScreen::TEAM) {
        s.SetAnswerFocus(false);
        s.GetChatInput().SetText(L"sandwiches!");
    }
    // This only starts the opening animation. The lists appear at its cue, so the steps below must
    // run before the check that they are shown.
    s.AnimateScoreLists(true);
    a.Step(30);
    ASSERT_TRUE(s.AreScoreListsShown());
    s.SortScoreListsByPoints();
    s.HighlightPlayer(L"cleo", true);
    // In solo, -1 leaves the figure to the screen, which takes it from the score list; team mode
    // passes fixed totals.
    s.SetHeaderScores(mode == GameScreen::TEAM ? 435 : -1, mode == GameScreen::TEAM ? 335 : -1);
    a.Step(20);

    const std::string path = shots::Path("ZARN_SHOTS", "GAME_SHOT_X11", file);
    ASSERT_TRUE(a.harness.Screenshot(path));
    ASSERT_NO_FATAL_FAILURE(shots::ExpectSaved(path));
    EXPECT_EQ(log.Count(L"is outside its"), 0) << "every frame the screen sets exists";
    std::printf("screenshot: %s\n", path.c_str());
}

} // namespace

TEST(GameScreenShot, SoloQuestionWithListsOpen) { Shoot(GameScreen::SOLO, "gamescreen-solo"); }

TEST(GameScreenShot, TeamQuestionWithListsOpen) { Shoot(GameScreen::TEAM, "gamescreen-team"); }
