/*
 * Checks fonts, text layout, frame sheets, canvas blending and the image tables, partly with the
 * shipped files of the run tree and partly with pictures and tables written to a temporary folder.
 * Text goes from a Font, which measures, through WordWrap, which cuts lines, to a TextRenderer,
 * which draws on demand and keeps the canvas. The image tables are process-wide state: tests empty
 * them first, choose a table folder, and afterwards empty them and set the usual folder again.
 */
#include "framework/config/ConfigFile.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/ConfigFileGfx.h"
#include "framework/gfx/Font.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"
#include "framework/gfx/TextLayout.h"
#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

// These are built before main runs, so the conversion may not depend on other global objects being
// ready. The folder macro must be a string literal, as it is joined to the path by the compiler.
const std::wstring BODY_FONT = Debug::S2WS(ZARN_RUN_DIR "/fonts/arial.ttf");
const std::wstring DISPLAY_FONT = Debug::S2WS(ZARN_RUN_DIR "/fonts/tt0807m_.ttf");

// mkdtemp writes the final name over the X characters, which is why the template is a local array
// and not a pointer to a literal.
std::string TempDir() {
    char dir[] = "/tmp/zarnival-gfx-XXXXXX";
    return mkdtemp(dir) ? dir : "/tmp";
}

class FontTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running with a font that did not open. Each
    // test has its own Font, so a size cache filled or a size changed in one does not reach the
    // next.
    void SetUp() override { ASSERT_TRUE(font.Init(BODY_FONT, 16, 0)) << "the runtime tree has no fonts"; }
    Font font;
};

TEST_F(FontTest, MeasuresText) {
    Point one = font.TextDim(L"W");
    Point two = font.TextDim(L"WW");
    EXPECT_GT(one.x, 0);
    EXPECT_GT(two.x, one.x);
    EXPECT_EQ(one.y, font.Height());
    EXPECT_EQ(font.TextDim(L"").x, 0);
    EXPECT_GT(font.Ascent(), 0);
    EXPECT_LT(font.Ascent(), font.Height());
    // Wide text beyond the basic plane is narrowed, never read past.
    EXPECT_GT(font.TextDim(std::wstring(1, static_cast<wchar_t>(0x1F600))).x, 0);

    Font bold(BODY_FONT, 16, Font::STYLE_BOLD);
    EXPECT_GT(bold.TextDim(L"Zarnival").x, font.TextDim(L"Zarnival").x);

    // The capture has to exist before the constructor below, which is where the failed opening is
    // logged.
    fw::test::LogCapture log;
    Font missing(L"fonts/none-such.ttf", 16, 0);
    EXPECT_FALSE(missing.IsValid());
    // A font that failed to open stays usable: it measures 0 and renders nothing, so callers need
    // not test it first.
    EXPECT_EQ(missing.TextDim(L"abc").x, 0);
    EXPECT_EQ(missing.RenderText(L"abc", Color(255, 255, 255)), nullptr);
    EXPECT_TRUE(log.Contains(L"fonts/none-such.ttf"));
}

TEST_F(FontTest, WordWrapIsGreedyAndSplitsLongWords) {
    // The width is exactly that of the two words, so the cases below also show that a line as wide
    // as the limit still fits.
    const int w3 = font.TextDim(L"aaa bbb").x; // two short words fit, a third does not
    struct Case {
        std::wstring text;
        int width;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {L"aaa bbb ccc", w3, {L"aaa bbb", L"ccc"}},
        {L"aaa  bbb", w3, {L"aaa bbb"}},
        {L"aaa bbb\nccc", 1000, {L"aaa bbb", L"ccc"}},
        {L"", 100, {}},
        {L"no wrap without a width", 0, {L"no wrap without a width"}},
    };
    for (const Case &c : cases) {
        // The old entry must vanish even for an empty text, whose result is an empty list.
        std::vector<std::wstring> lines{L"stale"};
        int n = StringUtils::WordWrap(c.text, c.width, &font, lines);
        EXPECT_EQ(lines, c.lines) << Debug::WS2S(c.text);
        EXPECT_EQ(n, static_cast<int>(c.lines.size()));
    }

    // A word wider than the width is cut into the longest pieces that fit.
    const std::wstring word = L"abcdefghijklmnopqrstuvwxyz";
    const int width = font.TextDim(L"abcdefg").x;
    std::vector<std::wstring> lines;
    StringUtils::WordWrap(L"xy " + word, width, &font, lines);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"xy");
    std::wstring joined;
    // Starts at 1, after "xy": the long word begins on a line of its own and does not fill up the
    // rest of the first.
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_LE(font.TextDim(lines[i]).x, width);
        // A piece is the longest possible if the first character of the next one would push it
        // over the width; the last piece has no successor to try.
        if (i + 1 < lines.size()) {
            EXPECT_GT(font.TextDim(lines[i] + lines[i + 1][0]).x, width) << "piece " << i << " is not greedy";
        }
        joined += lines[i];
    }
    EXPECT_EQ(joined, word);
    // Even a width below one character makes progress.
    StringUtils::WordWrap(L"abc", 1, &font, lines);
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

