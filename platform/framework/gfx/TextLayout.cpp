/*
 * Breaks text into lines, measures them and draws them with an optional shadow into a canvas that
 * is kept until something changes. The setters only compare and mark; each getter of a size,
 * origin or canvas runs Layout first, which does its work only when the layout is dirty or the
 * font has a new version. GetCanvas then calls Render, which relies on the lines, widths and
 * origin that Layout left behind. Layout and drawing must use the same line step and spacing rule,
 * or the text would not fit its canvas.
 */
#include "framework/gfx/TextLayout.h"

#include "framework/gfx/Canvas.h"
#include "framework/gfx/Font.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Gives one line more than there are breaks: "a\r\nb" gives "a" and "b", "a\n" gives "a" and an
// empty line. An empty text gives one empty line, so callers test for it first.
void SplitLines(const std::wstring &text, std::vector<std::wstring> &out) {
    size_t start = 0;
    while (true) {
        size_t nl = text.find(L'\n', start);
        std::wstring line = text.substr(start, nl == std::wstring::npos ? std::wstring::npos : nl - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        out.push_back(line);
        if (nl == std::wstring::npos)
            break;
        start = nl + 1;
    }
}

// The longest head of word[start..] that fits the width, at least one character; fits
// tells whether that head fits. The characters' advances give a first guess, which is then
// corrected by measuring heads next to it: the cost follows the line's length, never the
// rest of the word.
size_t FittingHead(const std::wstring &word, size_t start, int width, Font *font, bool &fits) {
    auto headFits = [&](size_t n) { return font->TextDim(word.substr(start, n)).x <= width; };
    size_t end = start;
    for (int advance = 0; end < word.size(); ++end) {
        advance += font->Advance(word[end]);
        if (advance > width)
            break;
    }
    // At least 1 even when the first character is too wide, because WordWrap moves on by this
    // number and would never end on 0.
    size_t n = std::max<size_t>(1, end - start);
    fits = headFits(n);
    if (fits) {
        // A measured head can be narrower than the sum of its advances, so try longer ones; the
        // loop below handles the opposite case. With advances of 10 and a width of 35 the guess is
        // 3, and 4 is measured once and refused.
        while (start + n < word.size() && headFits(n + 1))
            ++n;
        return n;
    }
    while (n > 1) {
        --n;
        if (headFits(n)) {
            fits = true;
            break;
        }
    }
    return n;
}

} // namespace

namespace StringUtils {

int WordWrap(const std::wstring &text, int width, Font *font, std::vector<std::wstring> &lines) {
    lines.clear();
    if (text.empty())
        return 0;
    std::vector<std::wstring> paragraphs;
    SplitLines(text, paragraphs);
    auto fits = [&](const std::wstring &s) { return font->TextDim(s).x <= width; };
    for (const std::wstring &para : paragraphs) {
        // Without a font or a width nothing can be measured, so the paragraphs pass through uncut.
        // This test also keeps the lambda above from using a null font.
        if (!font || width <= 0) {
            lines.push_back(para);
            continue;
        }
        std::vector<std::wstring> words;
        size_t pos = 0;
        while (pos < para.size()) {
            size_t sp = para.find(L' ', pos);
            size_t end = sp == std::wstring::npos ? para.size() : sp;
            // Empty pieces between spaces are dropped, so a run of spaces becomes one and leading
            // or trailing spaces vanish.
            if (end > pos)
                words.push_back(para.substr(pos, end - pos));
            pos = end + 1;
        }
        // A blank paragraph still takes up a line.
        if (words.empty()) {
            lines.push_back(L"");
            continue;
        }
        std::wstring current;
        for (const std::wstring &word : words) {
            if (!current.empty()) {
                // If every character, space included, is 10 wide and the width is 50, "ab cd efgh"
                // gives "ab cd" (50), and "efgh" starts the next line.
                std::wstring candidate = current + L" " + word;
                if (fits(candidate)) {
                    current = candidate;
                    continue;
                }
                lines.push_back(current);
                current.clear();
            }
            // A word wider than the line is cut into the longest heads that fit.
            for (size_t start = 0; start < word.size();) {
                bool headFits = false;
                const size_t n = FittingHead(word, start, width, font, headFits);
                // The last piece that fits is not pushed yet, so the next word may still join it.
                // A single character that is too wide gets a line of its own instead.
                if (start + n == word.size() && headFits) {
                    current = word.substr(start);
                    break;
                }
                lines.push_back(word.substr(start, n));
                start += n;
            }
        }
        if (!current.empty())
            lines.push_back(current);
    }
    return static_cast<int>(lines.size());
}

} // namespace StringUtils

