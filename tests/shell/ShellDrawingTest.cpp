// The shell's screens drawn frame by frame, every frame compared with the same frame drawn in
// full by the reference drawing: the start-up and the main menu's fade-in with its sparkles,
// the sign-in dialog with typing, the quit confirmation, and the room-select screen with its
// lists, a selection and the mouse over the rows.

#include "MainScriptTestApp.h"

#include "framework/gfx/ImageResources.h"
#include "screens/ServletReader.h"
#include "screens/SoloRoomSelectScreen.h"

#include <string>

namespace {

// Deriving from ServletReader gives access to its members, and a pointer to member formed through
// this type can be applied to any ServletReader. That lets a test hand a reader its reply with no
// request made.
struct ReaderAccess : ServletReader {
    static void Deliver(ServletReader& reader, const std::string& text) {
        reader.*(&ReaderAccess::_rawText) = text;
        // The path is copied at the moment of the call, so Deliver has to come after whatever sets
        // the reader's path; otherwise the reply is marked with the earlier one.
        reader.*(&ReaderAccess::_replyPath) = reader.GetPath();
        reader.*(&ReaderAccess::_newData) = true;
    }
};

class ShellDrawing : public mainscripttest::MainScriptFixture {
protected:
    void TearDown() override {
        // The two readers are globals and outlive the fixture. Without this reset the next test
        // would start with the rooms and players delivered here.
        for (ServletReader* r : {&SoloRoomReader, &PlayerListReader}) {
            r->SetRefreshFlag(false);
            r->SetPath("");
            r->ProcessedNewRawData();
            r->Clear();
        }
        MainScriptFixture::TearDown();
    }
    void ExpectNoMismatch() {
        // Equal counts show that every frame run was also compared. Without this line, zero
        // mismatches could simply mean that nothing was checked.
        EXPECT_EQ(H().FramesDrawChecked(), H().FramesRun());
        EXPECT_EQ(H().DrawingMismatchCount(), 0);
        for (const std::string& m : H().DrawingMismatches())
            ADD_FAILURE() << m;
    }
    // The lambda given to CheckDrawing reads this through the fixture when it is called, so
    // assigning a new text labels the frames that follow.
    std::string step = "start-up";
};

TEST_F(ShellDrawing, MenuDialogsAndRoomSelectEqualTheReference) {
    Boot();
    H().CheckDrawing([this] { return "main script state " + std::to_string(Script().GetState()) + ", " + step; });
    ASSERT_TRUE(RunToMenu());
    step = "the menu's fade-in and sparkles";
    H().Step(80);

    step = "the sign-in dialog";
    Script().ShowLoginDialog(L"");
    H().Step(15);
    ASSERT_NE(OpenDialog(), nullptr);
    H().Type(L"anna");
    H().Step(30);
    OpenDialog()->DetachDialog(false);
    H().Step(15);

    step = "the quit confirmation";
    Script().ShowMessageDialog(L"quitconfirm", 124);
    H().Step(15);
    H().MouseMove(400, 350);
    H().Step(5);
    OpenDialog()->DetachDialog(false);
    H().Step(15);

    step = "the room-select screen";
    ImageResources::Load(L"mp-ui");
    SoloRoomSelectScreen& solo = Script()._soloScreen;
    solo.Init();
    solo.Activate(true);
    std::string rooms = "<rooms>";
    // The player counts vary with i % 9 + 1: room 1 gets 2, room 8 gets 9, room 9 starts again at
    // 1 and room 12 gets 4.
    for (int i = 1; i <= 12; ++i)
        rooms += "<room><host>127.0.0.1:4000</host><name>Room" + std::to_string(i) + "_" + std::to_string(i) +
                 "</name><numPlayers>" + std::to_string(i % 9 + 1) +
                 "</numPlayers><locked>0</locked><fullchat>1</fullchat></room>";
    ReaderAccess::Deliver(SoloRoomReader, rooms + "</rooms>");
    solo.RefreshLists();
    H().Step(20);
    step = "a room chosen and its players";
    solo.SetRoom(solo.RoomList().Rooms().rooms[2]);
    std::string players = "<players>";
    for (int i = 1; i <= 8; ++i)
        players += "<player><name>player" + std::to_string(i) + "</name><team>-1</team><points>" +
                   std::to_string(i * 130) + "</points></player>";
    // Delivered after SetRoom, so the path that Deliver copies is the one in force with the room
    // chosen.
    ReaderAccess::Deliver(PlayerListReader, players + "</players>");
    solo.RefreshLists();
    H().Step(20);
    step = "the mouse over the rows";
    // y runs 280, 304 and so on up to 448: eight positions with two frames at each.
    for (int y = 280; y < 460; y += 24) {
        H().MouseMove(200, y);
        H().Step(2);
    }
    ExpectNoMismatch();
}

} // namespace