TEST_F(FontTest, AVeryLongWordIsCutGreedilyAndNoLongTextStaysCached) {
    // Narrow and wide letters mixed, so the pieces hold different counts.
    const std::wstring letters = L"iWlmjMfwt.AVi@";
    std::wstring word;
    // The index runs 0, 4, 10, 4, 0 for the first five characters, which gives "ijAji". The
    // sequence repeats every 14 characters, so the result is the same on each run.
    for (size_t i = 0; i < 20000; ++i)
        word += letters[(i * i + 3 * i) % letters.size()];
    const int width = 160;
    std::vector<std::wstring> lines;
    StringUtils::WordWrap(L"ab " + word, width, &font, lines);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), L"ab");
    std::wstring joined;
    for (size_t i = 1; i < lines.size(); ++i) {
        // Assertions instead of expectations, so that a faulty cut stops at its first piece and
        // does not print a message for hundreds.
        ASSERT_LE(font.TextDim(lines[i]).x, width) << "piece " << i;
        if (i + 1 < lines.size()) {
            ASSERT_GT(font.TextDim(lines[i] + lines[i + 1][0]).x, width) << "piece " << i << " is not greedy";
        }
        joined += lines[i];
    }
    EXPECT_EQ(joined, word);
    // Cutting a word of 20000 characters means measuring many long heads of it; kept in the cache,
    // each would hold a copy of its text.
    EXPECT_LE(font.LongestCachedText(), 200u) << "the size cache keeps no copy of a long text";
}

TEST_F(FontTest, ANulInATextIsMeasuredAndCutLikeAnyCharacter) {
    // Measured up to the NUL only, every head of the rest would fit: the cut would grow one
    // character at a time over the whole word.
    std::wstring word = L"ab";
    // Appended on its own, because a string built from a literal would end at the NUL.
    word += L'\0';
    word += std::wstring(3000, L'x');
    // The NUL is measured as if it were "?", so both texts have the same width.
    EXPECT_EQ(font.TextDim(word).x, font.TextDim(L"ab?" + std::wstring(3000, L'x')).x);
    std::vector<std::wstring> lines;
    StringUtils::WordWrap(word, 160, &font, lines);
    ASSERT_GE(lines.size(), 10u);
    size_t kept = 0;
    for (const std::wstring& line : lines) {
        EXPECT_LE(font.TextDim(line).x, 160);
        kept += line.size();
    }
    // The word has no spaces that a break could drop, so the pieces must add up to its full
    // length, the NUL included.
    EXPECT_EQ(kept, word.size());
}

TEST_F(FontTest, TextIsDrawnOnceUntilItChanges) {
    fw::TextRenderer text;
    fw::TextStyle style;
    style.font = &font;
    style.color = Color(255, 255, 255);
    text.Set(L"Survey says", style);

    // The counter of the font class is shared by all fonts, so only its difference counts. Set has
    // already been called: the drawing is put off until GetCanvas.
    const unsigned long before = Font::RenderCount();
    Canvas *first = text.GetCanvas();
    ASSERT_NE(first, nullptr);
    for (int frame = 0; frame < 50; ++frame) {
        // Setting an equal text and style returns false and keeps the canvas, so a caller may do
        // it on every frame.
        EXPECT_FALSE(text.Set(L"Survey says", style));
        EXPECT_EQ(text.GetCanvas(), first);
    }
    EXPECT_EQ(text.Renders(), 1u);
    EXPECT_EQ(Font::RenderCount() - before, 1u);

    struct Change {
        const char *what;
        std::function<void(fw::TextStyle &, std::wstring &)> apply;
    };
    const Change changes[] = {
        {"text", [](fw::TextStyle &, std::wstring &t) { t = L"Survey said"; }},
        {"colour", [](fw::TextStyle &s, std::wstring &) { s.color = Color(255, 0, 0); }},
        {"width", [](fw::TextStyle &s, std::wstring &) { s.width = 300; }},
        {"justify", [](fw::TextStyle &s, std::wstring &) { s.justify = fw::JUSTIFY_RIGHT; }},
        {"wrap", [](fw::TextStyle &s, std::wstring &) { s.wrap = true; }},
        {"shadow", [](fw::TextStyle &s, std::wstring &) { s.shadowOffset = Point(2, 2); }},
    };
    std::wstring current = L"Survey says";
    unsigned long renders = text.Renders();
    // The changes pile up in the same style and text, so each differs from the state before it in
    // one thing only.
    for (const Change &c : changes) {
        c.apply(style, current);
        EXPECT_TRUE(text.Set(current, style)) << c.what;
        text.GetCanvas();
        // A second request must come from the kept canvas; a renderer that drew on every call
        // would count two here.
        text.GetCanvas();
        EXPECT_EQ(text.Renders(), ++renders) << c.what;
    }
    // The font opened again (another size) is a change too.
    font.Init(BODY_FONT, 20, 0);
    text.GetCanvas();
    EXPECT_EQ(text.Renders(), ++renders);
}

