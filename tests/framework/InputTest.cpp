// Input routing: keys to the script, the open dialog, then the focused input; presses to
// the member on top; input catchers; handlers that delete what reported to them.
#include "CastTestApp.h"

#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/cast/CastMemberTextInput.h"
#include "framework/config/ConfigFile.h"
#include "framework/gfx/Font.h"
#include "framework/testing/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Sends simulated keys and mouse events into a booted test application and checks which object
// received them. The listener classes only record what they are told, and some then run an
// optional callback, which lets a test delete the sender in the middle of its own report. Fixture
// boots the app, fetches the current cast and builds text inputs and a dialog file on demand. A
// test sends input, steps a frame so that it is handled, then reads the recorders. Recorders are
// declared before the members that report to them, so they outlive them.
class Clicks : public ButtonListener {
public:
    void ButtonClicked(int id, int value) override {
        clicks.push_back(id);
        values.push_back(value);
        if (onClick)
            onClick(id);
    }
    std::vector<int> clicks, values;
    std::function<void(int)> onClick;
};

// Keeps Enter apart from the other keys, so a test can tell whether Enter reached the input or was
// taken on the way.
class Keys : public KeyListener {
public:
    void OnEnterKey(CastMember*) override { ++enters; }
    void OnKeyDown(CastMember*, int key, int, wchar_t, bool, const std::wstring& text) override {
        keys.push_back(key);
        last = text;
    }
    int enters = 0;
    std::vector<int> keys;
    std::wstring last;
};

class Dialogs : public DialogListener {
public:
    void DialogItemSet(int, int item, int value, bool ticked) override {
        sets.push_back({item, value, ticked});
    }
    struct Set {
        int item, value;
        bool ticked;
    };
    std::vector<Set> sets;
    // Records before calling onButton, so the entry stands even when the callback deletes the
    // dialog. Buttons pile up in order, while value holds just the latest one.
    void DialogButtonClicked(int id, int button, int value) override {
        buttons.push_back(button);
        this->value = value;
        if (onButton)
            onButton(id, button);
    }
    void DialogDetached(int id) override {
        detached.push_back(id);
        if (onDetached)
            onDetached(id);
    }
    std::vector<int> buttons, detached;
    int value = 0;
    std::function<void(int, int)> onButton;
    std::function<void(int)> onDetached;
};

// Keeps the x of each event and does not unregister itself, so a catcher that is gone afterwards
// was removed by the framework.
class Catcher : public InputCatcher {
public:
    void MouseDrag(int x, int, bool) override { drags.push_back(x); }
    void MouseUp(int x, int, int) override { ups.push_back(x); }
    std::vector<int> drags, ups;
};

// Members are destroyed in reverse order: the font first, then the app, then the harness. TearDown
// runs before that, so Shutdown still has a live app. Inputs local to a test body are gone before
// TearDown.
struct Fixture : ::testing::Test {
    fw::test::Harness h;
    castapp::App app;
    Cast* cast = nullptr;
    std::unique_ptr<Font> font;
    void SetUp() override {
        // A failure here ends SetUp, and gtest then skips the test body, so tests can use cast
        // without checking it.
        ASSERT_TRUE(h.Boot(app));
        h.Step();
        cast = h.CurrentCast();
        font = std::make_unique<Font>(L"fonts/arial.ttf", 16, 0);
    }
    void TearDown() override { h.Shutdown(); }

    // The caller owns the input, which is given the fixture's font and cast as plain pointers and
    // so must not outlive the fixture. The default limit of 10 characters is what the limit case
    // in TextInputEditing relies on.
    std::unique_ptr<CastMemberTextInput> Input(int maxChars = 10) {
        auto in = std::make_unique<CastMemberTextInput>();
        in->Init(font.get(), 300, maxChars);
        in->Move(100, 400);
        in->SetCast(cast);
        return in;
    }

