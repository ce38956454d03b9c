// Answer texts fitted into their boxes: the board's answers as the play round and the summary
// reveal them, round after round in the same boxes, and the Rushpot's typed and top answers.
// The widths named below are those of the shipped fonts (board TEXT_WIDTH 208, Rushpot 212 and
// 246 for a top answer).

#include "tests/support/GamePlay.h"

#include "framework/cast/CastMemberTextImage.h"
#include "framework/config/ConfigFile.h"
#include "game/LogicRushpot.h"

#include <algorithm>
#include <string>
#include <vector>

using gameworld::GameWorld;

namespace {

struct Fit {
    std::string text;
    bool smallFont;
    int spacing;
    int drop;
    bool fits = true;
};

// Board answers, in board order for round 1; round 2 has them the other way round, so every
// box shows a text of another width than before.
const std::vector<Fit> kBoardFits = {
    {"CAT", false, 0, 0},                       // fits at once
    {"TAKE OUT MENUS", false, -1, 0},           // 212, then 201 with spacing -1
    {"SPARE BATTERIES", false, -1, 0},          // exactly 208 with spacing -1: fits
    {"WOODEN SPOONS", true, -1, 4},             // 209 with spacing -1, then the small font
    {"SCISSORS AND TAPE", true, -1, 4},         // small font fits at spacing -1
    {"ELECTRIC CAN OPENER", true, -2, 4},       // small font needs spacing -2
    {"THE BEST ANSWER EVER GIVEN", true, -2, 4, false} // still too wide after every step
};

std::wstring BoardQuestion(const std::wstring& id, std::vector<Fit> fits) {
    // The record keeps the message's answers reversed: the last sent is board position 1.
    std::reverse(fits.begin(), fits.end());
    std::vector<gameworld::Answer> answers;
    for (const Fit& f : fits)
        answers.push_back({f.text, 10});
    return gameworld::QuestionMessage(id, "name something in a kitchen drawer", answers);
}

void ExpectBoardFits(ZarnLogic* logic, const std::vector<Fit>& fits) {
    Font* normal = ConfigFile::GetRegisteredFont(L"ANSWERS");
    Font* small = ConfigFile::GetRegisteredFont(L"ANSWERS_SMALL");
    for (size_t i = 0; i < fits.size(); ++i) {
        const Fit& f = fits[i];
        SCOPED_TRACE(f.text);
        CastMemberTextImage* text = logic->_topAnswerTexts[i + 1];
        CastMemberImage* box = logic->_topAnswerBoxes[i + 1];
        EXPECT_EQ(text->GetText(), Debug::S2WS(f.text));
        EXPECT_EQ(text->_textMark, 2);
        EXPECT_EQ(text->GetFont(), f.smallFont ? small : normal);
        EXPECT_EQ(text->GetSpacing(), f.spacing);
        EXPECT_EQ(text->GetX(), box->GetX() + 14);
        EXPECT_EQ(text->GetY(), box->GetY() + 9 + f.drop);
        EXPECT_EQ(text->GetTextW() <= 208, f.fits);
    }
}

// The play round reveals the answers the player types (the field takes 336 px of text, so not
// the widest); the summary reveals the others. The
// frames stop once the summary has reviewed every answer, before it clears the board.
void PlayRound(GameWorld& w, const std::wstring& id, const std::vector<Fit>& fits,
               const std::vector<size_t>& found) {
    ASSERT_TRUE(gameworld::AskQuestion(w, BoardQuestion(id, fits)));
    for (size_t i : found) {
        ASSERT_TRUE(gameworld::AnswerAndWait(w, Debug::S2WS(fits[i].text)));
        EXPECT_EQ(w.Logic()->_topAnswerTexts[i + 1]->_textMark, 2) << fits[i].text;
    }
    ASSERT_TRUE(gameworld::PassToEnd(w));
    ASSERT_TRUE(gameworld::RunSummary(w, [&] {
        auto* summary = w.ScriptAs<LogicScoreSummary>();
        return summary && summary->GetState() == 18;
    }));
    ASSERT_NE(w.ScriptAs<LogicScoreSummary>(), nullptr) << "stopped in the summary's state 18";
}

} // namespace