TEST_F(FontTest, TextDrawingHonoursWidthJustifyAndShadow) {
    fw::TextRenderer text;
    fw::TextStyle style;
    style.font = &font;
    style.color = Color(255, 255, 255);
    style.width = 200;
    const int textW = font.TextDim(L"Hi").x;

    // Finds the first and last column with a visible pixel; both stay -1 on a blank canvas, which
    // the check that last is greater than first then catches.
    auto columnsWithInk = [](Canvas *c, int &first, int &last) {
        first = -1;
        last = -1;
        for (int x = 0; x < c->GetW(); ++x)
            for (int y = 0; y < c->GetH(); ++y)
                if (c->GetPixel(x, y).a > 0) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
    };
    struct Case {
        int justify;
        int minFirst, maxLast;
    };
    // The few pixels of slack allow for glyphs whose ink does not fill their measured width
    // exactly. For a text 20 wide, centred ink has to lie between columns 88 and 112.
    const Case cases[] = {{fw::JUSTIFY_LEFT, 0, textW + 1},
                          {fw::JUSTIFY_CENTER, (200 - textW) / 2 - 2, (200 + textW) / 2 + 2},
                          {fw::JUSTIFY_RIGHT, 200 - textW - 2, 199}};
    for (const Case &c : cases) {
        style.justify = c.justify;
        text.Set(L"Hi", style);
        Canvas *canvas = text.GetCanvas();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->GetW(), 200);
        int first, last;
        columnsWithInk(canvas, first, last);
        EXPECT_GE(first, c.minFirst) << c.justify;
        EXPECT_LE(last, c.maxLast) << c.justify;
        EXPECT_GT(last, first);
    }

    // Width 0: as wide as the text; a shadow widens it by its offset and sits under it.
    style.width = 0;
    style.justify = fw::JUSTIFY_LEFT;
    style.shadowOffset = Point(3, 2);
    style.shadowColor = Color(255, 0, 0);
    style.shadowAlpha = 255;
    text.Set(L"I", style);
    EXPECT_EQ(text.GetTextW(), font.TextDim(L"I").x);
    EXPECT_EQ(text.GetW(), font.TextDim(L"I").x + 3);
    EXPECT_EQ(text.GetH(), font.Height() + 2);
    Canvas *canvas = text.GetCanvas();
    bool white = false, red = false;
    for (int y = 0; y < canvas->GetH(); ++y)
        for (int x = 0; x < canvas->GetW(); ++x) {
            Color p = canvas->GetPixel(x, y);
            // The alpha limit leaves out the soft edges of the letters. Green tells the two apart,
            // as red is 255 in both the white text and the red shadow.
            if (p.a >= 200 && p.r == 255 && p.g == 255)
                white = true;
            if (p.a >= 200 && p.r == 255 && p.g == 0)
                red = true;
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(red);

    // Nothing to draw: no canvas, no size.
    text.Set(L"", style);
    EXPECT_EQ(text.GetCanvas(), nullptr);
    EXPECT_EQ(text.GetW(), 0);
}

