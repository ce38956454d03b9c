/*
 * Opens a TrueType face through SDL_ttf, measures its text and draws it into canvases. Init
 * empties the font through Close before it opens the new face, so cached sizes and glyphs never
 * outlive the face they came from. Measuring and drawing check _font first and give zeros or null
 * without one. RenderText hands each canvas to the caller, while Glyph keeps its canvases in the
 * font. Const methods fill the caches without a lock, so two threads must not share a font
 * unguarded.
 */
#include "framework/gfx/Font.h"

#include "framework/core/StringUtils.h"
#include "framework/gfx/Canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

std::atomic<unsigned long> g_renders{0};
constexpr size_t DIM_CACHE = 512;
// Longer texts are measured each time: they are rarely measured twice, and a cache of long
// copies would hold far more memory than the measuring saves.
constexpr size_t DIM_CACHE_TEXT = 128;
constexpr size_t GLYPH_CACHE = 1024;

bool EnsureTtf() {
    if (TTF_WasInit())
        return true;
    if (TTF_Init() != 0) {
        Debug::DebugVar(-1, L"Font: SDL_ttf could not start: %S", TTF_GetError());
        return false;
    }
    return true;
}

std::vector<Uint16> ToUnicode16(const std::wstring &text) {
    std::vector<Uint16> out;
    out.reserve(text.size() + 1);
    // A NUL would end the text for SDL_ttf: what follows it would be neither measured nor drawn.
    for (wchar_t c : text) {
        auto u = static_cast<unsigned long>(c);
        // One wide character gives one unit, so 0x1F600 becomes a single "?".
        out.push_back(u > 0xFFFF || u == 0 ? static_cast<Uint16>('?') : static_cast<Uint16>(u));
    }
    out.push_back(0);
    return out;
}

// Red ends up in the top byte: (255, 128, 0, 255) packs to 0xFF8000FF. Alpha belongs in the glyph
// key because it is baked into the cached pixels.
uint32_t Pack(const Color &c) {
    return (static_cast<uint32_t>(c.r) << 24) | (static_cast<uint32_t>(c.g) << 16) |
           (static_cast<uint32_t>(c.b) << 8) | c.a;
}

bool FileExists(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Blended text comes back with alpha; the colour's own alpha scales it.
Canvas *ToCanvas(SDL_Surface *rendered, const Color &color) {
    if (!rendered)
        return nullptr;
    // src owns the rendered surface from here and frees it on return.
    Canvas src(rendered);
    auto *out = new Canvas(src.GetW(), src.GetH());
    out->Blit(&src, Rectangle(0, 0, src.GetW(), src.GetH()), 0, 0, 255, false);
    if (color.a < 255) {
        SDL_Surface *s = out->GetSurface();
        if (SDL_MUSTLOCK(s))
            SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            // Rows are stepped in bytes by the pitch, which can be larger than four times the
            // width.
            auto *p = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                // Alpha sits in the top byte and is scaled with truncation: 200 at colour alpha
                // 128 becomes 25600 / 255 = 100. The colour bits stay as they are.
                Uint32 a = (p[x] >> 24) * color.a / 255;
                p[x] = (p[x] & 0x00FFFFFF) | (a << 24);
            }
        }
        if (SDL_MUSTLOCK(s))
            SDL_UnlockSurface(s);
    }
    return out;
}

} // namespace

Font::Font() = default;

Font::Font(const std::wstring &face, int size, int style) {
    Init(face, size, style);
}

Font::~Font() {
    Close();
}

void Font::Close() {
    for (auto &g : _glyphs)
        delete g.second;
    _glyphs.clear();
    _dims.clear();
    _dimsOrder.clear();
    // After TTF_Quit the library behind the face is gone, so the pointer is then dropped without
    // closing it.
    if (_font && TTF_WasInit())
        TTF_CloseFont(_font);
    _font = nullptr;
}