TEST(AnswerFitting, EveryBoardRevealStartsFromTheNormalFontInBothRounds) {
    fw::test::Options frames;
    frames.frameMs = 100;
    GameWorld w{{frames, 1, true, 0}};
    ASSERT_TRUE(w.booted);
    w.AddPlayer(L"bob", 0);
    ASSERT_TRUE(gameworld::StartGame(w));

    PlayRound(w, L"Q1", kBoardFits, {0, 2, 4});
    ExpectBoardFits(w.Logic(), kBoardFits);
    ASSERT_TRUE(w.RunUntil([&] { return w.LogicState() == ZarnLogic::FINISH_ROUND_STATE; }, 120000));
    ASSERT_TRUE(gameworld::CloseRound(w));

    // The same boxes again: a short text where a long one stood is not left small or squeezed.
    std::vector<Fit> reversed(kBoardFits.rbegin(), kBoardFits.rend());
    PlayRound(w, L"Q2", reversed, {1, 3, 5});
    ExpectBoardFits(w.Logic(), reversed);
}

// The Rushpot's own fitting, on a live round's boxes: "ANSWERS_SMALLER" sets the text 2 px
// lower, a top answer has "TEXT_TOP_ANSWER_WIDTH".
TEST(AnswerFitting, RushpotRevealFitsTypedAndTopAnswers) {
    GameWorld w;
    ASSERT_TRUE(w.booted);
    w.logic->ChangeState(ZarnLogic::RUSHPOT_STATE);
    w.Step();
    auto* rp = w.ScriptAs<LogicRushpot>();
    ASSERT_NE(rp, nullptr);
    Font* normal = ConfigFile::GetRegisteredFont(L"ANSWERS");
    Font* smaller = ConfigFile::GetRegisteredFont(L"ANSWERS_SMALLER");

    struct Case {
        std::wstring text;
        bool top;
        bool smallerFont;
        int spacing;
    };
    const Case cases[] = {
        {L"BUTTER KNIFE", false, false, 0},
        {L"TAKE OUT MENUS", false, false, 0},             // exactly 212: fits
        {L"WOODEN SPOONS", false, false, -1},             // 221, then 209
        {L"SCISSORS AND TAPE", false, true, -1},          // smaller font at spacing -1
        {L"THE BEST ANSWER EVER GIVEN", false, true, -2}, // smaller font needs spacing -2
        {L"BIRTHDAY CANDLES", true, false, 0},            // 238: within a top answer's 246
        {L"BIRTHDAY CANDLES", false, true, -1},           // the same text as a typed answer
        {L"ELECTRIC CAN OPENER", true, true, -1},         // 265 with spacing -1: smaller font
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(Debug::WS2S(c.text) + (c.top ? " (top)" : ""));
        const int q = n++ % LogicRushpot::QUESTIONS;
        CastMemberTextImage* text = c.top ? rp->GetTopText(q) : rp->GetText(1 + (n > 5), q);
        CastMemberImage* box = rp->GetBox(1 + (n > 5), q);
        box->Move(40 * q, 200 + 10 * q, false);
        rp->RevealAnswerBox(text, box, c.text, c.top);
        EXPECT_EQ(text->GetText(), c.text);
        EXPECT_EQ(text->_textMark, 2);
        EXPECT_EQ(text->GetFont(), c.smallerFont ? smaller : normal);
        EXPECT_EQ(text->GetSpacing(), c.spacing);
        EXPECT_EQ(text->GetX(), box->GetX() + 12);
        EXPECT_EQ(text->GetY(), box->GetY() + 5 + (c.smallerFont ? 2 : 0));
    }
    EXPECT_EQ(w.Played(L"AU_ANSWER_REVEAL_DING"), n);
}
