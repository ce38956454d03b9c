// The question's words in a summary stay clear of full score lists: ten rows in the solo
// list, or ten in each team's, for a question of five lines and for the longest question the
// local game host asks.

#include "tests/support/GamePlay.h"
#include "tests/support/ScreenShots.h"

#include "framework/cast/CastMemberTextImage.h"
#include "screens/ScoreListView.h"

#include <fstream>
#include <string>
#include <vector>

using gameworld::GameWorld;

namespace {

// The longest question text of the game host's bank.
std::string LongestBankQuestion() {
    // A file that cannot be opened gives an empty string, which the test refuses before it asks
    // anything.
    std::ifstream in(std::string(ZARN_SOURCE_DIR) + "/tools/fakeservice/questions.txt");
    std::string line, longest;
    // Only lines that start with "Q " count, and the two characters of the prefix are left out of
    // the length: "Q Name a pet" counts as 10. Of equally long questions the first is kept.
    while (std::getline(in, line))
        if (line.rfind("Q ", 0) == 0 && line.size() - 2 > longest.size())
            longest = line.substr(2);
    return longest;
}

// Adjacent literals join into one text. Its wrapping to five lines is asserted in the test, so a
// change of font or line width shows up there instead of quietly making the case easier.
const char* const kFiveLines = "Name something that people who have just moved into a new house often forget "
                               "to buy";

struct Layout {
    const char* name;
    int lobby; // 1 solo, 2 team
    bool fiveLines;
};

class QuestionLayoutTest : public ::testing::TestWithParam<Layout> {};

// The comparisons are strict, so rectangles that only share an edge do not meet: with a at x 0, 10
// wide, and b at x 10, the test 10 < 10 fails.
bool Meets(const Rectangle& a, const Rectangle& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Fills the score lists, plays one question to its end and stops in the summary. The boxes of all
// rows are collected first, then every word of the question is held against each of them.
TEST_P(QuestionLayoutTest, WordsStayClearOfTenScoreRows) {
    const Layout& p = GetParam();
    fw::test::Options frames = shots::WindowOptions("ROUND_SHOT_X11");
    frames.frameMs = 100;
    GameWorld w{{frames, p.lobby, true, 0}};
    ASSERT_TRUE(w.booted);
    const bool team = p.lobby == 2;
    // Counting starts at 1 because the local player already takes one of the ten places; the blue
    // team below has no such player and gets all ten.
    for (int i = 1; i < 10; ++i)
        w.AddPlayer(L"red" + std::to_wstring(i), 0);
    if (team)
        for (int i = 0; i < 10; ++i)
            w.AddPlayer(L"blue" + std::to_wstring(i), 1);
    ASSERT_TRUE(gameworld::StartGame(w));

    const std::string text = p.fiveLines ? kFiveLines : LongestBankQuestion();
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(gameworld::AskQuestion(w, gameworld::QuestionMessage(L"Q1", text, {{"thing", 10}})));
    // Only the fixed text has a known line count. The longest bank question changes with the bank,
    // so it is just required not to be empty.
    if (p.fiveLines) {
        ASSERT_EQ(w.Logic()->_lineCount, 5);
    }
    ASSERT_TRUE(gameworld::PassToEnd(w));
    GameScreen& screen = w.Screen();
    // The script may not be the summary yet, so the pointer is checked before its state. Both
    // conditions are needed, because the rows measured below must be on screen.
    ASSERT_TRUE(gameworld::RunSummary(w, [&] {
        auto* summary = w.ScriptAs<LogicScoreSummary>();
        return summary && summary->GetState() >= 9 && screen.AreScoreListsShown();
    }));
    // Positions are read only after this further run, so a word or row still moving when the
    // condition first holds is not measured halfway.
    w.Run(1000);

    std::vector<Rectangle> rows;
    for (ScoreListView* list : {screen.GetMainScoreList(), screen.GetBlueScoreList()}) {
        // A solo game has no blue rows to measure, and their boxes would fail the visibility
        // check.
        if (!team && list == screen.GetBlueScoreList())
            continue;
        for (int i = 0; i < ScoreRowSet::ROWS; ++i) {
            Sprite& box = list->Rows().At(i).box;
            // A hidden row would make the overlap check pass for nothing, so every row must really
            // be shown.
            ASSERT_TRUE(box.IsVisible()) << "row " << i;
            rows.push_back(box.GetTotalScreenRect());
        }
    }
    const int words = w.Logic()->GetCurrentQuestion()->GetWordCount();
    ASSERT_GT(words, 0);
    // Word members are numbered from 1, unlike the rows above, which start at 0.
    for (int i = 1; i <= words; ++i) {
        CastMemberTextImage* word = w.Logic()->GetWordMember(i);
        ASSERT_TRUE(word->IsVisible()) << i;
        const Rectangle r = word->GetTotalScreenRect();
        for (const Rectangle& row : rows)
            EXPECT_FALSE(Meets(r, row)) << Debug::WS2S(word->GetText()) << " at " << r.x << "," << r.y << " "
                                        << r.w << "x" << r.h << " meets the row at " << row.x << "," << row.y;
    }
    const std::string shot = shots::Path("ROUND_SHOT_DIR", "ROUND_SHOT_X11", std::string("summary-") + p.name);
    ASSERT_TRUE(w.Shot(shot));
    shots::ExpectSaved(shot);
}

INSTANTIATE_TEST_SUITE_P(Summary, QuestionLayoutTest,
                         ::testing::Values(Layout{"SoloFiveLines", 1, true}, Layout{"SoloLongestBankQuestion", 1, false},
                                           Layout{"TeamFiveLines", 2, true}, Layout{"TeamLongestBankQuestion", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