bool Font::Init(const std::wstring &file, int size, int style) {
    // Closing first means a failed Init leaves the font invalid instead of still drawing with the
    // previous face.
    Close();
    _file = file;
    _size = size;
    _style = style;
    if (!EnsureTtf())
        return false;
    std::string path = Debug::WS2S(file);
    // Only a bare name that is not itself a file is redirected: "Arial" becomes "fonts/arial.ttf".
    // Anything with a slash or a dot is used as given.
    if (!FileExists(path) && file.find(L'/') == std::wstring::npos && file.find(L'.') == std::wstring::npos) {
        std::wstring lower = file;
        StringUtils::ToLower(lower);
        path = "fonts/" + Debug::WS2S(lower) + ".ttf";
    }
    if (size <= 0) {
        DebugVar(-1, L"Font: %s has no usable size (%d)", file.c_str(), size);
        return false;
    }
    _font = TTF_OpenFont(path.c_str(), size);
    if (!_font) {
        DebugVar(-1, L"Font: cannot open %s at size %d: %S", file.c_str(), size, TTF_GetError());
        return false;
    }
    int ttfStyle = TTF_STYLE_NORMAL;
    if (style & STYLE_BOLD)
        ttfStyle |= TTF_STYLE_BOLD;
    if (style & STYLE_ITALIC)
        ttfStyle |= TTF_STYLE_ITALIC;
    if (style & STYLE_UNDERLINE)
        ttfStyle |= TTF_STYLE_UNDERLINE;
    TTF_SetFontStyle(_font, ttfStyle);
    // The counter is shared by all fonts, so a version tells apart two fonts as well as two
    // openings of one. 0 marks a font that never opened.
    static unsigned versions = 0;
    _version = ++versions;
    SetName(file + L" " + std::to_wstring(size));
    return true;
}

int Font::Ascent() const {
    return _font ? TTF_FontAscent(_font) : 0;
}
int Font::Descent() const {
    return _font ? TTF_FontDescent(_font) : 0;
}
int Font::Height() const {
    return _font ? TTF_FontHeight(_font) : 0;
}
int Font::LineSkip() const {
    return _font ? TTF_FontLineSkip(_font) : 0;
}

Point Font::TextDim(const std::wstring &text) const {
    if (!_font)
        return Point(0, 0);
    // Empty text keeps the line height, so a blank line still takes up space.
    if (text.empty())
        return Point(0, Height());
    auto it = _dims.find(text);
    if (it != _dims.end())
        return it->second;
    int w = 0, h = 0;
    std::vector<Uint16> u = ToUnicode16(text);
    if (TTF_SizeUNICODE(_font, u.data(), &w, &h) != 0)
        w = h = 0;
    Point p(w, h);
    if (text.size() > DIM_CACHE_TEXT)
        return p;
    if (_dims.size() >= DIM_CACHE) {
        // The oldest entry leaves first, and a hit does not renew it. The map entry must go before
        // the list's, because the key is read from the front of the list. A text is added to both
        // only after a miss, which keeps them in step.
        _dims.erase(_dimsOrder.front());
        _dimsOrder.pop_front();
    }
    _dimsOrder.push_back(text);
    _dims.emplace(text, p);
    return p;
}

size_t Font::LongestCachedText() const {
    size_t longest = 0;
    for (const std::wstring &text : _dimsOrder)
        longest = std::max(longest, text.size());
    return longest;
}

int Font::Advance(wchar_t c) const {
    if (!_font)
        return 0;
    int minx, maxx, miny, maxy, advance = 0;
    auto u = static_cast<unsigned long>(c);
    if (TTF_GlyphMetrics(_font, u > 0xFFFF ? static_cast<Uint16>('?') : static_cast<Uint16>(u), &minx, &maxx,
                         &miny, &maxy, &advance) != 0)
        return 0;
    return advance;
}

Canvas *Font::RenderText(const std::wstring &text, const Color &color) const {
    if (!_font || text.empty())
        return nullptr;
    std::vector<Uint16> u = ToUnicode16(text);
    // The colour's alpha is left out here and applied by ToCanvas afterwards.
    SDL_Color fg{color.r, color.g, color.b, 0};
    // Counted before the call, so failed renders are included.
    ++g_renders;
    SDL_Surface *s = TTF_RenderUNICODE_Blended(_font, u.data(), fg);
    if (!s) {
        DebugVar(-1, L"Font %s: cannot draw text: %S", GetName().c_str(), TTF_GetError());
        return nullptr;
    }
    return ToCanvas(s, color);
}

Canvas *Font::Glyph(wchar_t c, const Color &color) const {
    if (!_font)
        return nullptr;
    auto key = std::make_pair(c, Pack(color));
    auto it = _glyphs.find(key);
    if (it != _glyphs.end())
        return it->second;
    // A full cache is emptied as a whole, so a pointer from Glyph is good only until a later Glyph
    // call or Init.
    if (_glyphs.size() >= GLYPH_CACHE) {
        for (auto &g : _glyphs)
            delete g.second;
        _glyphs.clear();
    }
    // A whole-line render of one character keeps the glyph on the line's baseline.
    Canvas *canvas = RenderText(std::wstring(1, c), color);
    // A null result is stored too, which spares a character that cannot be drawn a new attempt and
    // log line each time.
    _glyphs.emplace(key, canvas);
    return canvas;
}

unsigned long Font::RenderCount() {
    return g_renders.load();
}
