#pragma once
// Dialogs and menus built from a section of a dialog file (with the theme file as parent
// for the keys a section leaves out):
//
//   [quitconfirm]
//   pos = 250, 200            ; where Show (0, 0, ...) puts it
//   size = 300, 160           ; natural size
//   image = img_dialog        ; optional panel image, else color and border
//   color = 20, 24, 60, 235
//   border = 255, 200, 40
//   font = DIALOG             ; a registered font, else the framework's dialog font
//   textcolor = 255, 255, 255
//   title = Quit?
//   fadetime = 400            ; the background control: fade time and dim level
//   fadelevel = 128
//   item1 = button, 20, 110, 120, 32, Yes [, value [, close]]
//   item10 = text, 20, 50, 260, 40, Some words
//   enter = 1
//   esc = 2
//
// A menu lists its entries as "itemN = text" and stacks them (itemheight, default 34).
// A button reports DialogButtonClicked (dialog id, item id, value) to the listener; a
// closing item (the default) then detaches the dialog, which reports DialogDetached (id)
// as its last act: the listener may delete the dialog there.

#include "framework/cast/CastMemberImage.h"
#include "framework/config/ConfigFile.h"
#include "framework/gfx/TextLayout.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

class ConfigFile;
class Font;

namespace fw {
// The framework's standard fonts (handed over by the application).
void SetDialogFont(Font* font);
Font* GetDialogFont();
void SetSmallFont(Font* font);
Font* GetSmallFont();
} // namespace fw

class DialogItem : public Debug {
public:
    enum Kind { BUTTON, TEXT };
    DialogItem(int id, Kind kind, const Rectangle& rect, const std::wstring& text);
    int GetID() const { return _id; }
    Kind GetKind() const { return _kind; }
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return _text; }
    void SetVisible(bool visible) { _visible = visible; }
    bool IsVisible() const { return _visible; }
    void SetValue(int value) { _value = value; }
    int GetValue() const { return _value; }
    void SetCloses(bool closes) { _closes = closes; }
    bool Closes() const { return _closes; }
    const Rectangle& GetRect() const { return _rect; }
    void SetRect(const Rectangle& rect) { _rect = rect; }

    fw::TextRenderer& Renderer() { return _renderer; }

private:
    int _id;
    Kind _kind;
    Rectangle _rect;
    std::wstring _text;
    bool _visible = true;
    int _value = 0;
    bool _closes = true;
    fw::TextRenderer _renderer;
};

// The dimming behind a dialog.
class DialogBackgroundControl {
public:
    int GetFadeTime() const { return _fadeTime; }
    int GetFadeLevel() const { return _fadeLevel; }
    int _fadeTime = 400;
    int _fadeLevel = 128;
};

class CastMemberDialog : public CastMemberImage {
public:
    CastMemberDialog();
    CastMemberDialog(ConfigFile* config, Cast* cast, int id, DialogListener* listener);
    ~CastMemberDialog() override;

    // Reads the section; false (logged) when the file has no such section.
    virtual bool Init(ConfigFile* config, const std::wstring& section);
    bool Init(const std::wstring& section) { return Init(_dialogConfig, section); }
    void SetListener(DialogListener* listener) { _listener = listener; }
    DialogListener* GetListener() const { return _listener; }
    DialogItem* GetItemByID(int id);
    const std::vector<std::unique_ptr<DialogItem>>& Items() const { return _items; }
    // Leaves the cast and reports DialogDetached (id); the listener may delete the dialog.
    void DetachDialog(bool immediate = false);
    bool IsAttached() const { return _cast != nullptr; }
    void DisposeOnMouseDownOutside(bool on = true) { _disposeOutside = on; }
    bool DisposesOnMouseDownOutside() const { return _disposeOutside; }
    // The default detaches the dialog.
    virtual void MouseDownOutsideOfDialog();
    // As if the player pressed Enter: the Enter item is clicked.
    void EnterKeyPressed();
    void SetEscItem(int id) { _escItem = id; }
    void SetEnterItem(int id) { _enterItem = id; }
    int GetEscItem() const { return _escItem; }
    int GetEnterItem() const { return _enterItem; }
    const DialogBackgroundControl* GetBackgroundControl() const { return &_background; }
    // Called for an item before its click is reported.
    virtual void ImmediateAction(DialogItem* /*item*/) {}
    // Enter and Esc items; true when the key was used.
    bool HandleKey(SDLKey key);
    // Reports the item as clicked (queued like every input-caused call).
    void ClickItem(int itemId);

