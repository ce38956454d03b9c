/*
 * Builds dialogs from a configuration section, draws them and turns mouse and key input into
 * listener calls. Init makes the items; text fields are separate cast members, and SyncInputs
 * keeps them in step with the dialog. Button clicks and the Enter and Esc keys go through
 * ClickItem to Report, which runs the dialog's own action, tells the listener and then detaches if
 * the item closes. Handlers may delete the dialog, so a life token is checked before it is touched
 * again. The options and login dialogs at the end build on this path with their own items and
 * messages.
 */
#include "framework/cast/CastMemberDialog.h"

#include "framework/cast/AnimationFile.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberTextInput.h"
#include "framework/app/AppScript.h"
#include "framework/app/Framework.h"
#include "framework/core/StringUtils.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/ConfigFileGfx.h"
#include "framework/gfx/Font.h"
#include "framework/gfx/Image.h"

#include <algorithm>

namespace {
// Plain pointers that are not deleted here, so a font has to outlive the dialogs using it. The
// dialog font is the fallback for a section without a usable font key.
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
    // Init can run again on the same dialog. The old items and fields are destroyed here, so
    // pointers taken earlier from GetItemByID or GetInput must not be kept across it.
    _items.clear();
    _inputs.clear();
    SetName(section);
    if (!config) {
        DebugVar(-1, L"Dialog %s: no configuration", section.c_str());
        return false;
    }
    bool found = false;
    // A section found only in a parent configuration counts too. A missing one is logged and makes
    // the answer false, but the dialog is still built from the theme values and the defaults.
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
    // Takes three or four numbers; alpha stays 255 when left out, so "10,20,30" gives (10, 20, 30,
    // 255). With a wrong field count or an unreadable number the color keeps the value it had,
    // never a half-read one.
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
    // Both lookups can come back null, which is why the title height below has a fallback of 16.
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
    // The title is asked of the dialog's own section and not of [dialog], as are the items below.
    if (fw::AnimKey(config, section, L"title", v))
        title = v;
    _title.Set(title, titleStyle);