TEST_F(FontTest, WrappedTextBreaksAtSpacesWithinItsWidth) {
    const std::wstring sentence = L"Check that no other program holds the sound card\nand start again.";
    fw::TextRenderer text;
    fw::TextStyle style;
    style.font = &font;
    style.width = 200;
    text.Set(sentence, style);
    ASSERT_GT(text.GetTextW(), 200) << "the first line is cut without wrapping";
    // Without wrapping the line break in the text still counts, which gives two lines. The first
    // takes the font's height and the next adds the line step, at least one height, so lines
    // cannot overlap.
    EXPECT_EQ(text.GetH(), font.Height() + std::max(font.LineSkip(), font.Height()));

    style.wrap = true;
    text.Set(sentence, style);
    std::vector<std::wstring> lines;
    // The line count comes from WordWrap called directly, so the height below shows that the
    // renderer breaks its text in the same way.
    const int n = StringUtils::WordWrap(sentence, 200, &font, lines);
    ASSERT_GE(n, 4) << "the long line breaks, the line break stays";
    EXPECT_LE(text.GetTextW(), 200);
    EXPECT_EQ(text.GetW(), 200);
    EXPECT_EQ(text.GetH(), font.Height() + std::max(font.LineSkip(), font.Height()) * (n - 1));
    EXPECT_NE(text.GetCanvas(), nullptr);
    // Without a width there is nothing to wrap to.
    style.width = 0;
    // The wrap flag is still set; it is the missing width that turns wrapping off.
    text.Set(sentence, style);
    EXPECT_GT(text.GetTextW(), 200);
}

// A canvas of columns × rows frames, each filled with its own colour.
Canvas *FrameSheet(int columns, int rows, int fw, int fh) {
    // The colour tells which cell was drawn: column 3 of row 1 is (130, 70, 200). The caller owns
    // the canvas. Inside this function fw is the frame width and hides the namespace of that name.
    auto *c = new Canvas(columns * fw, rows * fh);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col)
            c->FillRect(Rectangle(col * fw, r * fh, fw, fh), Color(40 * col + 10, 60 * r + 10, 200));
    return c;
}

TEST(ImageTest, FramesPickTheirCell) {
    Image image(FrameSheet(4, 2, 10, 8), Rectangle(), 4, 2);
    EXPECT_EQ(image.GetW(), 10);
    EXPECT_EQ(image.GetH(), 8);
    Canvas target(10, 8);
    struct Case {
        int column, row;
        bool ok;
        int expectColumn, expectRow;
    };
    // The order matters: a refused frame leaves the last good one in place, so the three bad cases
    // all expect (2, 0) from the case before them.
    const Case cases[] = {{0, 0, true, 0, 0},  {3, 1, true, 3, 1},  {2, 0, true, 2, 0},
                          {4, 0, false, 2, 0}, {0, 2, false, 2, 0}, {-1, 0, false, 2, 0}};
    fw::test::LogCapture log;
    for (const Case &c : cases) {
        EXPECT_EQ(image.SetFrame(c.column, c.row), c.ok) << c.column << "," << c.row;
        EXPECT_EQ(image.GetFrameColumn(), c.expectColumn);
        EXPECT_EQ(image.GetFrameRow(), c.expectRow);
        // Cleared first, or a draw that did nothing would pass on the pixels of the case before.
        target.Clear();
        image.Draw(&target, 0, 0);
        Color p = target.GetPixel(5, 4);
        EXPECT_EQ(p.r, 40 * c.expectColumn + 10);
        EXPECT_EQ(p.g, 60 * c.expectRow + 10);
        // Only one frame is drawn.
        EXPECT_EQ(target.GetPixel(9, 7), p);
    }
    EXPECT_EQ(log.Count(L"outside"), 3);

    // Scaled drawing covers the scaled size.
    Canvas big(40, 40);
    // A 10 x 8 frame at scale 2 covers 20 x 16, so (19, 15) is its last pixel and (21, 17) lies
    // outside.
    image.Draw(&big, 0, 0, 255, 2.0f);
    EXPECT_EQ(big.GetPixel(19, 15).a, 255);
    EXPECT_EQ(big.GetPixel(21, 17).a, 0);
}

