// A cast built from configuration files (animated images, a text image, a button, a text
// input, a dialog), stepped on the fake clock and photographed.
#include "CastTestApp.h"

#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/cast/CastMemberTextInput.h"
#include "framework/config/ConfigFile.h"
#include "framework/gfx/Font.h"
#include "framework/gfx/ImageResources.h"
#include "framework/testing/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// Fixture paths hang off ZARN_SOURCE_DIR rather than the working directory, so the test can be
// started from elsewhere in the tree.
std::wstring Data(const char* name) {
    return Debug::S2WS(std::string(ZARN_SOURCE_DIR) + "/tests/framework/data/sample/" + name);
}

class Arrivals : public CueListener, public ButtonListener {
public:
    // Packs both arguments into one number, so a single vector comparison checks the code, the
    // count and how often the cue came. Code 13 with n 1 is stored as 1301; the packing stays
    // unambiguous while n is between 0 and 99.
    void CuePoint(CastMember*, int code, int n) override { points.push_back(code * 100 + n); }
    void ButtonClicked(int id, int) override { clicks.push_back(id); }
    std::vector<int> points, clicks;
};

TEST(SampleProgram, CastFromFilesStepsAndPhotographs) {
    fw::test::Options o;
    if (const char* v = std::getenv("FW_TEST_VIDEO"))
        o.videoDriver = v; // FW_TEST_VIDEO=x11 under Xvfb: the same run in a real window
    fw::test::Harness h(o);
    castapp::App app;
    ASSERT_TRUE(h.Boot(app));
    ASSERT_TRUE(ImageResources::Load(L"mp-ui"));
    Cast* cast = h.CurrentCast();
    cast->SetBackground(L"img_menubackground");
    Arrivals arrivals;

    // The four members made with new hold plain pointers, so arrivals is declared before them and
    // they are deleted by hand at the end of the test.
    auto* spinner = new CastMemberImage(Data("spinner.cfg"), nullptr, &arrivals, nullptr);
    auto* flyer = new CastMemberImage(Data("flyer.cfg"), nullptr, &arrivals, nullptr);
    auto* title = new CastMemberTextImage(Data("title.cfg"), nullptr, &arrivals, nullptr);
    auto* button = new CastMemberButton(Data("playbutton.cfg"), nullptr, nullptr, nullptr);
    // The button was given no cue listener above. Its clicks reach arrivals through this call
    // alone.
    button->SetButtonListener(&arrivals);
    for (CastMemberImage* m : {static_cast<CastMemberImage*>(spinner), flyer, static_cast<CastMemberImage*>(button)})
        ASSERT_NE(m->GetImage(), nullptr) << Debug::WS2S(m->GetName());
    EXPECT_EQ(spinner->GetCast(), cast);
    EXPECT_EQ(title->GetText(), L"Framework sample");

    // Font, input and dialog live on the stack. The font is declared first and is therefore
    // destroyed after the input that draws with it.
    Font font(L"fonts/arial.ttf", 20, 0);
    CastMemberTextInput input;
    input.Init(&font, 300, 24);
    input.SetColorBoth(Color(255, 255, 255));
    input.Move(40, 440);
    input.SetPriority(5);
    input.SetCast(cast);
    input.SetUpperCase(true);

    ConfigFile dialogs(Data("dialogs.cfg"));
    CastMemberDialogResizable dialog(&dialogs, cast, 50, nullptr, nullptr);
    ASSERT_TRUE(dialog.Init(&dialogs, L"hello"));

    spinner->StartAnimation(0);
    flyer->StartAnimation(0);
    title->StartAnimation(0);
    h.Step(5);
    dialog.Show(0, 0, -1, -1, false, 300);
    // The click lands 5 px inside the input's corner to give it the focus; without that the typed
    // keys would not be meant for it.
    h.Click(input.GetX() + 5, input.GetY() + 5);
    h.Type(L"hello, world");
    h.Step(50); // past the fly-in and the growth

    // 1301 is cue code 13 with n 1. Comparing the whole vector also rules out a second arrival and
    // cues from the spinner or the title.
    EXPECT_EQ(arrivals.points, std::vector<int>({1301})) << "the flyer arrived once";
    EXPECT_EQ(flyer->GetX(), 380);
    EXPECT_FLOAT_EQ(flyer->GetScale(), 1.5f);
    EXPECT_EQ(input.GetText(), L"HELLO WORLD") << "the comma is not an allowed symbol";
    EXPECT_TRUE(input.HasFocus());
    // More than fifty frames have been stepped by now, so a count of 1 shows that unchanged text
    // is not rendered again for each frame.
    EXPECT_EQ(title->Renders(), 1u);
    h.Click(button->GetX() + 5, button->GetY() + 5);
    h.Step();
    EXPECT_EQ(arrivals.clicks, std::vector<int>({7}));

    const char* home = std::getenv("ZARNIVAL_HOME");
    std::string shot = std::string(home ? home : "/tmp") + "/sample.png";
    ASSERT_TRUE(h.Screenshot(shot));
    struct stat st;
    ASSERT_EQ(stat(shot.c_str(), &st), 0);
    // 800 * 600 asks for more than 480000 bytes, about one per pixel. A blank or nearly flat
    // picture would compress to far less as a PNG.
    EXPECT_GT(st.st_size, 800 * 600);
    // The text input sits over the background: some of its pixels are white text.
    Canvas* screen = app.GetAnimationManager()->GetScreenCanvas();
    int white = 0;
    // Counts over the input's own rectangle, each comparison adding 0 or 1. Exact white is the
    // colour given to SetColorBoth.
    for (int y = input.GetY(); y < input.GetY() + input.GetH(); ++y)
        for (int x = input.GetX(); x < input.GetX() + input.GetW(); ++x)
            white += screen->GetPixel(x, y) == Color(255, 255, 255);
    EXPECT_GT(white, 20);

    // The input and the dialog are destroyed only when the test returns, after Shutdown. They
    // leave the cast first, so that it holds no pointer to them while it is taken down.
    input.SetCast(nullptr);
    dialog.SetCast(nullptr);
    for (CastMember* m : std::vector<CastMember*>{spinner, flyer, title, button})
        Cast::SafeDelete(m);
    h.Shutdown();
}

} // namespace