    std::wstring DialogFile() {
        std::string path = std::string(std::getenv("ZARNIVAL_HOME")) + "/dialogs.cfg";
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a ConfigFile opens it. Item positions count from the dialog's corner: item1 at
        // 20, 100 in a dialog at 200, 150 starts at 220, 250 on the screen.
        std::ofstream(path) << "[ask]\npos = 200, 150\nsize = 300, 160\ntitle = Sure?\n"
                               "item1 = button, 20, 100, 120, 32, Yes, 7\n"
                               "item2 = button, 160, 100, 120, 32, No\n"
                               "item3 = button, 20, 60, 120, 32, Stay, 0, 0\n"
                               "enter = 1\nesc = 2\n";
        return Debug::S2WS(path);
    }
};

using InputRouting = Fixture;

TEST_F(InputRouting, KeysGoToTheScriptThenTheDialogThenTheFocusedInput) {
    Keys keys;
    auto in = Input();
    in->SetKeyListener(&keys);
    in->SetFocus();

    h.Key(SDLK_F1); // the script takes it
    h.Type(L"ab");
    h.Step();
    EXPECT_EQ(app.script->keys.front(), SDLK_F1);
    // F1 is missing from the list because the script took it, although the input had the focus.
    EXPECT_EQ(keys.keys, std::vector<int>({'a', 'b'}));
    EXPECT_EQ(in->GetText(), L"ab");

    ConfigFile cfg(DialogFile());
    Dialogs dl;
    auto* d = new CastMemberDialogResizable(&cfg, cast, 119, nullptr, &dl);
    d->Init(&cfg, L"ask");
    d->Show(0, 0, -1, -1, false, 0);
    h.Key(SDLK_RETURN, KMOD_NONE, L'\r');
    h.Step();
    // The file says enter = 1, so Enter acts as a press on item1, whose last field, 7, arrives as
    // the value. Answering also detaches the dialog.
    EXPECT_EQ(dl.buttons, std::vector<int>({1}));
    EXPECT_EQ(dl.value, 7);
    EXPECT_EQ(dl.detached, std::vector<int>({119}));
    EXPECT_EQ(keys.enters, 0) << "the dialog's Enter item took the key";
    delete d;

    // With the dialog gone, the same key reaches the input, which never lost its focus to the
    // dialog for good.
    h.Key(SDLK_RETURN, KMOD_NONE, L'\r');
    h.Step();
    EXPECT_EQ(keys.enters, 1);
    // Turning input off blocks typing without clearing what is there, so the text stays "ab".
    in->AllowInput(false);
    h.Type(L"c");
    h.Step();
    EXPECT_EQ(in->GetText(), L"ab");
}

