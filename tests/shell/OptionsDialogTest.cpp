// The options dialog with the chat filter box: the music volume from the slider, the box
// saving [cussfilter] enabled and filtering the next chat line at once, the menu music
// while the slider is dragged, the select sound, and the main script opening it.

#include "tests/support/PrivateRunTree.h"
#include "BootWindowTestScreen.h"
#include "ShellTestApp.h"

#include "comm/CussFilter.h"
#include "framework/audio/Music.h"
#include "framework/config/ConfigFile.h"
#include "shell/ChatFilterOptionsDialog.h"
#include "shell/ZarnMPConfigFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {


// A small options file with known positions. It has no item for the chat filter; the [cussfilter]
// section gives that box its place and text, and the dialog adds it as item 32.
const char* const OPTIONS = "[dialog]\n"
                            "pos = 250, 150\n"
                            "size = 300, 260\n"
                            "title = Options\n"
                            "item50 = slider, 20, 50, 200, 20, Music, 50\n"
                            "item51 = checkbox, 20, 90, 200, 24, Full screen\n"
                            "item1 = button, 90, 210, 120, 32, OK\n"
                            "[cussfilter]\n"
                            "pos = 20, 130\n"
                            "size = 240, 24\n"
                            "text = Filter chat\n";

// Runs the dialog at a held main menu, on the options text above in place of the shipped file.
class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(b.booted);
        ASSERT_TRUE(sidewindow::HoldAtMainMenu(b.harness, b.Script()));
        screen.Install();
        const std::string path = std::string(std::getenv("ZARNIVAL_HOME")) + "/doptions.cfg";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // ConfigFile gets the path.
        std::ofstream(path) << OPTIONS;
        options = std::make_unique<ConfigFile>(Debug::S2WS(path));
        savedOptions = script()._optionsConfig;
        script()._optionsConfig = options.get();
    }
    // The script must get its own options file back here: the test's copy is declared after the
    // app, so it is destroyed first and would leave the script a dead pointer.
    void TearDown() override {
        delete script()._optionsDialog;
        script()._optionsDialog = nullptr;
        script()._optionsConfig = savedOptions;
        Music::Halt();
    }
    ZarnMPScript& script() { return b.Script(); }
    // Returns null when no dialog came up or it is of another class, so callers assert on it.
    // Opening again replaces the dialog, and an earlier pointer must not be used after that.
    ChatFilterOptionsDialog* Open() {
        script().ShowOptions();
        b.harness.Step(10);
        return dynamic_cast<ChatFilterOptionsDialog*>(script()._optionsDialog);
    }
    // An item's rectangle is relative to its dialog. With the dialog at 250, 150 and the item at
    // 20, 130, the click lands at 276, 286, just inside the corner.
    void ClickItem(ChatFilterOptionsDialog* d, int id) {
        const Rectangle& r = d->GetItemByID(id)->GetRect();
        b.harness.Click(d->GetX() + r.x + 6, d->GetY() + r.y + 6);
        b.harness.Step(2);
    }
    // Counts only sounds from index from onwards; callers pass the size of the list before the
    // click to leave out earlier ones.
    int Played(const std::wstring& id, size_t from) {
        int n = 0;
        const auto& sounds = b.harness.Sounds();
        for (size_t i = from; i < sounds.size(); ++i)
            n += sounds[i].id == id;
        return n;
    }
    // Reads the file again on each call, so it sees what was saved and not the setting in memory.
    // -1 means the key is absent, which differs from a saved 0.
    int SavedFilterFlag() {
        return ConfigFile(L"cfg/ZarnMP.cfg").Value(L"cussfilter", L"enabled", -1).AsInt();
    }

    testsupport::PrivateRunTree tree; // before the app: it boots and saves in the copy
    shelltest::BootedApp b;
    sidewindow::TestScreen screen;
    std::unique_ptr<ConfigFile> options;
    ConfigFile* savedOptions = nullptr;
};

} // namespace

