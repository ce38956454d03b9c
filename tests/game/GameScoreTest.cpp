// The score display shared by the game score and the round score, and the game score's label.
#include "tests/game/BoardRecorders.h"

#include "framework/cast/CastMemberTextImage.h"
#include "game/CastMemberGameScore.h"
#include "game/CastMemberRoundScore.h"

using gameworld::GameWorld;
using boardtest::RecordingLogic;
using boardtest::Recorder;
using boardtest::CueRecorder;
using boardtest::FrameOf;

namespace {

// What a score widget shows: for each digit, the pair from FrameOf holds the digit first and the
// row of its place second.
struct Shown {
    bool hundredsVisible;
    std::pair<int, int> hundreds, tens, ones;
};

// A template because the two widget classes are read through getters of the same names.
template <typename Widget> Shown Read(const Widget& w) {
    return {w.GetHundredsDigit()->IsVisible(), FrameOf(w.GetHundredsDigit()), FrameOf(w.GetTensDigit()),
            FrameOf(w.GetOnesDigit())};
}

// Score, then what the three digits show: (digit, place row); the hundreds only when shown.
struct DigitCase {
    int score;
    bool hundredsShown;
    std::pair<int, int> hundreds, tens, ones;
};
// With the hundreds shown, the places use rows 4, 3 and 2; without them, tens and ones use rows 1
// and 0. Scores are held to 0 to 999, so 1000 shows 999 and -5 shows 00. The order matters: the
// second 99 follows 100 to prove that the hundreds digit is hidden again.
const DigitCase DIGITS[] = {
    {0, false, {}, {0, 1}, {0, 0}},       {7, false, {}, {0, 1}, {7, 0}},
    {99, false, {}, {9, 1}, {9, 0}},      {100, true, {1, 4}, {0, 3}, {0, 2}},
    {99, false, {}, {9, 1}, {9, 0}},      {999, true, {9, 4}, {9, 3}, {9, 2}},
    {1000, true, {9, 4}, {9, 3}, {9, 2}}, {123456, true, {9, 4}, {9, 3}, {9, 2}},
    {-5, false, {}, {0, 1}, {0, 0}},      {305, true, {3, 4}, {0, 3}, {5, 2}},
};

template <typename Widget> void CheckDigitTable(Widget& w) {
    for (const DigitCase& c : DIGITS) {
        SCOPED_TRACE(c.score);
        w.SetScore(c.score);
        // SetScore only stores the number; without this call the digits would still show the
        // previous row.
        w.UpdateDigits();
        const Shown s = Read(w);
        EXPECT_EQ(s.hundredsVisible, c.hundredsShown);
        // A hidden hundreds digit has no defined frame in the table, so it is compared only when
        // shown.
        if (c.hundredsShown) {
            EXPECT_EQ(s.hundreds, c.hundreds);
        }
        EXPECT_EQ(s.tens, c.tens);
        EXPECT_EQ(s.ones, c.ones);
    }
}

} // namespace

TEST(GameScore, OneDigitDisplayForBothScoreWidgets) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    // Both widgets live on the stack, so they are never passed to Cast::SafeDelete; the test
    // deletes their child members itself at the end.
    CastMemberGameScore game(nullptr, L"anna", L"cfg/animations/gamescoreplayer.cfg", nullptr, nullptr);
    CastMemberRoundScore round(b.app._script, L"cfg/animations/roundscore.cfg", nullptr, nullptr);
    {
        SCOPED_TRACE("game score");
        CheckDigitTable(game);
    }
    {
        SCOPED_TRACE("round score");
        CheckDigitTable(round);
    }
    // A new score alone redraws nothing; the next state 0 does.
    round.SetScore(42);
    // The table ended with 305, so the ones digit still shows 5 in row 2. Once state 0 redraws 42,
    // the digits move to the two-digit rows: 4 in row 1 and 2 in row 0.
    EXPECT_EQ(Read(round).ones, std::make_pair(5, 2));
    round.StartAnimation(0);
    b.Step();
    EXPECT_EQ(Read(round).ones, std::make_pair(2, 0));
    EXPECT_EQ(Read(round).tens, std::make_pair(4, 1));
    game.DeleteChildren();
    round.DeleteDigits();
}

