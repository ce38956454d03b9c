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
//   item50 = slider, 20, 80, 200, 20, Music [, value 0..100]
//   item32 = checkbox, 20, 110, 200, 24, Filter chat [, ticked 0/1]
//   item20 = input, 20, 60, 200, 26, 24 [, masked 0/1]   ; max characters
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
    enum Kind { BUTTON, TEXT, SLIDER, CHECKBOX, INPUT };
    DialogItem(int id, Kind kind, const Rectangle& rect, const std::wstring& text);
    int GetID() const { return _id; }
    Kind GetKind() const { return _kind; }
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return _text; }
    void SetVisible(bool visible) { _visible = visible; }
    bool IsVisible() const { return _visible; }
    void SetValue(int value) { _value = value; }
    int GetValue() const { return _value; }
    void SetTicked(bool ticked) { _value = ticked ? 1 : 0; }
    bool IsTicked() const { return _value != 0; }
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

class CastMemberTextInput;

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
    // Adds an item (the dialog owns it); an item with the id already there is replaced.
    DialogItem* AddItem(std::unique_ptr<DialogItem> item);
    // The text field of an input item, or null.
    CastMemberTextInput* GetInput(int itemId);
    // A slider drag begins and ends (the options dialog plays music meanwhile).
    virtual void SliderStart() {}
    virtual void SliderStop() {}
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
    // Enter and Esc items, and Tab (Shift+Tab back) between the text fields; true when the
    // key was used.
    bool HandleKey(SDLKey key, SDLMod mod = KMOD_NONE);
    // The keyboard focus to the first shown text field (a dialog opens with it there).
    void FocusFirstInput();
    // The keyboard focus to the field of that input item.
    void FocusInput(int itemId);
    // Reports the item as clicked (queued like every input-caused call).
    void ClickItem(int itemId);

    const std::wstring& GetSection() const { return _section; }
    Point GetConfiguredPos() const { return _configPos; }

    CastMemberDialog* AsDialog() override { return this; }
    void SetCast(Cast* cast) override;
    void Show() override;
    void Hide() override;
    void OnFrame(unsigned now) override;
    // Slider drags (through the cast's input catcher).
    void MouseDrag(int x, int y, bool down);
    void MouseUp(int x, int y, int button) override;
    int GetNaturalW() const override { return _w; }
    int GetNaturalH() const override { return _h; }
    bool Contains(int x, int y) const override;
    bool MouseDown(int x, int y, int button) override;
    void OnMouseOver(int x, int y, bool over) override;
    void Draw(Canvas* target, int castAlpha) override;

protected:
    void SyncInputs();
    // The shown text fields in item order.
    std::vector<CastMemberTextInput*> ShownInputs();
    void SetSliderFrom(DialogItem* item, int x);
    // Where item changes are reported: the listener.
    void ReportItemSet(DialogItem* item);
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
    int _dragItem = -1;
    std::vector<std::pair<int, std::unique_ptr<CastMemberTextInput>>> _inputs;
    class SliderCatcher : public InputCatcher {
    public:
        explicit SliderCatcher(CastMemberDialog* d) : _d(d) {}
        void MouseDrag(int x, int y, bool down) override { _d->MouseDrag(x, y, down); }
        void MouseUp(int x, int y, int button) override { _d->MouseUp(x, y, button); }

    private:
        CastMemberDialog* _d;
    };
    SliderCatcher _catcher{this};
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

// A check box whose layout comes from a section ("pos", "size", "text") and that joins a
// dialog as one of its items.
class ControlCheckBox {
public:
    void Load(ConfigFile* config, const std::wstring& section);
    // unused: kept for callers.
    void AddTo(CastMemberDialog* dialog, int id, bool ticked, bool unused = false);
    bool IsTicked() const;

private:
    Rectangle _rect{20, 20, 240, 24};
    std::wstring _text;
    CastMemberDialog* _dialog = nullptr;
    int _id = -1;
};

// The framework's options dialog (a cue listener as every image member): a music volume slider (item 50, 0..100) and a
// full-screen box (item 51); its items report to its own listener part first.
class AppScript;
class ConfigFileGame;
class Framework;
class OptionsDialog : public CastMemberDialogImage, public DialogListener {
public:
    OptionsDialog(Framework* framework, AppScript* script, ConfigFileGame* gameConfig, ConfigFile* dialogConfig,
                  ConfigFile* highDetailConfig, ConfigFile* tellAFriendConfig, Cast* cast, int id, void* attributes,
                  DialogListener* listener);
    ~OptionsDialog() override;
    void ImmediateAction(DialogItem* item) override;
    void SliderStart() override {}
    void SliderStop() override {}
    bool Init(ConfigFile* config, const std::wstring& section) override;
    void DialogButtonClicked(int dialogId, int button, int value) override;
    void DialogDetached(int dialogId) override;
    void DialogItemSet(int dialogId, int itemId, int value, bool ticked) override;

    bool _musicStarted = false;
    bool _musicVolumeChanged = false;

protected:
    Framework* _framework;
    AppScript* _script;
    ConfigFileGame* _gameConfig;
    fw::ListenerPtr<DialogListener> _outer;
};

// Sign-in: a user name field and a masked password field (items "username" and
// "password" of the section, default 20 and 21) and an error line (item 30).
class LoginDialog : public CastMemberDialogImage {
public:
    LoginDialog(ConfigFile* config, Cast* cast, int id, DialogListener* listener);
    bool Init(ConfigFile* config, const std::wstring& section) override;
    void ShowLoginError(const std::wstring& text);
    std::wstring GetUsername();
    std::wstring GetPassword();
    // False when the user name or the password is empty: the error line says which (the
    // section's "noname" and "nopass" texts) and the focus goes to that field.
    bool CheckFilled();
    // The error line says the sign-in site could not be reached (the section's "unreachable").
    void ShowSiteUnreachable();
    // A name known already: in its field, and the focus on the password.
    void SetUsername(const std::wstring& name);

private:
    int _userItem = 20, _passItem = 21, _errorItem = 30;
    std::wstring _noName = L"Please type your user name.";
    std::wstring _noPass = L"Please type your password.";
    std::wstring _unreachable = L"The sign-in site could not be reached. Please try again.";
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