TEST(CanvasTest, AlphaBlitAndCompose) {
    Canvas red(4, 4);
    red.Fill(Color(255, 0, 0));
    Canvas target(4, 4);
    target.Fill(Color(0, 0, 0));
    target.Blit(&red, Rectangle(0, 0, 4, 4), 0, 0, 128);
    Color p = target.GetPixel(1, 1);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_EQ(p.a, 255);

    // Onto a transparent canvas the composed pixel keeps the source's alpha.
    Canvas layer(4, 4);
    Canvas half(4, 4);
    half.Fill(Color(0, 255, 0, 128));
    layer.Compose(&half, Rectangle(0, 0, 4, 4), 0, 0);
    EXPECT_EQ(layer.GetPixel(2, 2), Color(0, 255, 0, 128));
    layer.Compose(&half, Rectangle(0, 0, 4, 4), 0, 0);
    // The second layer covers half of what was still open: 128 + 128 * 127 / 255 is about 192.
    EXPECT_NEAR(layer.GetPixel(2, 2).a, 192, 2);

    // Opaque copies colours and ignores the source's alpha.
    Canvas clear(4, 4);
    target.Fill(Color(0, 0, 255));
    // The source is transparent black. Blended, it would leave the blue at 255; copied as opaque,
    // it brings blue down to 0.
    target.Blit(&clear, Rectangle(0, 0, 4, 4), 0, 0, 255, true);
    EXPECT_EQ(target.GetPixel(0, 0).b, 0);
}

class ImageResourcesTest : public ::testing::Test {
protected:
    // The tables are emptied first, so ids loaded by an earlier test cannot answer for the ones
    // written here.
    void SetUp() override {
        dir = TempDir();
        ImageResources::UnloadAll();
        ImageResources::SetTableFolder(Debug::S2WS(dir));
    }
    void TearDown() override {
        ImageResources::UnloadAll();
        ImageResources::SetTableFolder(L"cfg/images/");
    }
    std::string dir;
};

