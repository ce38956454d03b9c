// The play round's name label: the shown name, the team frame, the text following it.
#include "tests/game/BoardRecorders.h"

#include "framework/cast/CastMemberTextImage.h"
#include "game/CastMemberNameLabel.h"

using gameworld::GameWorld;
using boardtest::RecordingLogic;
using boardtest::Recorder;
using boardtest::FrameOf;

// Builds name labels in a booted game world and checks what they derive from a player's name. The
// shown name is the part before the first @ in capitals, while the frame row comes from looking up
// the full name in the roster. The label also drives a separate text member, which follows its
// position, alpha, scale and visibility until DeleteText drops it; the tests call that before the
// label goes out of scope.
TEST(NameLabel, ShownNameAndTeamFrame) {
    struct Case {
        const wchar_t* name;
        int team; // -2: not in the roster
        const wchar_t* shown;
        int frameRow;
    };
    // The row is 1 for team 1 and 0 for team 0, for no team and for a name missing from the
    // roster. The @eve row shows the two uses of the name apart: nothing is left to show, yet the
    // full name still finds team 1.
    const Case cases[] = {
        {L"anna@zarn.net", 1, L"ANNA", 1}, {L"Bob", 0, L"BOB", 0}, {L"carl", -1, L"CARL", 0},
        {L"dora@a@b", -2, L"DORA", 0},     {L"@eve", 1, L"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Debug::WS2S(c.name));
        GameWorld b;
        ASSERT_TRUE(b.booted);
        if (c.team != -2)
            b.AddPlayer(c.name, c.team);
        CastMemberNameLabel label(b.app._script, c.name, L"cfg/animations/playernameback.cfg", nullptr,
                                  nullptr);
        EXPECT_EQ(label.GetShownName(), c.shown);
        ASSERT_NE(label.GetText(), nullptr);
        EXPECT_EQ(label.GetText()->GetText(), c.shown);
        label.StartAnimation(0);
        label.SetTeamColor();
        EXPECT_EQ(FrameOf(&label), std::make_pair(0, c.frameRow));
        b.Step(30);
        EXPECT_EQ(FrameOf(&label), std::make_pair(0, c.frameRow)) << "state 0 keeps the team frame";
        label.DeleteText();
    }
}

TEST(NameLabel, SetNameChangesTheLookupNotTheText) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    b.AddPlayer(L"anna", 0);
    b.AddPlayer(L"bert", 1);
    CastMemberNameLabel label(b.app._script, L"anna", L"cfg/animations/playernameback.cfg", nullptr, nullptr);
    label.SetTeamColor();
    EXPECT_EQ(FrameOf(&label).second, 0);
    label.SetName(L"bert");
    // Setting the name does not recolour by itself in this check; the frame is read after
    // SetTeamColor has looked up bert, who is in team 1.
    label.SetTeamColor();
    EXPECT_EQ(FrameOf(&label).second, 1);
    EXPECT_EQ(label.GetShownName(), L"BERT");
    EXPECT_EQ(label.GetText()->GetText(), L"ANNA") << "the text on the board stays";
    label.DeleteText();
}

TEST(NameLabel, TextFollowsAndMoveOverStates) {
    GameWorld b;
    ASSERT_TRUE(b.booted);
    CastMemberNameLabel label(b.app._script, L"anna", L"cfg/animations/playernameback.cfg", nullptr, nullptr);
    EXPECT_EQ(label.GetRemoveListener(), static_cast<RemoveListener*>(b.app._script));
    CastMemberTextImage* text = label.GetText();
    EXPECT_EQ(std::make_pair(text->GetX(), text->GetY()),
              std::make_pair(label.GetX() + 12, label.GetY() + 9));
    // The text keeps its offset of 12 and 9 from the label, so moving to 100, 50 puts it at 112,
    // 59.
    label.Move(100, 50, true);
    EXPECT_EQ(std::make_pair(text->GetX(), text->GetY()), std::make_pair(112, 59));
    label.SetAlpha(80);
    EXPECT_EQ(text->GetAlpha(), 80);
    label.SetScale(1.5f, 0);
    EXPECT_FLOAT_EQ(text->GetScale(), 1.5f);
    label.Show();
    EXPECT_TRUE(text->IsVisible());
    label.Hide();
    EXPECT_FALSE(text->IsVisible());

    // Five distinct move-over states; anything else changes nothing.
    std::vector<int> states;
    for (int which = 0; which < 5; ++which) {
        label.MoveOver(which);
        // The state is read after a step, once the requested move has been taken up; move 0 gives
        // state 11, move 4 gives 15.
        b.Step();
        states.push_back(label.GetState());
    }
    EXPECT_EQ(states, (std::vector<int>{11, 12, 13, 14, 15}));
    for (int which : {-1, 5}) {
        label.MoveOver(which);
        b.Step();
        EXPECT_EQ(label.GetState(), 15);
        EXPECT_EQ(label.GetNextState(), -1);
    }
    // The end of a move brings the text to the final place.
    label.MoveOver(0);
    b.Step(40);
    EXPECT_EQ(std::make_pair(label.GetX(), label.GetY()), std::make_pair(20, 505));
    EXPECT_EQ(std::make_pair(text->GetX(), text->GetY()), std::make_pair(32, 514));

    label.DeleteText();
    EXPECT_EQ(label.GetText(), nullptr);
    // With the text gone, deleting again, hiding and moving must still work on the label alone.
    label.DeleteText();
    label.Hide();
    label.Move(1, 1, true);
}
