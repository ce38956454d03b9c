#pragma once
// Text measured and drawn with a Font: word wrap, and the cached drawing of a styled
// text that text members show. A text is drawn again only when it, its style or its
// font changed, never per frame.

#include "framework/core/Types.h"

#include <memory>
#include <string>
#include <vector>

class Canvas;
class Font;

namespace StringUtils {
// Greedy at spaces by pixel width; a word wider than the width is split by characters.
// Explicit line breaks ("\n") are kept. Answers the number of lines.
int WordWrap(const std::wstring &text, int width, Font *font, std::vector<std::wstring> &lines);
} // namespace StringUtils

namespace fw {

enum TextJustify { JUSTIFY_LEFT = 1, JUSTIFY_CENTER = 2, JUSTIFY_RIGHT = 3 };

struct TextStyle {
    Font *font = nullptr;
    Color color{255, 255, 255, 255};
    // 0: as wide as the text; otherwise the drawing is this wide and the text is placed
    // in it by the justification (and cut where it is wider).
    int width = 0;
    int justify = JUSTIFY_LEFT;
    // With a width: lines wider than it break at spaces (StringUtils::WordWrap).
    bool wrap = false;
    // Extra pixels between characters.
    int spacing = 0;
    // A shadow is drawn under the text when the offset is not (0, 0).
    Point shadowOffset{0, 0};
    Color shadowColor{0, 0, 0, 255};
    int shadowAlpha = 128;

    bool operator==(const TextStyle &o) const;
    bool operator!=(const TextStyle &o) const { return !(*this == o); }
};

// Width of one line with letter spacing (the same rule the renderer uses).
int SpacedTextWidth(Font *font, const std::wstring &line, int spacing);

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer &) = delete;
    TextRenderer &operator=(const TextRenderer &) = delete;

    // True when the text or style differ from the last ones (the next GetCanvas draws).
    bool Set(const std::wstring &text, const TextStyle &style);
    bool SetText(const std::wstring &text);
    bool SetStyle(const TextStyle &style);
    const std::wstring &GetText() const { return _text; }
    const TextStyle &GetStyle() const { return _style; }

    // The drawing, made now when something changed; null while there is nothing to show
    // (no font, or empty text with width 0).
    Canvas *GetCanvas();
    // The size of the drawing (shadow included), without drawing it.
    int GetW();
    int GetH();
    // The widest line of the text itself, in pixels.
    int GetTextW();
    // Where the text's first line starts inside the drawing (the shadow may sit left of it).
    Point GetTextOrigin();

    // How many drawings this renderer made (tests: nothing is drawn twice for one text).
    unsigned long Renders() const { return _renders; }

private:
    void Layout();
    void Render();

    std::wstring _text;
    TextStyle _style;
    unsigned _fontVersion = 0;
    bool _layoutDirty = true;
    bool _renderDirty = true;
    std::vector<std::wstring> _lines;
    std::vector<int> _lineW;
    int _textW = 0, _w = 0, _h = 0;
    Point _origin;
    std::unique_ptr<Canvas> _canvas;
    unsigned long _renders = 0;
};

} // namespace fw