TEST(OptionsMusicVolume, TheSliderValueTimesTheFloatFactor) {
    // The product is cut, not rounded: 50 times 1.27 is 63.5 and gives 63, 25 gives 31 from 31.75,
    // and 1 gives 1.
    const struct { int slider, volume; } cases[] = {{100, 127}, {50, 63}, {25, 31}, {1, 1}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ChatFilterOptionsDialog::MusicVolume(c.slider), c.volume) << c.slider;
}

TEST_F(OptionsDialogTest, AVolumeIsAppliedAndKeptAtOnce) {
    ChatFilterOptionsDialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->_musicVolumeChanged);
    // Item 50 is the slider, set here to 50. The volume must reach both the music and the game
    // config while the dialog is still open.
    d->DialogItemSet(4, 50, 50, false);
    EXPECT_TRUE(d->_musicVolumeChanged);
    EXPECT_EQ(Music::GetVolume(), 63);
    EXPECT_EQ(b.app.GetGameConfig()->GetMusicVolume(), 63);
    d->DialogItemSet(4, 50, 100, false);
    EXPECT_EQ(Music::GetVolume(), 127);
    EXPECT_EQ(b.app.GetGameConfig()->GetMusicVolume(), 127);
}

TEST_F(OptionsDialogTest, TheFilterBoxSavesItsStateAndFiltersTheNextChatLine) {
    const std::string line = "you arse now";
    // Guards the test itself: with a line the filter leaves alone, the filtered and unfiltered
    // results below could not be told apart.
    ASSERT_NE(CussFilter::FilterMsg(line, true), line) << "the line must be one the filter changes";
    // The filter is switched on in the listener and in the config, so the dialog opens with its
    // box ticked.
    b.app._listener.SetChatFilter(true);
    b.app.GetConfig()->_chatFilter = true;

    ChatFilterOptionsDialog* d = Open();
    ASSERT_NE(d, nullptr);
    DialogItem* box = d->GetItemByID(32);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetKind(), DialogItem::CHECKBOX);
    EXPECT_TRUE(box->IsTicked());
    EXPECT_EQ(box->GetText(), L"Filter chat");

    // Taken right before the click, so that exactly one select sound belongs to it.
    size_t sounds = b.harness.Sounds().size();
    ClickItem(d, 32);
    EXPECT_FALSE(box->IsTicked());
    // One click has to change the flag in three places: the listener that filters chat, the config
    // in memory and the saved file.
    EXPECT_FALSE(b.app._listener.GetChatFilter());
    EXPECT_FALSE(b.app.GetConfig()->_chatFilter);
    EXPECT_EQ(SavedFilterFlag(), 0);
    EXPECT_EQ(Played(L"AU_DIALOG_SELECT", sounds), 1);
    // Handed straight to the listener, so no lobby connection is needed; the line must arrive
    // unchanged.
    b.app._listener.receivedMatcherChat("bob", line);
    ASSERT_EQ(screen.lines.size(), 1u);
    EXPECT_EQ(screen.lines.back(), L"bob: " + Debug::S2WS(line));

    // The dialog opens with the box clear from then on.
    d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->GetItemByID(32)->IsTicked());
    sounds = b.harness.Sounds().size();
    ClickItem(d, 32);
    EXPECT_TRUE(b.app._listener.GetChatFilter());
    EXPECT_EQ(SavedFilterFlag(), 1);
    EXPECT_EQ(Played(L"AU_DIALOG_SELECT", sounds), 1);
    b.app._listener.receivedMatcherChat("bob", line);
    EXPECT_NE(screen.lines.back(), L"bob: " + Debug::S2WS(line)) << "filtered again";
    // The filter replaces letters without changing the length: 12 characters of chat and the 5 of
    // "bob: " make 17.
    EXPECT_EQ(screen.lines.back().size(), line.size() + 5);
}

