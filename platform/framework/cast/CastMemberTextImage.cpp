/*
 * Keeps the wanted look of a text in one style and hands it to a renderer that holds the text and
 * its canvas. The setters change the style and pass it on; size queries and drawing first lay the
 * member's own drop shadow over it, so both work from the same look. The renderer's style can
 * therefore differ from _style, which stays as the setters left it.
 */
#include "framework/cast/CastMemberTextImage.h"

#include "framework/cast/AnimationFile.h"
#include "framework/cast/Cast.h"
#include "framework/config/ConfigFile.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/ConfigFileGfx.h"
#include "framework/gfx/Font.h"

#include <cmath>

CastMemberTextImage::CastMemberTextImage() = default;

CastMemberTextImage::CastMemberTextImage(const std::wstring& configPath, ConfigFile* config,
                                         CueListener* cueListener, RemoveListener* removeListener)
    : CastMemberImage(configPath, config, cueListener, removeListener) {
    // The base applied its own [Init] keys; the text keys come now (virtuals do not
    // reach a derived class from the base's constructor).
    ApplyTextInit();
}

// The member is named after its text, and is complete and drawn before it joins the cast. With a
// null cast it stays outside any, which lets a derived constructor finish its own setup first.
CastMemberTextImage::CastMemberTextImage(Cast* cast, const std::wstring& text, Font* font, Color color, int x,
                                         int y, int priority, int width, int) {
    SetName(text);
    _x = x;
    _y = y;
    _priority = priority;
    _visible = true;
    Init(text, font, color, width);
    CreateImage();
    if (cast)
        SetCast(cast);
}

CastMemberTextImage::~CastMemberTextImage() = default;

void CastMemberTextImage::ApplyTextInit() {
    if (!_config)
        return;
    const std::wstring init = L"Init";
    std::wstring v;
    int n = 0;
    // Each lookup leaves its value in the shared v, so a key must be looked up right before v is
    // parsed. A number or point that is absent or does not parse leaves the style as it was.
    auto key = [&](const wchar_t* k) { return fw::AnimKey(_config, init, k, v); };
    if (key(L"font") || key(L"fontface") || key(L"fontsize"))
        _style.font = fw::RegisteredFont(*_config, init);
    if (key(L"color"))
        _style.color = _config->ValueAsColor(init, L"color", _style.color);
    if (key(L"width") && fw::AnimInt(v, n))
        _style.width = std::max(0, n);
    if (key(L"justify") && fw::AnimInt(v, n))
        _style.justify = n;
    if (key(L"shadow")) {
        Point p;
        if (fw::AnimPoint(v, p))
            _style.shadowOffset = p;
    }
    if (key(L"shadowcolor"))
        _style.shadowColor = _config->ValueAsColor(init, L"shadowcolor", _style.shadowColor);
    if (key(L"shadowalpha") && fw::AnimInt(v, n))
        _style.shadowAlpha = n;
    if (key(L"spacing") && fw::AnimInt(v, n))
        _style.spacing = n;
    // Without a text key the renderer gets an empty text, but still the style read above.
    std::wstring text;
    if (key(L"text"))
        text = v;
    _renderer.Set(text, _style);
}

void CastMemberTextImage::Init(const std::wstring& text, Font* font, Color color, int width, int) {
    _style.font = font;
    _style.color = color;
    _style.width = std::max(0, width);
    _renderer.Set(text, _style);
}

void CastMemberTextImage::CreateImage() { _renderer.GetCanvas(); }

void CastMemberTextImage::ApplyStyle() {
    // The order matters: the plain style goes in first, and a drop shadow set on the member then
    // replaces its shadow part.
    _renderer.SetStyle(_style);
    SyncShadow();
}

void CastMemberTextImage::SetText(const std::wstring& text, bool) {
    _renderer.SetText(text);
    _renderer.GetCanvas();
}

int CastMemberTextImage::GetTextW() { return _renderer.GetTextW(); }

void CastMemberTextImage::SetTextNumber(int number, bool grouped) {
    // Widened before the sign is dropped, because the lowest int has no positive counterpart in an
    // int.
    std::wstring digits = std::to_wstring(number < 0 ? -static_cast<long long>(number) : number);
    if (grouped) {
        std::wstring out;
        int count = 0;
        // Built from the right, with a comma only when a further digit follows a full group: 5200
        // gives "0", "00", "200", then ",200" and "5,200", while 200 gets no comma.
        for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
            if (count && count % 3 == 0)
                out.insert(out.begin(), L',');
            out.insert(out.begin(), *it);
            ++count;
        }
        digits = out;
    }
    // SetText is virtual, so on a text input this also replaces the edited text and moves the
    // caret to its end.
    SetText(number < 0 ? L"-" + digits : digits);
}

void CastMemberTextImage::SetSpacing(int spacing, bool) {
    _style.spacing = spacing;
    ApplyStyle();
}

void CastMemberTextImage::SetFont(Font* font) {
    _style.font = font;
    ApplyStyle();
}

void CastMemberTextImage::SetColor(Color color, bool) {
    _style.color = color;
    ApplyStyle();
}

void CastMemberTextImage::Justify(int mode, bool) {
    _style.justify = mode;
    ApplyStyle();
}

void CastMemberTextImage::SetWidth(int width) {
    _style.width = std::max(0, width);
    ApplyStyle();
}

void CastMemberTextImage::SetShadow(Point offset, Color color, int alpha) {
    _style.shadowOffset = offset;
    _style.shadowColor = color;
    _style.shadowAlpha = alpha;
    ApplyStyle();
}

void CastMemberTextImage::SyncShadow() const {
    if (!_shadow)
        return;
    // Works on a copy, so _style keeps its own shadow values. The comparison leaves the renderer
    // alone when nothing changed, since this runs on every draw and size query.
    fw::TextStyle s = _style;
    s.shadowOffset = _shadowOffset;
    s.shadowColor = _shadowColor;
    s.shadowAlpha = _shadowAlpha;
    if (s != _renderer.GetStyle())
        _renderer.SetStyle(s);
}

int CastMemberTextImage::GetNaturalW() const {
    SyncShadow();
    return _renderer.GetW();
}

int CastMemberTextImage::GetNaturalH() const {
    SyncShadow();
    return _renderer.GetH();
}

bool CastMemberTextImage::Contains(int x, int y) const { return CastMember::Contains(x, y); }

void CastMemberTextImage::Draw(Canvas* target, int castAlpha) {
    SyncShadow();
    Canvas* canvas = _renderer.GetCanvas();
    if (!canvas || !target)
        return;
    // Both alphas are 0 to 255 fractions: 128 on a cast at 128 gives 16384 / 255 = 64. The
    // division rounds down, so 1 on a cast at 254 gives 0 and nothing is drawn.
    int alpha = _alpha * castAlpha / 255;
    if (alpha <= 0)
        return;
    Rectangle region(0, 0, canvas->GetW(), canvas->GetH());
    // A scale within a millionth of 1 takes the plain blit. Otherwise the top left corner stays
    // put and the size is rounded to whole pixels: 101 wide at 0.5 becomes 51.
    if (std::fabs(_scale - 1.0) < 1e-6) {
        target->Blit(canvas, region, _x, _y, alpha, false, &_drawCache);
    } else {
        Rectangle dest(_x, _y, static_cast<int>(std::lround(region.w * _scale)),
                       static_cast<int>(std::lround(region.h * _scale)));
        target->BlitScaled(canvas, region, dest, alpha, _smoothing, false, &_drawCache);
    }
}