    int itemHeight = 34;
    if (value(L"itemheight", v) && fw::AnimInt(v, n) && n > 0)
        itemHeight = n;
    // The top of the first stacked entry: 12 without a title, or 34 with a title in a font 18
    // high. At the default height of 34, entries starting at 12 follow at 46 and 80, each 30 high
    // with a gap of 4.
    int stackTop = title.empty() ? 12 : 16 + (_font ? _font->Height() : 16);
    int stacked = 0;
    std::vector<DialogItem*> stackedItems;
    // Ids run from 1 to 199 and may have gaps; an item numbered 200 or above is not read.
    for (int id = 1; id < 200; ++id) {
        if (!fw::AnimKey(config, section, L"item" + std::to_wstring(id), v))
            continue;
        auto f = fw::AnimFields(v);
        if (f.empty())
            continue;
        std::wstring kind = f[0];
        static const std::pair<const wchar_t*, DialogItem::Kind> kinds[] = {
            {L"button", DialogItem::BUTTON}, {L"text", DialogItem::TEXT},   {L"slider", DialogItem::SLIDER},
            {L"checkbox", DialogItem::CHECKBOX}, {L"input", DialogItem::INPUT}};
        bool full = false;
        DialogItem::Kind k = DialogItem::BUTTON;
        for (const auto& kk : kinds)
            if (fw::WcsICmp(kind, kk.first) == 0) {
                full = true;
                k = kk.second;
            }
        std::unique_ptr<DialogItem> item;
        // The fields are kind, x, y, w, h and text, then optionally a value and a closes flag. A
        // line with fewer than six fields or an unreadable rectangle is logged and skipped, and
        // the remaining items still load.
        if (full) {
            Rectangle r;
            if (f.size() < 6 || !fw::AnimInt(f[1], r.x) || !fw::AnimInt(f[2], r.y) || !fw::AnimInt(f[3], r.w) ||
                !fw::AnimInt(f[4], r.h)) {
                DebugVar(-1, L"Dialog [%s] item%d: cannot read \"%s\"", section.c_str(), id, v.c_str());
                continue;
            }
            // The text may itself hold commas: everything after the rectangle up to the options.
            std::wstring text = f[5];
            item = std::make_unique<DialogItem>(id, k, r, text);
            int num = 0;
            if (f.size() > 6 && fw::AnimInt(f[6], num))
                item->SetValue(num);
            if (f.size() > 7 && fw::AnimInt(f[7], num))
                item->SetCloses(num != 0);
            // For an input the text field holds the character limit and a nonzero value masks it.
            // So "input,10,40,200,24,16,1" makes a masked field 192 wide for 16 characters; a
            // limit of zero or less becomes 32. The field starts hidden, and SyncInputs shows it
            // once the dialog is visible on a cast.
            if (k == DialogItem::INPUT) {
                int maxChars = 0;
                fw::AnimInt(text, maxChars);
                auto input = std::make_unique<CastMemberTextInput>();
                input->Init(_font, r.w - 8, maxChars > 0 ? maxChars : 32);
                input->SetColorBoth(_textColor);
                input->SetMasked(f.size() > 6 && item->GetValue() != 0);
                input->SetName(section + L" item" + std::to_wstring(id));
                input->Hide();
                _inputs.emplace_back(id, std::move(input));
                item->SetText(L"");
            }
        } else if (StacksItems()) {
            // In a stacking dialog a line that names no kind is a plain label: the whole value,
            // commas included, becomes the button's text. The y set here follows id order and is
            // replaced after the sort below.
            Rectangle r(10, stackTop + stacked * itemHeight, _w - 20, itemHeight - 4);
            item = std::make_unique<DialogItem>(id, DialogItem::BUTTON, r, v);
            // The plain pointer stays good while _items grows, because the vector moves the owning
            // pointers and not the items.
            stackedItems.push_back(item.get());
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
        // Texts and box labels run over several lines within their item; a button keeps one.
        style.wrap = item->GetKind() == DialogItem::TEXT || item->GetKind() == DialogItem::CHECKBOX;
        // Leaves out the 30 pixels that Draw puts between the item's left edge and the label to
        // make room for the box.
        if (item->GetKind() == DialogItem::CHECKBOX)
            style.width = std::max(1, item->GetRect().w - 30);
        item->Renderer().Set(item->GetText(), style);
        _items.push_back(std::move(item));
    }
    if (StacksItems() && stacked > 0) {
        // A menu stacks its entries in the order its section lists them (the ids are what the
        // entries do, not where they stand).
        std::vector<int> listed;
        // The own file's entries come before the parent's, and the search below takes the first
        // match, so an id listed in both keeps the place its own file gives it.
        for (const ConfigFile* c = config; c; c = c->GetParent())
            for (const auto& entry : c->Entries(section)) {
                int n = 0;
                if (entry.first.size() > 4 && fw::WcsICmp(entry.first.substr(0, 4), L"item") == 0 &&
                    fw::AnimInt(entry.first.substr(4), n))
                    listed.push_back(n);
            }
        auto rank = [&](const DialogItem* item) {
            return std::find(listed.begin(), listed.end(), item->GetID()) - listed.begin();
        };
        // With item5 listed before item2, their ranks are 0 and 1 and item5 goes on top although
        // it was made second. An id that is not found ranks last, and the stable sort keeps such
        // entries in id order.
        std::stable_sort(stackedItems.begin(), stackedItems.end(),
                         [&](const DialogItem* a, const DialogItem* b) { return rank(a) < rank(b); });
        for (size_t i = 0; i < stackedItems.size(); ++i) {
            Rectangle r = stackedItems[i]->GetRect();
            r.y = stackTop + static_cast<int>(i) * itemHeight;
            stackedItems[i]->SetRect(r);
        }
        // Grows the dialog to hold the stack but never shrinks a configured height. Three entries
        // from 12 at height 34 need 12 + 102 + 8 = 122.
        _h = std::max(_h, stackTop + stacked * itemHeight + 8);
    }
    return found;
}

DialogItem* CastMemberDialog::GetItemByID(int id) {
    for (auto& item : _items)
        if (item->GetID() == id)
            return item.get();
    return nullptr;
}

// Takes ownership of the item, which must not be null. An item with the same id is destroyed and
// replaced in its slot, so the drawing and hit order stay as they were but older pointers to it
// dangle. The answer points to the stored item.
DialogItem* CastMemberDialog::AddItem(std::unique_ptr<DialogItem> item) {
    for (auto& i : _items)
        if (i->GetID() == item->GetID()) {
            i = std::move(item);
            return i.get();
        }
    _items.push_back(std::move(item));
    return _items.back().get();
}

CastMemberTextInput* CastMemberDialog::GetInput(int itemId) {
    for (auto& in : _inputs)
        if (in.first == itemId)
            return in.second.get();
    return nullptr;
}

void CastMemberDialog::SetCast(Cast* cast) {
    CastMember::SetCast(cast);
    for (auto& in : _inputs)
        in.second->SetCast(cast);
    SyncInputs();
}

void CastMemberDialog::Show() {
    // The order matters: SyncInputs shows the fields only once the dialog is visible, and
    // FocusFirstInput considers only fields already shown.
    CastMember::Show();
    SyncInputs();
    FocusFirstInput();
}

void CastMemberDialog::Hide() {
    CastMember::Hide();
    SyncInputs();
}

// Running each frame carries moves, fades and changes of item visibility over to the fields, with
// no need for the code making the change to know about them.
void CastMemberDialog::OnFrame(unsigned) { SyncInputs(); }

// Brings each field's cast, position, priority, alpha and visibility in line with its item. With
// the dialog at (100, 50) and the item at (10, 40), the field goes to (114, 92). Position,
// priority and visibility are compared first, so a field already in place is not moved again; Move
// would cancel a glide and call OnMove each time.
void CastMemberDialog::SyncInputs() {
    for (auto& in : _inputs) {
        DialogItem* item = GetItemByID(in.first);
        if (!item)
            continue;
        CastMemberTextInput* field = in.second.get();
        if (field->GetCast() != _cast)
            field->SetCast(_cast);
        const Rectangle& r = item->GetRect();
        if (field->GetX() != _x + r.x + 4 || field->GetY() != _y + r.y + 2)
            field->Move(_x + r.x + 4, _y + r.y + 2, false);
        if (field->GetPriority() != _priority - 1)
            field->SetPriority(_priority - 1);
        field->SetAlpha(_alpha);
        bool show = _visible && item->IsVisible() && _cast;
        if (show != field->IsVisible())
            show ? field->Show() : field->Hide();
    }
}

void CastMemberDialog::SetSliderFrom(DialogItem* item, int x) {
    const Rectangle& r = item->GetRect();
    // The pointer's place along the track as a whole percentage. With the dialog at x 100, the
    // slider at 20 and a width of 200, a pointer at 170 gives 50 * 100 / 200 = 25. Positions past
    // either end clamp to 0 or 100, and a slider without width gives 0.
    int value = r.w > 0 ? (x - (_x + r.x)) * 100 / r.w : 0;
    value = std::clamp(value, 0, 100);
    // A drag within the same percent reports nothing, so the listener hears only real changes.
    if (value == item->GetValue())
        return;
    item->SetValue(value);
    ReportItemSet(item);
}

void CastMemberDialog::ReportItemSet(DialogItem* item) {
    // A local copy, since the handler may delete the dialog and _listener with it. Callers must
    // not touch the dialog or the item after this returns without checking a life token.
    fw::ListenerPtr<DialogListener> listener = _listener;
    if (DialogListener* l = listener)
        l->DialogItemSet(_id, item->GetID(), item->GetValue(), item->IsTicked());
}

void CastMemberDialog::MouseDrag(int x, int, bool) {
    if (DialogItem* item = GetItemByID(_dragItem))
        SetSliderFrom(item, x);
}

void CastMemberDialog::DetachDialog(bool) {
    if (!_cast)
        return;
    // The catcher is part of this dialog, so the cast has to let go of it before the dialog
    // leaves; otherwise input would still be sent to it. The fields leave before the dialog for a
    // similar reason: they are members of the cast in their own right.
    if (_cast->GetInputCatcher() == &_catcher)
        _cast->SetInputCatcher(nullptr);
    for (auto& in : _inputs)
        in.second->SetCast(nullptr);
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

// The fields come in the order Init made them, which is ascending item id, so the ids decide the
// Tab order. Hidden fields and those that refuse input are left out.
std::vector<CastMemberTextInput*> CastMemberDialog::ShownInputs() {
    std::vector<CastMemberTextInput*> shown;
    for (auto& in : _inputs)
        if (in.second->IsVisible() && in.second->GetCast() && in.second->AllowInput())
            shown.push_back(in.second.get());
    return shown;
}

void CastMemberDialog::FocusFirstInput() {
    const std::vector<CastMemberTextInput*> shown = ShownInputs();
    if (!shown.empty())
        shown.front()->SetFocus();
}

void CastMemberDialog::FocusInput(int itemId) {
    if (CastMemberTextInput* field = GetInput(itemId))
        field->SetFocus();
}

bool CastMemberDialog::HandleKey(SDLKey key, SDLMod mod) {
    if (key == SDLK_TAB) {
        const std::vector<CastMemberTextInput*> shown = ShownInputs();
        if (shown.empty())
            return false;
        const int n = static_cast<int>(shown.size());
        int at = -1;
        for (int i = 0; i < n; ++i)
            if (shown[static_cast<size_t>(i)]->HasFocus())
                at = i;
        const bool back = (mod & KMOD_SHIFT) != 0;
        // Stepping back is adding n - 1 modulo n, which avoids a negative index: of three fields,
        // Shift+Tab on the first gives (0 + 2) % 3 = 2, the last. When none has the focus, Tab
        // starts at the first and Shift+Tab at the last.
        const int next = at < 0 ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n;
        shown[static_cast<size_t>(next)]->SetFocus();
        return true;
    }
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
    // The dialog may be gone by the time a posted click runs, so the call carries a token and
    // tests it before using self. Without a manager the report runs right here and may delete the
    // dialog, so callers do nothing with it after ClickItem.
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
    // Both are read before any handler runs, as a handler may remove the item. An id without an
    // item reports value 0 and closes the dialog, so an esc key naming an unused number still
    // works as a plain cancel.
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
    // The listener may have deleted the dialog or may have detached it already. In the first case
    // nothing may be touched; in the second, DetachDialog returns early once the dialog has no
    // cast.
    if (token.expired())
        return;
    if (closes)
        DetachDialog();
}

bool CastMemberDialog::Contains(int x, int y) const { return CastMember::Contains(x, y); }

// Finds the visible button, slider or checkbox under a screen point; item rectangles are relative
// to the dialog, hence the offset. Where items overlap, the first in the list wins. Texts do not
// react, and inputs are handled by their own fields.
DialogItem* CastMemberDialog::ItemAt(int x, int y) {
    for (auto& item : _items) {
        DialogItem::Kind k = item->GetKind();
        if (!item->IsVisible() || k == DialogItem::TEXT || k == DialogItem::INPUT)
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
    // An id is kept rather than a pointer, so an item replaced between press and release cannot
    // leave a dangling one; -1 means the press hit no item.
    _pressedItem = item ? item->GetID() : -1;
    if (item && item->GetKind() == DialogItem::SLIDER && _cast) {
        // The drag and the release come to the dialog wherever the pointer goes.
        _dragItem = item->GetID();
        _cast->SetInputCatcher(&_catcher);
        std::weak_ptr<int> token = LifeToken();
        SliderStart();
        if (token.expired())
            return true;
        // The slider jumps to the pointer on the press itself, without waiting for a drag.
        SetSliderFrom(item, x);
    }
    return true; // a dialog takes every press on it
}

void CastMemberDialog::MouseUp(int x, int y, int) {
    // The end of a drag is settled first, wherever the pointer is, so releasing a slider over a
    // button does not click that button.
    if (_dragItem >= 0) {
        _dragItem = -1;
        _pressedItem = -1;
        SliderStop();
        return;
    }
    DialogItem* item = ItemAt(x, y);
    int pressed = _pressedItem;
    _pressedItem = -1;
    // Pressing one item and releasing on another, or on bare panel, is no click.
    if (!item || item->GetID() != pressed)
        return;
    if (item->GetKind() == DialogItem::CHECKBOX) {
        // Ticked before the action and the report, so both see the new state. A checkbox goes out
        // through DialogItemSet and skips ClickItem, so its closes flag is not looked at.
        item->SetTicked(!item->IsTicked());
        std::weak_ptr<int> token = LifeToken();
        ImmediateAction(item);
        if (!token.expired())
            ReportItemSet(item);
        return;
    }
    ClickItem(pressed);
}

void CastMemberDialog::OnMouseOver(int x, int y, bool over) {
    DialogItem* item = over ? ItemAt(x, y) : nullptr;
    _overItem = item ? item->GetID() : -1;
}

void CastMemberDialog::Draw(Canvas* target, int castAlpha) {
    if (!target)
        return;
    // Both alphas run from 0 to 255, so two halves of 128 multiply to 128 * 128 / 255 = 64. The
    // scaled helper then applies the result on top of each color's own alpha.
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
        int tx = r.x;
        switch (item->GetKind()) {
        case DialogItem::BUTTON:
            target->FillRect(r, scaled(item->GetID() == _overItem ? _hoverColor : _buttonColor));
            target->FillRect(Rectangle(r.x, r.y + r.h - 2, r.w, 2), scaled(_borderColor));
            break;
        case DialogItem::SLIDER: {
            target->FillRect(Rectangle(r.x, r.y + r.h / 2 - 2, r.w, 4), scaled(_buttonColor));
            // Centers a knob 10 wide on the value: at 25 on a track of 200 it starts 45 from the
            // left edge. At 0 and 100 half of the knob stands outside the track.
            int kx = r.x + r.w * item->GetValue() / 100 - 5;
            target->FillRect(Rectangle(kx, r.y, 10, r.h), scaled(_borderColor));
            // The label stands above the track, never over it.
            if (Canvas* c = item->Renderer().GetCanvas())
                target->Blit(c, Rectangle(0, 0, std::min(c->GetW(), r.w), c->GetH()), r.x, r.y - c->GetH() - 4,
                             alpha);
            continue;
        }
        case DialogItem::CHECKBOX: {
            int side = std::min(r.h, 20);
            target->FillRect(Rectangle(r.x, r.y, side, side), scaled(_borderColor));
            target->FillRect(Rectangle(r.x + 2, r.y + 2, side - 4, side - 4), scaled(_buttonColor));
            if (item->IsTicked())
                target->FillRect(Rectangle(r.x + 5, r.y + 5, side - 10, side - 10), scaled(_textColor));
            tx = r.x + 30;
            break;
        }
        case DialogItem::INPUT:
            target->FillRect(r, scaled(Color(0, 0, 0, 160)));
            // Only the backing is drawn here; the text comes from the field, which the cast holds
            // as a separate member.
            continue;
        case DialogItem::TEXT:
            break;
        }
        Canvas* c = item->Renderer().GetCanvas();
        if (!c)
            continue;
        // Texts start at the top of their rectangle, while button and checkbox labels are
        // centered: a label 16 high in an item of 30 sits 7 down.
        int ty = item->GetKind() == DialogItem::TEXT ? r.y : r.y + (r.h - c->GetH()) / 2;
        target->Blit(c, Rectangle(0, 0, std::min(c->GetW(), r.w), std::min(c->GetH(), r.h)), tx, ty, alpha);
    }
}

void CastMemberDialogImage::Show(int x, int y, int w, int h, bool, unsigned fadeMs) {
    // (0, 0) stands for "use the configured position", and a width or height of zero or less keeps
    // the current size.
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
    // Follows both branches, because the plain one calls the base Show directly and so skips the
    // syncing and focusing done by the dialog's own Show.
    SyncInputs();
    FocusFirstInput();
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

void ControlCheckBox::Load(ConfigFile* config, const std::wstring& section) {
    if (!config)
        return;
    // Without a pos or size key the current rectangle is kept, but a missing text key clears the
    // label.
    Point pos = config->ValueAsPoint(section, L"pos", Point(_rect.x, _rect.y));
    Point size = config->ValueAsPoint(section, L"size", Point(_rect.w, _rect.h));
    _rect = Rectangle(pos.x, pos.y, size.x, size.y);
    _text = config->Value(section, L"text", L"").AsString();
}

void ControlCheckBox::AddTo(CastMemberDialog* dialog, int id, bool ticked, bool) {
    if (!dialog)
        return;
    auto item = std::make_unique<DialogItem>(id, DialogItem::CHECKBOX, _rect, _text);
    item->SetTicked(ticked);
    fw::TextStyle style;
    style.font = fw::GetDialogFont();
    style.width = std::max(1, _rect.w - 30);
    style.wrap = true;
    item->Renderer().Set(_text, style);
    dialog->AddItem(std::move(item));
    _dialog = dialog;
    _id = id;
}

bool ControlCheckBox::IsTicked() const {
    // Looked up by id on each call, since AddItem may have replaced the item. Before AddTo, or
    // once the item is gone, the answer is false.
    DialogItem* item = _dialog ? _dialog->GetItemByID(_id) : nullptr;
    return item && item->IsTicked();
}

OptionsDialog::OptionsDialog(Framework* framework, AppScript* script, ConfigFileGame* gameConfig,
                             ConfigFile* dialogConfig, ConfigFile*, ConfigFile*, Cast* cast, int id, void*,
                             DialogListener* listener)
    : CastMemberDialogImage(dialogConfig, cast, id, nullptr), _framework(framework), _script(script),
      _gameConfig(gameConfig), _outer(listener) {
    // The dialog listens to itself and keeps the caller's listener in _outer, so it can act on a
    // change first and then pass the call on.
    _listener = static_cast<DialogListener*>(this);
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::ImmediateAction(DialogItem* item) { CastMemberDialog::ImmediateAction(item); }

bool OptionsDialog::Init(ConfigFile* config, const std::wstring& section) {
    bool ok = CastMemberDialog::Init(config, section);
    // Item 51 is the full-screen checkbox. Its tick is taken from the manager's current mode and
    // not from the configuration; without a manager it starts unticked.
    if (DialogItem* full = GetItemByID(51)) {
        AnimationManager* m = AnimationManager::Instance();
        full->SetTicked(m && m->IsFullScreen());
    }
    return ok;
}

void OptionsDialog::DialogButtonClicked(int dialogId, int button, int value) {
    if (DialogListener* l = _outer)
        l->DialogButtonClicked(dialogId, button, value);
}

void OptionsDialog::DialogDetached(int dialogId) {
    if (DialogListener* l = _outer)
        l->DialogDetached(dialogId);
}

void OptionsDialog::DialogItemSet(int dialogId, int itemId, int value, bool ticked) {
    // The mode is switched before the outer listener is told; that call comes last because its
    // handler may delete the dialog.
    if (itemId == 51 && _script)
        _script->SetFullScreen(ticked);
    if (DialogListener* l = _outer)
        l->DialogItemSet(dialogId, itemId, value, ticked);
}

LoginDialog::LoginDialog(ConfigFile* config, Cast* cast, int id, DialogListener* listener)
    : CastMemberDialogImage(config, cast, id, listener) {}

bool LoginDialog::Init(ConfigFile* config, const std::wstring& section) {
    // The base has to build the items first, as the steps below look them up. The keys name which
    // item ids play each part, with 20, 21 and 30 as defaults, and a message key left out keeps
    // the text already set.
    bool ok = CastMemberDialog::Init(config, section);
    if (config) {
        _userItem = config->Value(section, L"username", 20).AsInt();
        _passItem = config->Value(section, L"password", 21).AsInt();
        _errorItem = config->Value(section, L"error", 30).AsInt();
        _noName = config->Value(section, L"noname", _noName).AsString();
        _noPass = config->Value(section, L"nopass", _noPass).AsString();
        _unreachable = config->Value(section, L"unreachable", _unreachable).AsString();
    }
    if (CastMemberTextInput* pass = GetInput(_passItem))
        pass->SetMasked(true);
    if (DialogItem* error = GetItemByID(_errorItem))
        error->SetVisible(false);
    return ok;
}

void LoginDialog::ShowLoginError(const std::wstring& text) {
    // With no error item in the section the message is dropped silently.
    if (DialogItem* error = GetItemByID(_errorItem)) {
        error->SetText(text);
        error->SetVisible(true);
    }
}

void LoginDialog::ShowSiteUnreachable() { ShowLoginError(_unreachable); }

std::wstring LoginDialog::GetUsername() {
    CastMemberTextInput* in = GetInput(_userItem);
    // A missing field reads as empty, so CheckFilled treats it like one left blank.
    return in ? in->GetText() : L"";
}

std::wstring LoginDialog::GetPassword() {
    CastMemberTextInput* in = GetInput(_passItem);
    return in ? in->GetText() : L"";
}

void LoginDialog::SetUsername(const std::wstring& name) {
    if (CastMemberTextInput* in = GetInput(_userItem))
        in->SetText(name);
    // The name is filled in now, so typing continues in the password field.
    FocusInput(_passItem);
}

bool LoginDialog::CheckFilled() {
    const bool noName = GetUsername().empty();
    if (!noName && !GetPassword().empty())
        return true;
    // The name is checked first: with both fields empty only its message shows and it gets the
    // focus, and the password's turn comes at the next attempt.
    ShowLoginError(noName ? _noName : _noPass);
    FocusInput(noName ? _userItem : _passItem);
    return false;
}