TEST_F(InputRouting, TextInputEditing) {
    struct Case {
        const char* name;
        std::function<void(CastMemberTextInput&)> setup;
        std::function<void(fw::test::Harness&)> keys;
        std::wstring expect;
    };
    const std::vector<Case> cases = {
        {"letters digits space pass, other symbols do not", [](CastMemberTextInput&) {},
         [](fw::test::Harness& h) { h.Type(L"a1 b!?"); }, L"a1 b"},
        {"allowed symbols pass", [](CastMemberTextInput& in) { in.SetAllowedSymbols(L"!'"); },
         [](fw::test::Harness& h) { h.Type(L"it's!"); }, L"it's!"},
        {"the character limit holds", [](CastMemberTextInput&) {},
         [](fw::test::Harness& h) { h.Type(L"abcdefghijklmn"); }, L"abcdefghij"},
        {"upper-casing", [](CastMemberTextInput& in) { in.SetUpperCase(true); },
         [](fw::test::Harness& h) { h.Type(L"survey \xe9"); }, L"SURVEY \xc9"},
        {"backspace, left, home, delete, end",
         [](CastMemberTextInput&) {},
         [](fw::test::Harness& h) {
             // Step by step: "abcd", Backspace leaves "abc", Left puts the caret before c, X gives
             // "abXc", Home and Delete give "bXc", End and Z give "bXcZ".
             h.Type(L"abcd");
             h.Key(SDLK_BACKSPACE);
             h.Key(SDLK_LEFT);
             h.Type(L"X");
             h.Key(SDLK_HOME);
             h.Key(SDLK_DELETE);
             h.Key(SDLK_END);
             h.Type(L"Z");
         },
         L"bXcZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new input for each case, so text, caret and settings such as upper-casing cannot carry
        // over into the next one.
        auto in = Input();
        c.setup(*in);
        in->SetFocus();
        c.keys(h);
        h.Step();
        EXPECT_EQ(in->GetText(), c.expect);
    }
}

TEST_F(InputRouting, ABlinkBlinksTheCaretAndLeavesTheTextDrawn) {
    auto in = Input();
    in->SetColorBoth(Color(255, 255, 255, 255));
    in->SetText(L"WORD");
    in->SetFocus();
    Canvas* screen = app.GetAnimationManager()->GetScreenCanvas();
    ASSERT_NE(screen, nullptr);
    // The corner pixel stands for the background, which holds as long as nothing is drawn at 0, 0.
    const Color back = screen->GetPixel(0, 0);
    // The pixels of the field's area that are not the background, as drawn by one frame.
    auto drawn = [&] {
        h.Step();
        int n = 0;
        // The field sits at 100, 400, so the scan starts 5 pixels outside it on the left and at
        // the top.
        for (int y = 395; y < 430; ++y)
            for (int x = 95; x < 300; ++x) {
                const Color p = screen->GetPixel(x, y);
                // Each comparison adds 0 or 1, so n counts pixels that differ in red, green or
                // blue; alpha is left out.
                n += p.r != back.r || p.g != back.g || p.b != back.b;
            }
        return n;
    };
    // Returns the lowest and highest pixel count over a run of frames. While the caret blinks, the
    // lowest is the text alone and the highest is text plus caret; equal values mean the picture
    // did not change in size.
    auto over = [&](int frames) {
        std::vector<int> counts;
        for (int i = 0; i < frames; ++i)
            counts.push_back(drawn());
        return std::make_pair(*std::min_element(counts.begin(), counts.end()),
                              *std::max_element(counts.begin(), counts.end()));
    };

    in->Blink(1000);
    const auto blinking = over(40);
    EXPECT_GT(blinking.first, 0) << "the text in every frame";
    EXPECT_GT(blinking.second, blinking.first) << "the caret comes and goes";
    EXPECT_TRUE(in->IsVisible());

    // Stopped, with the caret to hide: the text alone, frame after frame.
    in->HideAfterBlink(true);
    in->StopBlinking();
    // blinking.first is the count for the text alone, so matching it as both lowest and highest
    // says the caret never showed and no text was lost.
    EXPECT_EQ(over(40), std::make_pair(blinking.first, blinking.first));

    // A blink that runs out hides only the caret too.
    in->Blink(2);
    // Run only to let the short blink expire; the counts of these frames are not checked, as the
    // caret may still show in some.
    over(45);
    EXPECT_FALSE(in->IsBlinking());
    EXPECT_TRUE(in->IsVisible());
    EXPECT_EQ(over(40), std::make_pair(blinking.first, blinking.first));
}

TEST_F(InputRouting, PressesGoToTheMemberOnTopAndButtonsReportOnReleaseInside) {
    Clicks l;
    castapp::SolidImage(L"img_btn", 400, 40, Color(200, 0, 0), 4, 1);
    auto* under = new CastMemberButton(cast, L"img_btn", 1, 100, 100, 50, &l);
    auto* over = new CastMemberButton(cast, L"img_btn", 2, 120, 110, 10, &l);
    // This point lies inside both buttons, so the single click from id 2 shows that the lower one
    // got nothing.
    h.Click(125, 115);
    h.Step();
    EXPECT_EQ(l.clicks, std::vector<int>({2}));
    EXPECT_EQ(l.values, std::vector<int>({0}));
    // Release outside: no click.
    h.Press(105, 105);
    h.Release(300, 300);
    h.Step();
    EXPECT_EQ(l.clicks, std::vector<int>({2}));
    // Disabled: takes the press, reports nothing.
    over->SetEnabled(false);
    h.Click(125, 115);
    h.Step();
    EXPECT_EQ(l.clicks, std::vector<int>({2}));
    // Hiding differs from disabling: a disabled button still blocks the one below, while a hidden
    // one lets the press through, so id 1 now reports.
    over->Hide();
    h.Click(125, 115);
    h.Step();
    EXPECT_EQ(l.clicks, std::vector<int>({2, 1}));
    Cast::SafeDelete(under);
    Cast::SafeDelete(over);
}

TEST_F(InputRouting, AnInputCatcherTakesDragsAndTheNextReleaseThenLetsGo) {
    Catcher c;
    Clicks l;
    castapp::SolidImage(L"img_thumb", 400, 40, Color(0, 200, 0), 4, 1);
    auto* b = new CastMemberButton(cast, L"img_thumb", 3, 0, 0, 10, &l);
    // The button lies under the same points as the drags, so it would be in line for the events if
    // the catcher did not take them.
    cast->SetInputCatcher(&c);
    h.Drag(10, 5);
    h.Drag(20, 5);
    h.Release(30, 5);
    h.Step();
    EXPECT_EQ(c.drags, std::vector<int>({10, 20}));
    EXPECT_EQ(c.ups, std::vector<int>({30}));
    EXPECT_EQ(cast->GetInputCatcher(), nullptr);
    h.Click(10, 5);
    h.Step();
    // One entry in all: the release at 30, 5 went to the catcher and made no click, and with the
    // catcher gone the new click arrives normally.
    EXPECT_EQ(l.clicks, std::vector<int>({3}));
    Cast::SafeDelete(b);
}

TEST_F(InputRouting, HandlersMayDeleteWhatReportedToThem) {
    Clicks l;
    castapp::SolidImage(L"img_del", 400, 40, Color(0, 0, 200), 4, 1);
    CastMemberButton* b = new CastMemberButton(cast, L"img_del", 4, 0, 0, 10, &l);
    // Deletes the button while its own click report is still running, so the framework must not
    // touch the button after the listener returns. Clearing b lets the check below show that the
    // handler ran.
    l.onClick = [&](int) {
        Cast::SafeDelete(b);
        b = nullptr;
    };
    h.Click(5, 5);
    h.Step();
    EXPECT_EQ(b, nullptr);
    EXPECT_TRUE(cast->Members().empty());

    ConfigFile cfg(DialogFile());
    Dialogs dl;
    CastMemberDialogResizable* d = new CastMemberDialogResizable(&cfg, cast, 124, nullptr, &dl);
    d->Init(&cfg, L"ask");
    d->Show(0, 0, -1, -1, false, 0);
    // Escape picks item2 through esc = 2; the button is reported first, then the detach, and it is
    // in that second report that the dialog goes away.
    dl.onDetached = [&](int) {
        Cast::SafeDelete(d);
        d = nullptr;
    };
    h.Key(SDLK_ESCAPE);
    h.Step();
    EXPECT_EQ(dl.buttons, std::vector<int>({2}));
    EXPECT_EQ(d, nullptr);

    // A button handler deleting the dialog: the dialog is not detached afterwards.
    d = new CastMemberDialogResizable(&cfg, cast, 125, nullptr, &dl);
    d->Init(&cfg, L"ask");
    d->Show(0, 0, -1, -1, false, 0);
    // Cleared so that the button handler alone deletes this dialog.
    dl.onDetached = nullptr;
    dl.onButton = [&](int, int) {
        delete d;
        d = nullptr;
    };
    // 230, 260 falls on item1, which covers 220 to 340 across and 250 to 282 down.
    h.Click(200 + 30, 150 + 110);
    h.Step();
    EXPECT_EQ(dl.buttons, std::vector<int>({2, 1}));
    EXPECT_EQ(dl.detached, std::vector<int>({124}));
}

TEST_F(InputRouting, DialogItemsStayOrCloseAndAPressOutsideDisposes) {
    ConfigFile cfg(DialogFile());
    Dialogs dl;
    // Held by the test, so the dialog object survives its own detaching and can still be asked
    // whether it is attached.
    auto d = std::make_unique<MenuDialog>(&cfg, cast, 100, &dl);
    d->Init(L"ask");
    d->Show(0, 0, -1, -1, false, 0);
    EXPECT_EQ(cast->GetDialog(), d.get());
    // 230, 220 falls on item3, which starts at 220, 210. Its two extra zero fields are what sets
    // it apart from the closing buttons.
    h.Click(200 + 30, 150 + 70); // "Stay" does not close
    h.Step();
    EXPECT_EQ(dl.buttons, std::vector<int>({3}));
    EXPECT_TRUE(d->IsAttached());
    // Switched on only now, so the press on "Stay" is tested under the default behaviour. The next
    // click, at 10, 10, is well outside a dialog that starts at 200, 150.
    d->DisposeOnMouseDownOutside();
    h.Click(10, 10);
    h.Step();
    EXPECT_FALSE(d->IsAttached());
    EXPECT_EQ(dl.detached, std::vector<int>({100}));
    EXPECT_EQ(cast->GetDialog(), nullptr);
}

TEST_F(InputRouting, SlidersCheckBoxesAndTheLoginFields) {
    std::string path = std::string(std::getenv("ZARNIVAL_HOME")) + "/options.cfg";
    std::ofstream(path) << "[options]\npos = 100, 100\nsize = 400, 300\n"
                           "item50 = slider, 20, 40, 200, 20, Music, 50\n"
                           "item51 = checkbox, 20, 80, 200, 24, Full screen\n"
                           "item1 = button, 20, 240, 100, 30, Close\n"
                           "[login]\npos = 100, 100\nsize = 400, 300\n"
                           "item20 = input, 20, 40, 200, 26, 16\nitem21 = input, 20, 80, 200, 26, 16\n"
                           "item30 = text, 20, 120, 300, 20, -\nitem1 = button, 20, 240, 100, 30, Sign in\n"
                           "enter = 1\n";
    ConfigFile cfg(Debug::S2WS(path));
    Dialogs dl;
    OptionsDialog options(&app, app.script.get(), nullptr, &cfg, nullptr, nullptr, cast, 4, nullptr, &dl);
    options.Init(&cfg, L"options");
    options.Show(0, 0, -1, -1, false, 0);
    // The slider track runs from 120 to 320 on the screen, so the press at 220 is in its middle
    // and 270 is three quarters along.
    h.MouseMove(100 + 120, 100 + 50);
    h.Press(100 + 120, 100 + 50);
    h.Drag(100 + 170, 100 + 50);
    h.Drag(100 + 400, 100 + 50); // beyond the track: 100
    h.Release(100 + 400, 100 + 50);
    h.Step();
    // At least two reports are wanted, since the slider tells its value while it moves; only the
    // last one has a fixed expectation.
    ASSERT_GE(dl.sets.size(), 2u);
    EXPECT_EQ(dl.sets.back().item, 50);
    EXPECT_EQ(dl.sets.back().value, 100);
    // A catcher left behind would swallow the check box click that follows.
    EXPECT_EQ(cast->GetInputCatcher(), nullptr);
    // Emptied so that the check box must account for exactly one report.
    dl.sets.clear();
    h.Click(100 + 25, 100 + 85);
    h.Step();
    ASSERT_EQ(dl.sets.size(), 1u);
    EXPECT_EQ(dl.sets[0].item, 51);
    EXPECT_TRUE(dl.sets[0].ticked);
    // Detached by hand before the login dialog opens on the same cast at the same place.
    options.DetachDialog();
    EXPECT_EQ(dl.detached, std::vector<int>({4}));

    LoginDialog login(&cfg, cast, 101, &dl);
    login.Init(&cfg, L"login");
    login.Show(0, 0, -1, -1, false, 0);
    h.Step();
    // Clicking a field gives it the focus, so "bob" goes to item20 and, after the second click,
    // "secret" to item21.
    h.Click(100 + 30, 100 + 50);
    h.Type(L"bob");
    h.Step();
    h.Click(100 + 30, 100 + 90);
    h.Type(L"secret");
    h.Key(SDLK_RETURN, KMOD_NONE, L'\r');
    h.Step();
    EXPECT_EQ(login.GetUsername(), L"bob");
    EXPECT_EQ(login.GetPassword(), L"secret");
    // The qualified call skips any override and reads the base class text, which holds one star
    // per letter, six for "secret", while GetPassword returns what was typed.
    EXPECT_EQ(login.GetInput(21)->CastMemberTextImage::GetText(), L"******");
    EXPECT_EQ(dl.buttons.back(), 1);
    login.ShowLoginError(L"Wrong password");
    // Item 30 is the plain text line of the login section, used here to show the error.
    EXPECT_TRUE(login.GetItemByID(30)->IsVisible());
}

} // namespace
