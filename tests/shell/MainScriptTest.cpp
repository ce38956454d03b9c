// The main script's states on the fake clock: start-up with and without a saved sign-in, the
// main menu, a play button into a lobby, a game started and left, the lost-connection and
// refused-entry paths, quit, and the main menu without music.

#include "MainScriptTestApp.h"

#include "framework/config/ConfigFile.h"

#include "framework/audio/Audio.h"
#include "game/ZarnLogic.h"
#include "screens/ZVScreen.h"

using mainscripttest::MainScriptFixture;
using vistrel::test::Browser;

namespace {

// Boots the client on a clock the tests step by hand and walks the main script through its
// numbered states, checking dialogs, screens, sounds and the log. State 11 is the main menu, 103 a
// lobby and 104 a game, while 107, 109 and 110 lead back to the menu. The tests call the script as
// a button, screen or cue would. A requested state is entered on a later step, so they step or run
// on before looking at its effects.
class MainScript : public MainScriptFixture {
protected:
    std::wstring Text(CastMemberText* t) { return t ? t->GetText() : L"<none>"; }

    // Signed in and in the solo lobby, faded in.
    void ToSoloLobby() {
        ASSERT_TRUE(RunToMenu());
        // The sign-in comes first because a play button pressed without one opens the login dialog
        // and waits.
        Account().SetLogin(L"tester", L"x", L"1001");
        Script().ButtonClicked(1, 0);
        ASSERT_TRUE(RunToState(103));
    }

