#pragma once
// A TrueType face at one size and style, through SDL_ttf. Text is drawn with
// TTF_RenderUNICODE_Blended (wide text narrowed to 16-bit units; characters beyond the
// basic plane become "?"). Sizes are cached per text, glyphs per character and colour.

#include "framework/core/Debug.h"
#include "framework/core/Types.h"

#include <list>
#include <map>
#include <string>
#include <unordered_map>

class Canvas;
typedef struct _TTF_Font TTF_Font;

class Font : public Debug {
public:
    enum Style { STYLE_NORMAL = 0, STYLE_BOLD = 1, STYLE_ITALIC = 2, STYLE_UNDERLINE = 4 };

    Font();
    // face: a font file ("fonts/arial.ttf"); a bare name is looked for as fonts/<name>.ttf.
    Font(const std::wstring &face, int size, int style);
    ~Font() override;
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    // False, with a log line, when the file cannot be opened; the font then measures
    // every text as 0 wide and draws nothing.
    bool Init(const std::wstring &file, int size, int style);
    bool IsValid() const { return _font != nullptr; }

    int Ascent() const;
    int Descent() const;
    int Height() const;
    int LineSkip() const;
    // (width, height) of one line of text; the height is the font's height.
    Point TextDim(const std::wstring &text) const;
    int TextWidth(const std::wstring &text) const { return TextDim(text).x; }
    // The advance of one character, for letter-spaced text.
    int Advance(wchar_t c) const;

    // A new canvas (the caller owns it) with the text drawn in the colour, its alpha
    // applied; null for empty text or an invalid font.
    Canvas *RenderText(const std::wstring &text, const Color &color) const;
    // The cached drawing of one character (owned by the font); null when it has none.
    Canvas *Glyph(wchar_t c, const Color &color) const;

    const std::wstring &GetFile() const { return _file; }
    int GetSize() const { return _size; }
    int GetStyle() const { return _style; }
    // Changes whenever Init succeeds, so cached drawings can tell the font changed.
    unsigned GetVersion() const { return _version; }

    // How many times text or glyphs went through SDL_ttf's renderer (tests, benchmarks).
    static unsigned long RenderCount();
    // The length of the longest text whose size is cached (tests).
    size_t LongestCachedText() const;

private:
    void Close();

    TTF_Font *_font = nullptr;
    std::wstring _file;
    int _size = 0;
    int _style = 0;
    unsigned _version = 0;

    // Text sizes: the same strings are measured again and again (word wrap, layout).
    mutable std::unordered_map<std::wstring, Point> _dims;
    mutable std::list<std::wstring> _dimsOrder;
    mutable std::map<std::pair<wchar_t, uint32_t>, Canvas *> _glyphs;
};
