#include "framework/cast/CastMemberDialog.h"

#include "framework/cast/AnimationFile.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/core/StringUtils.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/ConfigFileGfx.h"
#include "framework/gfx/Font.h"
#include "framework/gfx/Image.h"

namespace {
Font* g_dialogFont = nullptr;
Font* g_smallFont = nullptr;
} // namespace

namespace fw {
void SetDialogFont(Font* font) { g_dialogFont = font; }
Font* GetDialogFont() { return g_dialogFont; }
void SetSmallFont(Font* font) { g_smallFont = font; }
Font* GetSmallFont() { return g_smallFont; }
} // namespace fw

DialogItem::DialogItem(int id, Kind kind, const Rectangle& rect, const std::wstring& text)
    : _id(id), _kind(kind), _rect(rect), _text(text) {
    SetName(text);
}

void DialogItem::SetText(const std::wstring& text) {
    _text = text;
    _renderer.SetText(text);
}

CastMemberDialog::CastMemberDialog() { _visible = false; }

CastMemberDialog::CastMemberDialog(ConfigFile* config, Cast* cast, int id, DialogListener* listener)
    : _dialogConfig(config) {
    _id = id;
    _listener = listener;
    _visible = false;
    _priority = 2;
    if (cast)
        SetCast(cast);
}

CastMemberDialog::~CastMemberDialog() = default;

bool CastMemberDialog::Init(ConfigFile* config, const std::wstring& section) {
    _dialogConfig = config;
    _section = section;
    _items.clear();
    SetName(section);
    if (!config) {
        DebugVar(-1, L"Dialog %s: no configuration", section.c_str());
        return false;
    }
    bool found = false;
    for (const ConfigFile* c = config; c; c = c->GetParent())
        found = found || c->HasSection(section);
    if (!found)
        DebugVar(-1, L"Dialog file %s has no section [%s]", config->GetPath().c_str(), section.c_str());

    // Keys a section leaves out come from the theme's [dialog] section.
    auto value = [&](const wchar_t* key, std::wstring& out) {
        return fw::AnimKey(config, section, key, out) || fw::AnimKey(config, L"dialog", key, out);
    };
    std::wstring v;
    Point p;
    int n = 0;
    if (value(L"pos", v) && fw::AnimPoint(v, p))
        _configPos = p;
    if (value(L"size", v) && fw::AnimPoint(v, p)) {
        _w = std::max(1, p.x);
        _h = std::max(1, p.y);
    }
    auto color = [&](const wchar_t* key, Color& out) {
        if (!value(key, v))
            return;
        auto f = fw::AnimFields(v);
        int c[4] = {0, 0, 0, 255};
        if (f.size() < 3 || f.size() > 4)
            return;
        for (size_t i = 0; i < f.size(); ++i)
            if (!fw::AnimInt(f[i], c[i]))
                return;
        out = Color(c[0], c[1], c[2], c[3]);
    };
    color(L"color", _panelColor);
    color(L"border", _borderColor);
    color(L"textcolor", _textColor);
    color(L"buttoncolor", _buttonColor);
    color(L"hovercolor", _hoverColor);
    if (value(L"image", v))
        SetImageResource(v);
    _font = nullptr;
    if (value(L"font", v))
        _font = fw::GetRegisteredFont(v);
    if (!_font)
        _font = fw::GetDialogFont();
    if (value(L"fadetime", v) && fw::AnimInt(v, n))
        _background._fadeTime = n;
    if (value(L"fadelevel", v) && fw::AnimInt(v, n))
        _background._fadeLevel = n;
    if (value(L"priority", v) && fw::AnimInt(v, n))
        SetPriority(n);
    if (value(L"enter", v) && fw::AnimInt(v, n))
        _enterItem = n;
    if (value(L"esc", v) && fw::AnimInt(v, n))
        _escItem = n;

    fw::TextStyle titleStyle;
    titleStyle.font = _font;
    titleStyle.color = _textColor;
    titleStyle.width = _w - 20;
    titleStyle.justify = fw::JUSTIFY_CENTER;
    std::wstring title;
    if (fw::AnimKey(config, section, L"title", v))
        title = v;
    _title.Set(title, titleStyle);

    int itemHeight = 34;
    if (value(L"itemheight", v) && fw::AnimInt(v, n) && n > 0)
        itemHeight = n;
    int stackTop = title.empty() ? 12 : 16 + (_font ? _font->Height() : 16);
    int stacked = 0;
    for (int id = 1; id < 200; ++id) {
        if (!fw::AnimKey(config, section, L"item" + std::to_wstring(id), v))
            continue;
        auto f = fw::AnimFields(v);
        if (f.empty())
            continue;
        std::wstring kind = f[0];
        bool full = (fw::WcsICmp(kind, L"button") == 0 || fw::WcsICmp(kind, L"text") == 0);
        std::unique_ptr<DialogItem> item;
        if (full) {
            Rectangle r;
            if (f.size() < 6 || !fw::AnimInt(f[1], r.x) || !fw::AnimInt(f[2], r.y) || !fw::AnimInt(f[3], r.w) ||
                !fw::AnimInt(f[4], r.h)) {
                DebugVar(-1, L"Dialog [%s] item%d: cannot read \"%s\"", section.c_str(), id, v.c_str());
                continue;
            }
            // The text may itself hold commas: everything after the rectangle up to the options.
            std::wstring text = f[5];
            DialogItem::Kind k = fw::WcsICmp(kind, L"button") == 0 ? DialogItem::BUTTON : DialogItem::TEXT;
            item = std::make_unique<DialogItem>(id, k, r, text);
            int num = 0;
            if (f.size() > 6 && fw::AnimInt(f[6], num))
                item->SetValue(num);
            if (f.size() > 7 && fw::AnimInt(f[7], num))
                item->SetCloses(num != 0);
        } else if (StacksItems()) {
            Rectangle r(10, stackTop + stacked * itemHeight, _w - 20, itemHeight - 4);
            item = std::make_unique<DialogItem>(id, DialogItem::BUTTON, r, v);
            ++stacked;
        } else {
            DebugVar(-1, L"Dialog [%s] item%d: unknown kind \"%s\"", section.c_str(), id, kind.c_str());
            continue;
        }
        fw::TextStyle style;
        style.font = _font;
        style.color = _textColor;
        style.width = item->GetRect().w;
        style.justify = item->GetKind() == DialogItem::BUTTON ? fw::JUSTIFY_CENTER : fw::JUSTIFY_LEFT;
        item->Renderer().Set(item->GetText(), style);
        _items.push_back(std::move(item));
    }
    if (StacksItems() && stacked > 0)
        _h = std::max(_h, stackTop + stacked * itemHeight + 8);
    return found;
}