    // Finds the first recorded sound with this id and state; a negative state matches any. The
    // copy put into found gives the channel, which a test needs to end the sound.
    bool SoundPlayed(const std::wstring& id, int state, SoundEvent* found = nullptr) {
        for (const SoundEvent& e : H().Sounds())
            if (e.id == id && (state < 0 || e.state == state)) {
                if (found)
                    *found = e;
                return true;
            }
        return false;
    }
};

TEST_F(MainScript, StartUpWithoutSavedSignInReachesTheMainMenu) {
    Boot();
    H().Step();
    EXPECT_EQ(Script().GetState(), 8);
    EXPECT_EQ(Script().GetNextState(), 113);
    // Read while state 8 is current and 113 is pending, so the difference below covers the wait
    // between them.
    const unsigned start = H().Now();
    ASSERT_TRUE(RunToState(113));
    EXPECT_GE(H().Now() - start, 500u) << "state 113 waits 500 ms";
    ASSERT_TRUE(RunToMenu());

    EXPECT_TRUE(Browser::History().empty()) << "nothing to replay";
    EXPECT_FALSE(H().LogContains(L"Logged in as:"));
    EXPECT_EQ(Text(Script()._welcomeText), L"Welcome to the Party!");
    EXPECT_EQ(Text(Script()._signInText), L"Sign in...");
    EXPECT_EQ(Text(Script()._soloCountText), L"0 Players");
    EXPECT_EQ(Text(Script()._teamCountText), L"0 Players");
    ASSERT_NE(Script()._signInText, nullptr);
    EXPECT_EQ(Script()._signInText->GetID(), 104);
    EXPECT_NE(Script()._population, nullptr);
    EXPECT_NE(Script().GetAvatarLoader(), nullptr);
    EXPECT_TRUE(Script()._introSparkles);
    EXPECT_EQ(OpenDialog(), nullptr) << "no pending dialog";

    // The texts are made once: a later visit keeps the same members.
    CastMemberText* welcome = Script()._welcomeText;
    Script().ChangeState(11);
    H().Step(2);
    EXPECT_EQ(Script()._welcomeText, welcome);
    // The sign-in changes the texts already on the menu, with no further step. The greeting uses
    // only the part of the name before the @.
    Account().SetLogin(L"anna@example.org", L"x", L"7");
    EXPECT_EQ(Text(Script()._welcomeText), L"Welcome, anna");
    EXPECT_EQ(Text(Script()._signInText), L"If this isn't you, sign out...");
}

TEST_F(MainScript, SavedSignInIsPostedAtStartUpWithThePasswordFromTheKeyring) {
    mainscripttest::WritePlayers("[login]\nname = tester\npass = \n");
    // The file holds the name only. The keyring has to be filled before Boot, because the saved
    // sign-in is posted during start-up.
    keyring->kept[L"tester"] = L"secret";
    Boot();
    H().Step();
    const auto history = Browser::History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[0].method, "POST");
    EXPECT_EQ(history[0].address, "https://" + Debug::WS2S(app->app.GetWebHost()) + "/Login.do");
    // The body is checked by its length: the expected form text has 23 characters.
    EXPECT_EQ(history[0].bodyLength, std::string("name=tester&pass=secret").size());
    EXPECT_EQ(history[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(Script().GetNextState(), 113) << "the page could not load; start-up goes on";
    EXPECT_FALSE(Account().IsLoggedIn()) << "signed in only when the site says so";
    EXPECT_FALSE(H().LogContains(L"Logged in as"));
    for (const std::wstring& line : H().Log())
        EXPECT_EQ(line.find(L"secret"), std::wstring::npos) << "the password is never logged";
    // The main menu says that the site could not be reached; the saved sign-in stays.
    ASSERT_TRUE(RunToMenu());
    ASSERT_TRUE(Script().IsLoginDialogShowing());
    EXPECT_EQ(ItemText(Script().GetLoginDialog(), 30),
              L"The sign-in site could not be reached. Please try again.");
    EXPECT_EQ(keyring->Lookup(L"tester"), L"secret");
}

TEST_F(MainScript, SavedSignInWithoutAPasswordOrWithOneLeftInTheFileIsNotReplayed) {
    // No password in the keyring: nothing to post.
    mainscripttest::WritePlayers("[login]\nname = tester\npass = \n");
    Boot();
    H().Step();
    EXPECT_TRUE(Browser::History().empty());
    EXPECT_EQ(Script().GetNextState(), 113);
    // The first client is destroyed before the next Boot, so start-up runs afresh on the new
    // players.cfg.
    app.reset();

    // A password an older version left in players.cfg is dropped from the file, not used.
    mainscripttest::WritePlayers("[login]\nname = tester\npass = oldsecret\n");
    Boot();
    H().Step();
    EXPECT_TRUE(Browser::History().empty());
    EXPECT_EQ(mainscripttest::ReadPlayers().find("oldsecret"), std::string::npos);
    // The name survives the rewriting of the file; only the password is taken out.
    EXPECT_NE(mainscripttest::ReadPlayers().find("name = tester"), std::string::npos);
}

TEST_F(MainScript, SignInDialogBringsBackTheSavedNameAndSaysOnceThatNoKeyringKeepsThePassword) {
    // The expected notice is read from the dialog's own configuration, so rewording it there does
    // not break the test. An empty one would make the comparison below meaningless.
    const std::wstring notice = ConfigFile(L"cfg/dlogin.cfg").Value(L"dialog", L"nokeyring", L"").AsString();
    ASSERT_FALSE(notice.empty());
    for (bool keyringAnswers : {true, false}) {
        mainscripttest::WritePlayers("[login]\nname = tester\npass = \n");
        keyring->available = keyringAnswers;
        Boot();
        ASSERT_TRUE(RunToMenu());
        for (int opening = 0; opening < 2; ++opening) {
            Script().ButtonClicked(1, 0);
            H().Step(2);
            LoginDialog* d = Script().GetLoginDialog();
            // Input 21 takes the password and item 30 shows the message. Both are used below
            // without further checks, so the test stops here if one is missing.
            ASSERT_TRUE(d && d->GetInput(21) && d->GetItemByID(30));
            EXPECT_EQ(d->GetUsername(), L"tester") << keyringAnswers;
            EXPECT_TRUE(d->GetInput(21)->HasFocus()) << "the password is what is left to type";
            // Of the four openings in the two loops, only the first one without a keyring shows
            // the notice.
            const bool said = !keyringAnswers && opening == 0;
            EXPECT_EQ(d->GetItemByID(30)->IsVisible(), said) << keyringAnswers << " " << opening;
            if (said) {
                EXPECT_EQ(d->GetItemByID(30)->GetText(), notice);
            }
            d->ClickItem(2); // Cancel
            H().Step(2);
            ASSERT_FALSE(Script().IsLoginDialogShowing());
        }
        app.reset();
    }
}

TEST_F(MainScript, StateEightAgainOnlyMovesOn) {
    Boot();
    ASSERT_TRUE(RunToMenu());
    // Written after start-up and completed with a password, so that all a replay needs is there
    // and the empty history shows that state 8 did not use it.
    mainscripttest::WritePlayers("[login]\nname = tester\npass = \n");
    keyring->kept[L"tester"] = L"secret";
    Script().ChangeState(8);
    H().Step(2);
    EXPECT_TRUE(Browser::History().empty()) << "the saved sign-in is replayed once per start";
    EXPECT_EQ(Script().GetNextState(), 113);
}

TEST_F(MainScript, PlayButtonWithoutSignInOpensTheLoginDialogAndWaits) {
    Boot();
    ASSERT_TRUE(RunToMenu());
    // Drops the sounds of start-up and the menu, so the search below sees only what the click
    // caused.
    Audio::ClearPlayedSounds();
    Script().ButtonClicked(1, 0);
    H().Step(2);
    EXPECT_EQ(Script().GetState(), 11) << "the framework never saw the button";
    EXPECT_EQ(OpenDialogId(), 101);
    // The account keeps button 1 until a sign-in releases it.
    EXPECT_EQ(Account().GetPendingButton(), 1);
    EXPECT_TRUE(SoundPlayed(L"AU_DIALOG_SELECT", -1));
}

TEST_F(MainScript, PlayButtonLeadsIntoTheLobbyAndAGameIsStartedAndLeft) {
    Boot();
    ToSoloLobby();
    EXPECT_EQ(Script().GetGameVariant(), 1);
    // The screens are compared as pointers to their common base, the type in which the current
    // screen is kept.
    EXPECT_EQ(CurrentScreen.load(), static_cast<ZVScreen*>(&Script()._soloScreen));
    EXPECT_FALSE(Script().IsTeamMode());
    EXPECT_EQ(Script().GetLogic(), nullptr);

    // Joining a room: the screen switch advances 103 to 104, which makes the game logic.
    Script().SetScreen(4);
    // The screen changes within the call, while the state needs further steps to reach 104.
    EXPECT_EQ(CurrentScreen.load(), static_cast<ZVScreen*>(&Script()._gameScreen));
    ASSERT_TRUE(RunToState(104, 20));
    EXPECT_NE(Script().GetLogic(), nullptr);

    // Leave the room (button 125): back to the main menu without a dialog.
    Script().ButtonClicked(125, 0);
    ASSERT_TRUE(RunToState(107, 20));
    EXPECT_EQ(Script().GetLogic(), nullptr);
    EXPECT_TRUE(H().LogContains(L"Killing logic"));
    EXPECT_TRUE(H().LogContains(L"Returning to main screen"));
    EXPECT_EQ(CurrentScreen.load(), nullptr);
    ASSERT_TRUE(RunToMenu());
    EXPECT_EQ(OpenDialog(), nullptr);
}

// Both play buttons lead to state 103; button 2 differs in turning team mode on and showing the
// team screen.
TEST_F(MainScript, TeamButtonShowsTheTeamLobby) {
    Boot();
    ASSERT_TRUE(RunToMenu());
    Account().SetLogin(L"tester", L"x", L"1001");
    Script().ButtonClicked(2, 0);
    ASSERT_TRUE(RunToState(103));
    EXPECT_TRUE(Script().IsTeamMode());
    EXPECT_EQ(CurrentScreen.load(), static_cast<ZVScreen*>(&Script()._teamScreen));
}

TEST_F(MainScript, LostConnectionReturnsToTheMenuWithDisconnected) {
    Boot();
    ToSoloLobby();
    Script().SetScreen(4);
    ASSERT_TRUE(RunToState(104, 20));
    app->app.LoseConnection(L"test: connection lost");
    ASSERT_TRUE(RunToState(109, 20));
    ASSERT_TRUE(RunToMenu());
    EXPECT_EQ(Script().GetLogic(), nullptr);
    EXPECT_EQ(OpenDialogSection(), L"disconnected");
    EXPECT_EQ(OpenDialogId(), 120);
    EXPECT_EQ(ItemText(OpenDialog(), 10), L"Connection to game server lost");
    EXPECT_FALSE(Script()._disconnected) << "cleared when shown";

    // The lobby listener's own text (booted, refused sign-in) is what the dialog shows.
    Script()._errorText = L"You were removed from the room.";
    Script()._disconnected = true;
    Script().ChangeState(107, 50);
    ASSERT_TRUE(RunToState(107, 20));
    ASSERT_TRUE(RunToMenu());
    EXPECT_EQ(ItemText(OpenDialog(), 10), L"You were removed from the room.");
}

TEST_F(MainScript, RefusedEntryShowsDidNotConnectAndBothPendingShowTheLaterOnly) {
    Boot();
    ToSoloLobby();
    Script().ChangeState(110);
    ASSERT_TRUE(RunToState(110, 20));
    ASSERT_TRUE(RunToMenu());
    EXPECT_EQ(OpenDialogSection(), L"didnotconnect");
    EXPECT_EQ(OpenDialogId(), 120);

    // With both flags set, one visit to the menu deals with both: each flag is cleared, but only
    // one dialog remains.
    Script()._didNotConnect = true;
    Script()._disconnected = true;
    Script()._errorText.clear();
    Script().ChangeState(11);
    H().Step(2);
    EXPECT_EQ(OpenDialogSection(), L"disconnected") << "the later replaced the earlier";
    // Counts the dialogs still attached to the cast, because a replaced one left behind would not
    // show in the section of the open dialog.
    int attached = 0;
    for (CastMember* m : Script().GetCast()->Members())
        attached += m->AsDialog() ? 1 : 0;
    EXPECT_EQ(attached, 1);
    EXPECT_FALSE(Script()._didNotConnect);
}

TEST_F(MainScript, QuitFromTheGameMenuAsksThenPlaysTheVoiceAndEnds) {
    Boot();
    ToSoloLobby();
    Script().ButtonClicked(100, 0);
    H().Step();
    ASSERT_EQ(OpenDialogId(), 100);
    CastMemberDialog* menu = OpenDialog();
    // The check is on the bottom edge, top plus height, so it holds whatever the number of
    // entries.
    EXPECT_EQ(menu->GetY() + menu->GetH(), 530) << "the menu stands on y 530";
    menu->ClickItem(6);
    H().Step(2);
    ASSERT_EQ(OpenDialogSection(), L"quitconfirm");
    EXPECT_EQ(OpenDialogId(), 124);
    EXPECT_EQ(Script()._menuDialog, nullptr) << "the menu is gone";

    Audio::ClearPlayedSounds();
    OpenDialog()->ClickItem(1);
    H().Step(2);
    SoundEvent voice;
    ASSERT_TRUE(SoundPlayed(L"VO_PLAYERQUITS", 114, &voice));
    EXPECT_FALSE(app->app.IsQuitting()) << "the voice plays first";
    EXPECT_EQ(Script()._messageDialog, nullptr) << "the confirmation is gone";
    // The program quits only once the voice has ended, so the test ends it on the channel found
    // above.
    H().EndSound(voice.channel);
    ASSERT_TRUE(H().RunUntil([&] { return app->app.IsQuitting(); }, 20));
    EXPECT_EQ(Script().GetPrevState(), 114);
}

TEST_F(MainScript, QuitButtonOfTheMainMenuNeverReachesTheFramework) {
    Boot();
    ASSERT_TRUE(RunToMenu());
    Audio::ClearPlayedSounds();
    // Button 11 starts the voice at once, without the confirmation that the game menu asks for.
    Script().ButtonClicked(11, 0);
    H().Step(2);
    EXPECT_FALSE(app->app.IsQuitting());
    EXPECT_NE(Script().GetNextState(), 20);
    SoundEvent voice;
    ASSERT_TRUE(SoundPlayed(L"VO_PLAYERQUITS", 114, &voice));
    H().EndSound(voice.channel);
    EXPECT_TRUE(H().RunUntil([&] { return app->app.IsQuitting(); }, 20));
}

TEST_F(MainScript, WithoutMusicTheMainMenuShowsAudioFailedWhoseButtonEndsTheProgram) {
    Boot();
    // Switched off after Boot but before the menu is reached, because the menu looks at it on
    // arrival.
    Script()._musicOn = false;
    ASSERT_TRUE(RunToMenu());
    ASSERT_EQ(OpenDialogSection(), L"audio_failed");
    EXPECT_EQ(OpenDialogId(), 132);
    // A second reason for a dialog is left pending to show that audio_failed takes precedence and
    // that the flag is kept, not used up.
    Script()._didNotConnect = true;
    Script().ChangeState(11);
    H().Step(2);
    EXPECT_EQ(OpenDialogSection(), L"audio_failed") << "nothing else on this visit";
    EXPECT_TRUE(Script()._didNotConnect);
    OpenDialog()->ClickItem(1);
    EXPECT_TRUE(H().RunUntil([&] { return app->app.IsQuitting(); }, 20));
}

TEST_F(MainScript, CuesAdvanceOnlyFromTheLobbyStatesAndReachTheGameLogic) {
    Boot();
    ASSERT_TRUE(RunToMenu());
    Script().Cue(nullptr, 1, 0);
    H().Step();
    EXPECT_EQ(Script().GetState(), 11) << "below 100 a cue changes nothing";

    ToSoloLobby();
    // In state 103 these cues leave no next state, which reads as -1. Cue 7 below is the one that
    // moves on to 104, the state that joining a room also leads to.
    for (int cue : {2, 5, 9}) {
        Script().Cue(nullptr, cue, 0);
        EXPECT_EQ(Script().GetNextState(), -1) << cue;
    }
    Script().Cue(nullptr, 7, 0);
    EXPECT_EQ(Script().GetNextState(), 104);
}

TEST_F(MainScript, ScreenNumbersOtherThanTheFourOnlyCloseDialogs) {
    Boot();
    ToSoloLobby();
    // A dialog has to be open first, so that its closing can be seen; screen number 3 then leaves
    // the solo screen on display.
    Script().ShowMessageDialog(L"teamfull", 131);
    ASSERT_EQ(OpenDialogId(), 131);
    Script().SetScreen(3);
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_EQ(CurrentScreen.load(), static_cast<ZVScreen*>(&Script()._soloScreen));
}

} // namespace