TEST_F(ImageResourcesTest, GroupTableGivesFramesAndColourKey) {
    // Three frames in a row; magenta is the colour key.
    std::unique_ptr<Canvas> sheet(FrameSheet(3, 1, 6, 6));
    sheet->FillRect(Rectangle(0, 0, 2, 2), Color(255, 0, 255));
    // A surface of 24 bits has no alpha, so the file holds plain magenta and the transparency seen
    // later can only come from the colour key. Its 18 x 6 pixels are three frames of 6.
    SDL_Surface *plain = SDL_CreateRGBSurface(SDL_SWSURFACE, 18, 6, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_BlitSurface(sheet->GetSurface(), nullptr, plain, nullptr);
    std::string bmp = dir + "/cells.bmp";
    ASSERT_EQ(SDL_SaveBMP(plain, bmp.c_str()), 0);
    SDL_FreeSurface(plain);
    std::ofstream(dir + "/test-ui.cfg") << "[img_cells]\nfile = " << bmp
                                        << "\ncolumns = 3\nrows = 1\ncolorkey = 255, 0, 255\n"
                                           "[img_broken]\nfile = "
                                        << dir << "/missing.png\n";

    // The table loads although one entry names a file that does not exist; that failure comes only
    // when the image is asked for.
    ASSERT_TRUE(ImageResources::Load(L"test-ui"));
    EXPECT_TRUE(ImageResources::IsLoaded(L"test-ui"));
    std::unique_ptr<Image> a(ImageResources::NewImage(L"IMG_CELLS"));
    std::unique_ptr<Image> b(ImageResources::NewImage(L"img_cells"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetCanvas(), b->GetCanvas()) << "one canvas per id";
    EXPECT_FALSE(a->OwnsCanvas());
    EXPECT_EQ(a->GetColumns(), 3);
    EXPECT_EQ(a->GetW(), 6);
    EXPECT_EQ(a->GetCanvas()->GetPixel(0, 0).a, 0) << "colour key is transparent";
    EXPECT_EQ(a->GetCanvas()->GetPixel(3, 3).a, 255);
    // Both images share one canvas, but the chosen frame belongs to the Image, so one can change
    // it without moving the other.
    a->SetFrame(2, 0);
    EXPECT_EQ(b->GetFrameColumn(), 0) << "each image has its own frame";

    fw::test::LogCapture log;
    EXPECT_EQ(ImageResources::NewImage(L"img_unknown"), nullptr);
    EXPECT_EQ(ImageResources::NewImage(L"img_unknown"), nullptr);
    EXPECT_EQ(ImageResources::NewImage(L"img_broken"), nullptr);
    // The unknown id is asked for twice and logged once, so drawing code that asks on every frame
    // does not flood the log.
    EXPECT_EQ(log.Count(L"img_unknown"), 1);
    EXPECT_TRUE(log.Contains(L"img_broken"));
    EXPECT_FALSE(ImageResources::Load(L"no-such-group"));
}

TEST(ConfigGraphicsTest, FontsFromConfiguration) {
    std::string dir = TempDir();
    std::string path = dir + "/anim.cfg";
    // The section Init refers to a registered font by name, while Title and stats name a font file
    // with a size; both ways are resolved below.
    std::ofstream(path) << "[Init]\nfont = ANSWERS_SMALL\n"
                        << "[Title]\nfontface = " << ZARN_RUN_DIR << "/fonts/tt0807m_.ttf\nfontsize = 24\n"
                        << "fontstyle = 1\n"
                        << "[stats]\nfont = " << ZARN_RUN_DIR << "/fonts/arial.ttf\nfontsize = 11\n";
    ConfigFile file(Debug::S2WS(path));

    Font registered(BODY_FONT, 14, 0);
    fw::RegisterFont(&registered, L"ANSWERS_SMALL");
    EXPECT_EQ(fw::GetRegisteredFont(L"answers_small"), &registered);
    EXPECT_EQ(fw::RegisteredFont(file, L"Init"), &registered);

    Font *title = fw::RegisteredFont(file, L"Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetSize(), 24);
    EXPECT_EQ(title->GetStyle(), 1);
    EXPECT_EQ(fw::RegisteredFont(file, L"Title"), title) << "made once per section";

    // NewFont makes a font that belongs to the caller, unlike RegisteredFont, whose result is
    // shared and must not be deleted. This section sets no style.
    std::unique_ptr<Font> stats(fw::NewFont(file, L"stats", L"font", L"fontsize", L"fontstyle"));
    EXPECT_TRUE(stats->IsValid());
    EXPECT_EQ(stats->GetSize(), 11);

    fw::test::LogCapture log;
    EXPECT_EQ(fw::GetRegisteredFont(L"NOT_THERE"), nullptr);
    EXPECT_TRUE(log.Contains(L"NOT_THERE"));
    // The registry hands back the very address it was given, so the local font has to leave it
    // before it is destroyed.
    fw::UnregisterFont(&registered);
    EXPECT_EQ(fw::GetRegisteredFont(L"ANSWERS_SMALL"), nullptr);
    // Comes last, as the title font made from the configuration was in use until then.
    fw::FreeConfigGraphics();
}

} // namespace

namespace {

// The shipped tables and the generated runtime tree agree: every id reads, with its grid.
TEST(ShippedImagesTest, EveryIdOfTheTablesReads) {
    ImageResources::UnloadAll();
    ImageResources::SetTableFolder(Debug::S2WS(ZARN_RUN_DIR "/cfg/images/"));
    for (const wchar_t *group : {L"base", L"mp-ui"})
        ASSERT_TRUE(ImageResources::Load(group)) << Debug::WS2S(group);
    ASSERT_TRUE(ImageResources::Has(L"img_roomcell"));
    int checked = 0;
    fw::test::LogCapture log;
    for (const std::wstring &id : ImageResources::Ids()) {
        // Read before Define below replaces the entry, and with it the path relative to the run
        // tree.
        const std::wstring file = ImageResources::GetFile(id);
        ImageResources::Define(id, Debug::S2WS(ZARN_RUN_DIR "/") + file, 1, 1); // read from the run tree
        std::unique_ptr<Image> image(ImageResources::NewImage(id));
        ASSERT_TRUE(image) << Debug::WS2S(id);
        EXPECT_GT(image->GetW(), 0);
        ++checked;
    }
    // A table that came up empty would pass the loop without a single check, so a least number of
    // ids is required.
    EXPECT_GE(checked, 64);
    ImageResources::UnloadAll();
    ImageResources::SetTableFolder(L"cfg/images/");
}

TEST(ShippedImagesTest, RoomCellHasFourStates) {
    ImageResources::UnloadAll();
    ImageResources::SetTableFolder(Debug::S2WS(ZARN_RUN_DIR "/cfg/images/"));
    ASSERT_TRUE(ImageResources::Load(L"mp-ui"));
    int columns = 0, rows = 0;
    // The grid comes back through the two references; here the states lie below one another, in
    // one column of four rows, while the button sheet checked next has its states side by side.
    ASSERT_TRUE(ImageResources::GetFrameGrid(L"img_roomcell", columns, rows));
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(rows, 4);
    ASSERT_TRUE(ImageResources::GetFrameGrid(L"img_mainmenu", columns, rows));
    EXPECT_EQ(columns, 4) << "buttons: normal, over, pressed, disabled";
    ImageResources::UnloadAll();
    ImageResources::SetTableFolder(L"cfg/images/");
}

} // namespace