    const std::wstring& GetSection() const { return _section; }
    Point GetConfiguredPos() const { return _configPos; }

    CastMemberDialog* AsDialog() override { return this; }
    int GetNaturalW() const override { return _w; }
    int GetNaturalH() const override { return _h; }
    bool Contains(int x, int y) const override;
    bool MouseDown(int x, int y, int button) override;
    void MouseUp(int x, int y, int button) override;
    void OnMouseOver(int x, int y, bool over) override;
    void Draw(Canvas* target, int castAlpha) override;

protected:
    // Menus stack entries given as plain texts.
    virtual bool StacksItems() const { return false; }
    DialogItem* ItemAt(int x, int y);
    void Report(int itemId);

    ConfigFile* _dialogConfig = nullptr;
    std::wstring _section;
    fw::ListenerPtr<DialogListener> _listener;
    std::vector<std::unique_ptr<DialogItem>> _items;
    Point _configPos;
    int _w = 300, _h = 160;
    Color _panelColor{20, 24, 60, 235};
    Color _borderColor{255, 200, 40, 255};
    Color _textColor{255, 255, 255, 255};
    Color _hoverColor{70, 80, 150, 255};
    Color _buttonColor{45, 52, 110, 255};
    Font* _font = nullptr;
    fw::TextRenderer _title;
    DialogBackgroundControl _background;
    int _escItem = -1, _enterItem = -1;
    bool _disposeOutside = false;
    int _pressedItem = -1;
    int _overItem = -1;
};

class CastMemberDialogImage : public CastMemberDialog {
public:
    using CastMemberDialog::CastMemberDialog;
    // x, y 0: the configured position; w, h -1: the natural size; modal is unused.
    void Show(int x, int y, int w, int h, bool modal, unsigned fadeMs);
    using CastMemberDialog::Show;
};

class CastMemberDialogResizable : public CastMemberDialogImage {
public:
    CastMemberDialogResizable(ConfigFile* config, Cast* cast, int id, void* attributes, DialogListener* listener);
};

class MenuDialog : public CastMemberDialogImage {
public:
    MenuDialog(ConfigFile* config, Cast* cast, int id, DialogListener* listener);

protected:
    bool StacksItems() const override { return true; }
};

// The menu and dialog configurations of the framework script (path, parent, flag).
class ConfigFileMenu : public ConfigFile {
public:
    ConfigFileMenu(const std::wstring& path, ConfigFile* parent, bool flag = false);
};
class ConfigFileRulesDialog : public ConfigFile {
public:
    ConfigFileRulesDialog(const std::wstring& path, ConfigFile* parent, bool flag = false);
};
class ConfigFilePlayAsDialog : public ConfigFile {
public:
    ConfigFilePlayAsDialog(const std::wstring& path, ConfigFile* parent, bool flag = false);
    // [playas] name: the text shown before the player's name.
    std::wstring GetPlayerNameText() const;
};
class ConfigFileTellAFriendDialog : public ConfigFile {
public:
    ConfigFileTellAFriendDialog(const std::wstring& path, ConfigFile* parent, bool flag = false);
};
class ConfigFileLoginDialog : public ConfigFile {
public:
    ConfigFileLoginDialog(const std::wstring& path, ConfigFile* parent, bool flag = false);
};