TEST_F(OptionsDialogTest, TheMenuMusicPlaysWhileTheSliderIsDraggedOnlyWhenItStartedIt) {
    ChatFilterOptionsDialog* d = Open();
    ASSERT_NE(d, nullptr);
    // Silence first, so that the drag itself has to start the music.
    Music::Halt();
    d->SliderStart();
    EXPECT_TRUE(d->_musicStarted);
    EXPECT_TRUE(Music::IsPlaying());
    d->SliderStop();
    EXPECT_TRUE(d->_musicStarted) << "the flag stays for the dialog's life";

    // Music that was already playing is left alone.
    ChatFilterOptionsDialog* other = Open();
    ASSERT_NE(other, nullptr);
    Music* music = Music::FromTable(L"menu");
    Music::Play(music, -1);
    // The test deletes the object it got from the table, and the music plays on without it, as the
    // next assertion shows.
    delete music;
    ASSERT_TRUE(Music::IsPlaying());
    other->SliderStart();
    EXPECT_FALSE(other->_musicStarted);
    other->SliderStop();
    // Gives a fade time to run its course, had the end of the drag started one.
    b.harness.Step(60);
    EXPECT_TRUE(Music::IsPlaying()) << "no fade from a drag that did not start the music";
}

TEST_F(OptionsDialogTest, TheMainScriptReplacesItsDialogAndOutsideAGameDoesNotListen) {
    ChatFilterOptionsDialog* first = Open();
    ASSERT_NE(first, nullptr);
    // Outside a game the dialog gets no outer listener.
    EXPECT_EQ(first->GetOuterListener(), nullptr);
    EXPECT_NE(first->GetItemByID(51), nullptr);
    EXPECT_TRUE(first->GetItemByID(51)->IsVisible()) << "a game in a window keeps the full-screen box";
    EXPECT_TRUE(screen.OwnCast()->Contains(first));
    ChatFilterOptionsDialog* second = Open();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(script()._optionsDialog, second);
    int dialogs = 0;
    // Counts the dialogs in the cast, because a new pointer in the script alone would not show
    // that the old dialog had left the screen.
    for (CastMember* m : screen.OwnCast()->Members())
        dialogs += m->AsDialog() != nullptr;
    EXPECT_EQ(dialogs, 1) << "the old dialog is gone";
}

TEST_F(OptionsDialogTest, FullScreenOnAScreenOfAtMost600LinesHidesTheFullScreenBox) {
    AnimationManager* manager = AnimationManager::Instance();
    ASSERT_NE(manager, nullptr);
    const Point screenSize = b.app._screenSize;
    // The box is hidden only when both hold: full screen and a height of at most 600. Height 600
    // itself still hides it, 768 does not, and a window of 600 keeps it.
    const struct {
        bool fullScreen;
        int height;
        bool boxShown;
    } cases[] = {{true, 600, false}, {true, 480, false}, {true, 768, true}, {false, 600, true}};
    for (const auto& c : cases) {
        manager->SetFullScreenFlag(c.fullScreen);
        b.app._screenSize = Point(1024, c.height);
        // Opened anew for each case, after the flag and the size are set, so that the dialog is
        // built under them.
        ChatFilterOptionsDialog* d = Open();
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->GetItemByID(51), nullptr);
        EXPECT_EQ(d->GetItemByID(51)->IsVisible(), c.boxShown) << c.fullScreen << " " << c.height;
    }
    // The flag belongs to the shared animation manager, so it is put back along with the screen
    // size.
    manager->SetFullScreenFlag(false);
    b.app._screenSize = screenSize;
}

TEST_F(OptionsDialogTest, TheShippedOptionsFileHoldsTheSliderAndBothBoxes) {
    // Puts the shipped file back before the dialog opens; TearDown later sets the same pointer
    // again.
    script()._optionsConfig = savedOptions;
    ASSERT_NE(script()._optionsConfig, nullptr) << "the menu resources are loaded at start-up";
    ChatFilterOptionsDialog* d = Open();
    ASSERT_NE(d, nullptr);
    for (int id : {50, 51, 32, 1})
        EXPECT_NE(d->GetItemByID(id), nullptr) << id;
    // This text differs from the "Filter chat" of the test's own options, so it also shows which
    // file was read.
    EXPECT_EQ(d->GetItemByID(32)->GetText(), L"Filter bad words in chat");
    b.harness.Step(10);
    ASSERT_TRUE(b.harness.Screenshot(sidewindow::ShotPath("options.png")));
}
