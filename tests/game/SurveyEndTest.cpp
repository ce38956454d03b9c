// The end of the survey between games: whichever way it went, nothing of it stays on the
// board that the next game starts on.

#include "tests/support/GamePlay.h"
#include "tests/support/ScreenShots.h"

#include "framework/cast/CastMemberButton.h"
#include "game/AnswerBoxImage.h"
#include "game/LogicSurveyQuestion.h"

#include <algorithm>
#include <string>
#include <vector>

using gameworld::GameWorld;

namespace {

struct SurveyEnd {
    const char* name;
    // The player answers once this many seconds are left (0: never).
    int answerAt;
};

class SurveyEndTest : public ::testing::TestWithParam<SurveyEnd> {};

// The survey's members, the answer field, its box and its buttons.
std::vector<std::pair<std::string, CastMember*>> SurveyLeftovers(GameWorld& w) {
    ZarnLogic* logic = w.Logic();
    std::vector<std::pair<std::string, CastMember*>> members = {
        {"answer field", logic->GetAnswerInput()},
        {"answer box", logic->_answerBox},
        {"submit", logic->GetSubmitButton()},
        {"pass", logic->GetPassButton()},
    };
    for (const wchar_t* name : {L"SurveyTime", L"SurveyBack", L"SurveyAuthor", L"SurveyCountdown"})
        if (CastMember* m = w.harness.Member(name))
            members.emplace_back(Debug::WS2S(name), m);
    return members;
}

TEST_P(SurveyEndTest, NothingOfTheSurveyStaysOnTheBoard) {
    fw::test::Options frames = shots::WindowOptions("BOARD_SHOT_X11");
    frames.frameMs = 100;
    GameWorld w{{frames}};
    ASSERT_TRUE(w.booted);
    w.Run(100);
    // A game about to start in 20 s: the survey fills the wait.
    w.Deliver(L"m~1~0~0~0~0~0~0~0~0~0~0");
    auto* survey = w.ScriptAs<LogicSurveyQuestion>();
    ASSERT_NE(survey, nullptr);
    ASSERT_TRUE(w.RunUntil([&] { return survey->GetState() == 3; }, 10000));
    w.Deliver(gameworld::SurveyMessage(L"SQ1", L"name a thing in a garden shed", L"ann"));
    ASSERT_TRUE(w.RunUntil([&] { return survey->GetState() == 9; }, 20000));
    w.Step();
    ASSERT_TRUE(w.harness.Member(L"SurveyTime")->IsVisible());
    ASSERT_TRUE(w.harness.Member(L"SurveyAuthor")->IsVisible());
    ASSERT_TRUE(survey->IsInputShown());

    if (GetParam().answerAt > 0) {
        ASSERT_TRUE(w.RunUntil([&] { return survey->GetSecondsLeft() <= GetParam().answerAt; }, 20000));
        w.Answer(L"rake");
        w.Run(100);
        const std::vector<std::string> sent = w.Sent();
        EXPECT_NE(std::find(sent.begin(), sent.end(), "ssa~SQ1~RAKE"), sent.end());
    }
    // No further question comes; the time runs out.
    ASSERT_TRUE(w.RunUntil([&] { return survey->GetState() == 16; }, 40000));
    w.Run(1000);
    for (const auto& [name, member] : SurveyLeftovers(w)) {
        ASSERT_NE(member, nullptr) << name;
        EXPECT_FALSE(member->IsVisible()) << name;
    }

    // The next game's board comes up with the survey's script still there.
    w.Deliver(L"m~0~0~0~0~0~0~0~0~0~0~0");
    w.Run(1500);
    ASSERT_EQ(w.Script(), survey);
    for (const auto& [name, member] : SurveyLeftovers(w))
        EXPECT_FALSE(member->IsVisible()) << name;
    const std::string shot =
        shots::Path("BOARD_SHOT_DIR", "BOARD_SHOT_X11", std::string("next-game-after-survey-") + GetParam().name);
    ASSERT_TRUE(w.Shot(shot));
    shots::ExpectSaved(shot);
}

INSTANTIATE_TEST_SUITE_P(Survey, SurveyEndTest,
                         ::testing::Values(SurveyEnd{"AnsweredWithTimeForAnother", 14},
                                           SurveyEnd{"AnsweredInTheLastSeconds", 6}, SurveyEnd{"NotAnswered", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