DialogItem* CastMemberDialog::GetItemByID(int id) {
    for (auto& item : _items)
        if (item->GetID() == id)
            return item.get();
    return nullptr;
}

void CastMemberDialog::DetachDialog(bool) {
    if (!_cast)
        return;
    if (_cast->GetFocus() && _cast->GetFocus() == this)
        _cast->SetFocus(nullptr);
    _cast->Remove(this, true);
    _visible = false;
    // The listener may delete the dialog: nothing touches it after this call.
    fw::ListenerPtr<DialogListener> listener = _listener;
    int id = _id;
    if (DialogListener* l = listener)
        l->DialogDetached(id);
}

void CastMemberDialog::MouseDownOutsideOfDialog() { DetachDialog(); }

void CastMemberDialog::EnterKeyPressed() {
    if (_enterItem >= 0)
        ClickItem(_enterItem);
}

bool CastMemberDialog::HandleKey(SDLKey key) {
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && _enterItem >= 0) {
        ClickItem(_enterItem);
        return true;
    }
    if (key == SDLK_ESCAPE && _escItem >= 0) {
        ClickItem(_escItem);
        return true;
    }
    return false;
}

void CastMemberDialog::ClickItem(int itemId) {
    std::weak_ptr<int> token = LifeToken();
    CastMemberDialog* self = this;
    auto call = [token, self, itemId]() {
        if (!token.expired())
            self->Report(itemId);
    };
    if (AnimationManager* m = AnimationManager::Instance())
        m->Post(call);
    else
        call();
}

void CastMemberDialog::Report(int itemId) {
    DialogItem* item = GetItemByID(itemId);
    int value = item ? item->GetValue() : 0;
    bool closes = item ? item->Closes() : true;
    std::weak_ptr<int> token = LifeToken();
    if (item) {
        ImmediateAction(item);
        if (token.expired())
            return;
    }
    fw::ListenerPtr<DialogListener> listener = _listener;
    if (DialogListener* l = listener)
        l->DialogButtonClicked(_id, itemId, value);
    if (token.expired())
        return;
    if (closes)
        DetachDialog();
}

bool CastMemberDialog::Contains(int x, int y) const { return CastMember::Contains(x, y); }

DialogItem* CastMemberDialog::ItemAt(int x, int y) {
    for (auto& item : _items) {
        if (!item->IsVisible() || item->GetKind() != DialogItem::BUTTON)
            continue;
        Rectangle r = item->GetRect();
        r.x += _x;
        r.y += _y;
        if (r.Contains(x, y))
            return item.get();
    }
    return nullptr;
}