TEST(GameScore, LabelDigitsAndTheirFollowing) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    CueRecorder cues;
    struct Case {
        const wchar_t* file;
        const wchar_t* label;
        const wchar_t* shown;
        int finalX;
    };
    for (const Case& c : {Case{L"cfg/animations/gamescoreplayer.cfg", L"anna", L"ANNA", 200},
                          Case{L"cfg/animations/gamescoreaverage.cfg", L"", L"AVERAGE", 380}}) {
        SCOPED_TRACE(Debug::WS2S(c.file));
        // Made with new, since this widget is given to Cast::SafeDelete at the end of the loop
        // body.
        auto* w = new CastMemberGameScore(nullptr, c.label, c.file, &cues, nullptr);
        EXPECT_EQ(w->GetLabel(), c.shown);
        ASSERT_NE(w->GetText(), nullptr);
        EXPECT_EQ(w->GetText()->GetText(), c.shown);
        EXPECT_EQ(std::make_pair(w->GetText()->GetX(), w->GetText()->GetY()), std::make_pair(1000, 1000))
            << "the label waits off the board until state 0";
        EXPECT_GE(w->GetOnesDigit()->GetY(), 600) << "so do the digits";

        // The score is set before state 0 starts, because that state draws the digits.
        w->SetScore(57);
        w->StartAnimation(0);
        ASSERT_TRUE(b.harness.RunUntil([&] { return cues.Count(true, 13, 1) > 0; }, 100))
            << "cue point 1 once shown";
        // The recorder serves both widgets, so the first one's cue must be removed or the second
        // wait would succeed at once.
        cues.entries.clear();
        EXPECT_EQ(w->GetX(), c.finalX);
        EXPECT_EQ(w->GetOnesDigit()->GetX(), w->GetX()) << "the digits stand at the widget's place";
        EXPECT_EQ(w->GetOnesDigit()->GetY(), w->GetY());
        EXPECT_EQ(FrameOf(w->GetOnesDigit()), std::make_pair(7, 0));
        // Kept from before the move, to show below that the label does not follow the widget to
        // 50.
        const Point label(w->GetText()->GetX(), w->GetText()->GetY());
        EXPECT_EQ(label.x, c.finalX);
        EXPECT_LT(label.y, w->GetY()) << "the label stands above the score";
        EXPECT_GT(label.y, 300);

        // Moves take the digits and leave the label; fades take both; scale only the digits.
        w->Move(50, 60, true);
        EXPECT_EQ(w->GetTensDigit()->GetX(), 50);
        EXPECT_EQ(w->GetText()->GetX(), label.x);
        w->SetAlpha(90);
        EXPECT_EQ(w->GetOnesDigit()->GetAlpha(), 90);
        EXPECT_EQ(w->GetText()->GetAlpha(), 90);
        w->SetScale(1.5f, 0);
        EXPECT_FLOAT_EQ(w->GetHundredsDigit()->GetScale(), 1.5f);
        EXPECT_FLOAT_EQ(w->GetText()->GetScale(), 1.0f);

        w->DeleteChildren();
        EXPECT_EQ(w->GetText(), nullptr);
        // The second call must find nothing left to delete; the counts below then confirm that
        // neither digit nor label remains registered.
        w->DeleteChildren();
        Cast::SafeDelete(w);
        EXPECT_EQ(b.CountMembers(L"CastMemberGameScore::_onesDigit"), 0);
        EXPECT_EQ(b.CountMembers(L"CastMemberGameScore::_text"), 0);
    }
}