namespace fw {

// Fonts are compared by pointer, so a font opened again looks equal here; SetStyle and Layout
// compare its version for that.
bool TextStyle::operator==(const TextStyle &o) const {
    return font == o.font && color == o.color && width == o.width && justify == o.justify && wrap == o.wrap &&
           spacing == o.spacing && shadowOffset == o.shadowOffset && shadowColor == o.shadowColor &&
           shadowAlpha == o.shadowAlpha;
}

int SpacedTextWidth(Font *font, const std::wstring &line, int spacing) {
    if (!font)
        return 0;
    if (spacing == 0 || line.size() < 2)
        return font->TextDim(line).x;
    // Spacing goes between characters, not after the last: three advances of 10 with spacing 2
    // give 34. Strongly negative spacing is held at 0.
    int w = 0;
    for (size_t i = 0; i < line.size(); ++i)
        w += font->Advance(line[i]) + (i + 1 < line.size() ? spacing : 0);
    return std::max(0, w);
}

TextRenderer::TextRenderer() = default;
TextRenderer::~TextRenderer() = default;

bool TextRenderer::Set(const std::wstring &text, const TextStyle &style) {
    // Both calls are made before the results are joined; a direct || would skip the style whenever
    // the text had changed.
    bool a = SetText(text);
    bool b = SetStyle(style);
    return a || b;
}

bool TextRenderer::SetText(const std::wstring &text) {
    if (text == _text)
        return false;
    _text = text;
    _layoutDirty = _renderDirty = true;
    return true;
}

bool TextRenderer::SetStyle(const TextStyle &style) {
    unsigned version = style.font ? style.font->GetVersion() : 0;
    if (style == _style && version == _fontVersion)
        return false;
    _style = style;
    _fontVersion = version;
    _layoutDirty = _renderDirty = true;
    return true;
}

void TextRenderer::Layout() {
    unsigned version = _style.font ? _style.font->GetVersion() : 0;
    if (version != _fontVersion) {
        // The font was opened again (another file or size) since the last drawing.
        _fontVersion = version;
        _layoutDirty = _renderDirty = true;
    }
    if (!_layoutDirty)
        return;
    _layoutDirty = false;
    _lines.clear();
    _lineW.clear();
    _textW = 0;
    Font *font = _style.font;
    if (!_text.empty()) {
        if (_style.wrap && _style.width > 0 && font)
            StringUtils::WordWrap(_text, _style.width, font, _lines);
        else
            SplitLines(_text, _lines);
    }
    for (const std::wstring &line : _lines) {
        int w = SpacedTextWidth(font, line, _style.spacing);
        _lineW.push_back(w);
        _textW = std::max(_textW, w);
    }
    // Lines are never closer than the font's height, even if its line skip is smaller. Render
    // repeats this formula.
    int lineSkip = font ? std::max(font->LineSkip(), font->Height()) : 0;
    // The last line adds only its height: height 16, skip 20 and three lines give 16 + 2 * 20 =
    // 56. Empty text with a fixed width still gets the height of one line.
    int textH = _lines.empty() ? (font && _style.width > 0 ? font->Height() : 0)
                : font         ? font->Height() + lineSkip * static_cast<int>(_lines.size() - 1)
                               : 0;
    const Point &s = _style.shadowOffset;
    bool shadow = s.x != 0 || s.y != 0;
    int body = _style.width > 0 ? _style.width : _textW;
    // A shadow to the left or above pushes the text inwards to make room. Offset (-2, 3) gives
    // origin (2, 0), 2 more pixels of width and 3 more of height.
    _origin = Point(shadow && s.x < 0 ? -s.x : 0, shadow && s.y < 0 ? -s.y : 0);
    _w = body == 0 ? 0 : body + (shadow ? std::abs(s.x) : 0);
    _h = textH == 0 ? 0 : textH + (shadow ? std::abs(s.y) : 0);
}

int TextRenderer::GetW() {
    Layout();
    return _w;
}

int TextRenderer::GetH() {
    Layout();
    return _h;
}

int TextRenderer::GetTextW() {
    Layout();
    return _textW;
}

Point TextRenderer::GetTextOrigin() {
    Layout();
    return _origin;
}

Canvas *TextRenderer::GetCanvas() {
    // Layout has to come first, since it may find a new font version and set the render flag. The
    // canvas stays with the renderer, and the next drawing replaces it.
    Layout();
    if (_renderDirty)
        Render();
    return _canvas.get();
}

void TextRenderer::Render() {
    _renderDirty = false;
    _canvas.reset();
    Font *font = _style.font;
    if (!font || _w <= 0 || _h <= 0)
        return;
    ++_renders;
    _canvas = std::make_unique<Canvas>(_w, _h);
    int body = _style.width > 0 ? _style.width : _textW;
    int lineSkip = std::max(font->LineSkip(), font->Height());
    const Point &so = _style.shadowOffset;
    bool shadow = so.x != 0 || so.y != 0;
    Color shadowColor = _style.shadowColor;
    // The two alphas multiply: shadowAlpha 128 with a colour alpha of 128 gives 128 * 128 / 255 =
    // 64.
    shadowColor.a = static_cast<uint8_t>(std::clamp(_style.shadowAlpha, 0, 255) * shadowColor.a / 255);

    // The shadow layer first, then the text over it, each composed with its alpha.
    auto drawLines = [&](const Color &color, int dx, int dy) {
        for (size_t i = 0; i < _lines.size(); ++i) {
            const std::wstring &line = _lines[i];
            if (line.empty())
                continue;
            int x = _origin.x + dx;
            if (_style.justify == JUSTIFY_CENTER)
                x += (body - _lineW[i]) / 2;
            else if (_style.justify == JUSTIFY_RIGHT)
                x += body - _lineW[i];
            int y = _origin.y + dy + static_cast<int>(i) * lineSkip;
            if (_style.spacing == 0 || line.size() < 2) {
                // RenderText hands over a new canvas that is freed here, while the glyphs below
                // are only borrowed.
                std::unique_ptr<Canvas> text(font->RenderText(line, color));
                if (text)
                    _canvas->Compose(text.get(), Rectangle(0, 0, text->GetW(), text->GetH()), x, y);
                continue;
            }
            for (wchar_t c : line) {
                if (Canvas *g = font->Glyph(c, color))
                    _canvas->Compose(g, Rectangle(0, 0, g->GetW(), g->GetH()), x, y);
                // The pen moves on even when there is no glyph to draw, which keeps the line as
                // wide as SpacedTextWidth measured it.
                x += font->Advance(c) + _style.spacing;
            }
        }
    };
    if (shadow && shadowColor.a > 0)
        drawLines(shadowColor, so.x, so.y);
    drawLines(_style.color, 0, 0);
}

} // namespace fw