bool CastMemberDialog::MouseDown(int x, int y, int) {
    DialogItem* item = ItemAt(x, y);
    _pressedItem = item ? item->GetID() : -1;
    return true; // a dialog takes every press on it
}

void CastMemberDialog::MouseUp(int x, int y, int) {
    DialogItem* item = ItemAt(x, y);
    int pressed = _pressedItem;
    _pressedItem = -1;
    if (item && item->GetID() == pressed)
        ClickItem(pressed);
}

void CastMemberDialog::OnMouseOver(int x, int y, bool over) {
    DialogItem* item = over ? ItemAt(x, y) : nullptr;
    _overItem = item ? item->GetID() : -1;
}

void CastMemberDialog::Draw(Canvas* target, int castAlpha) {
    if (!target)
        return;
    int alpha = _alpha * castAlpha / 255;
    if (alpha <= 0)
        return;
    auto scaled = [alpha](Color c) { return Color(c.r, c.g, c.b, c.a * alpha / 255); };
    if (_image) {
        _image->Draw(target, _x, _y, alpha, static_cast<float>(_scale), _smoothing, _transparent);
    } else {
        target->FillRect(Rectangle(_x, _y, _w, _h), scaled(_panelColor));
        Color b = scaled(_borderColor);
        target->FillRect(Rectangle(_x, _y, _w, 2), b);
        target->FillRect(Rectangle(_x, _y + _h - 2, _w, 2), b);
        target->FillRect(Rectangle(_x, _y, 2, _h), b);
        target->FillRect(Rectangle(_x + _w - 2, _y, 2, _h), b);
    }
    if (Canvas* t = _title.GetCanvas())
        target->Blit(t, Rectangle(0, 0, t->GetW(), t->GetH()), _x + 10, _y + 10, alpha);
    for (auto& item : _items) {
        if (!item->IsVisible())
            continue;
        Rectangle r = item->GetRect();
        r.x += _x;
        r.y += _y;
        if (item->GetKind() == DialogItem::BUTTON) {
            target->FillRect(r, scaled(item->GetID() == _overItem ? _hoverColor : _buttonColor));
            target->FillRect(Rectangle(r.x, r.y + r.h - 2, r.w, 2), scaled(_borderColor));
        }
        Canvas* c = item->Renderer().GetCanvas();
        if (!c)
            continue;
        int ty = item->GetKind() == DialogItem::BUTTON ? r.y + (r.h - c->GetH()) / 2 : r.y;
        target->Blit(c, Rectangle(0, 0, std::min(c->GetW(), r.w), std::min(c->GetH(), r.h)), r.x, ty, alpha);
    }
}

void CastMemberDialogImage::Show(int x, int y, int w, int h, bool, unsigned fadeMs) {
    if (x == 0 && y == 0) {
        x = _configPos.x;
        y = _configPos.y;
    }
    if (w > 0)
        _w = w;
    if (h > 0)
        _h = h;
    _x = x;
    _y = y;
    if (!_cast) {
        if (AnimationManager* m = AnimationManager::Instance())
            SetCast(m->GetCast());
    }
    if (fadeMs > 0)
        FadeShow(fadeMs);
    else
        CastMember::Show();
}

CastMemberDialogResizable::CastMemberDialogResizable(ConfigFile* config, Cast* cast, int id, void*,
                                                     DialogListener* listener)
    : CastMemberDialogImage(config, cast, id, listener) {}

MenuDialog::MenuDialog(ConfigFile* config, Cast* cast, int id, DialogListener* listener)
    : CastMemberDialogImage(config, cast, id, listener) {}

ConfigFileMenu::ConfigFileMenu(const std::wstring& path, ConfigFile* parent, bool flag)
    : ConfigFile(path, parent, flag) {}
ConfigFileRulesDialog::ConfigFileRulesDialog(const std::wstring& path, ConfigFile* parent, bool flag)
    : ConfigFile(path, parent, flag) {}
ConfigFilePlayAsDialog::ConfigFilePlayAsDialog(const std::wstring& path, ConfigFile* parent, bool flag)
    : ConfigFile(path, parent, flag) {}
std::wstring ConfigFilePlayAsDialog::GetPlayerNameText() const {
    return Value(L"playas", L"name", L"Playing as").AsString();
}
ConfigFileTellAFriendDialog::ConfigFileTellAFriendDialog(const std::wstring& path, ConfigFile* parent, bool flag)
    : ConfigFile(path, parent, flag) {}
ConfigFileLoginDialog::ConfigFileLoginDialog(const std::wstring& path, ConfigFile* parent, bool flag)
    : ConfigFile(path, parent, flag) {}
