// The boot and lock window.
#include "shell/BootWindow.h"

#include "framework/audio/Sound.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/config/ConfigFile.h"
#include "screens/PlayerRecord.h"
#include "screens/ZVScreen.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

namespace {

const Color BLACK(0, 0, 0, 255);

// Null when there is no application or no script: Hide then closes the window itself, and Show
// gives its buttons no listener.
ZarnMPScript* MainScript() {
    ZarnMP* app = TheApp();
    return app ? app->GetScript() : nullptr;
}

// The do-it and don't images of a two-button section; false for an id without a pair.
bool ButtonImages(int dialogId, std::wstring& yes, std::wstring& no) {
    switch (dialogId) {
    case 113:
    case 114:
        yes = L"img_dlock";
        no = L"img_ddont_lock";
        return true;
    case 115:
        yes = L"img_dboot";
        no = L"img_ddont_boot";
        return true;
    case 127:
    case 128:
        yes = L"img_dunlock";
        no = L"img_ddont_unlock";
        return true;
    default:
        // Both strings are left as the caller passed them.
        return false;
    }
}

} // namespace

BootWindow::BootWindow(ConfigFile* config) : _config(config) {}

BootWindow::~BootWindow() {
    Hide();
}

void BootWindow::Hide() {
    AnimationManager* manager = AnimationManager::Instance();
    Cast* cast = manager ? manager->GetCast() : nullptr;
    // A window that was never shown, or is closed already, stops here, so Hide can be called at
    // any time, as Show and the destructor do.
    if (!_background.IsVisible() || !cast || !cast->Contains(&_background))
        return;
    // The script does the closing when there is one; Close is the direct way when it is absent.
    if (ZarnMPScript* script = MainScript())
        script->CloseBootWindow();
    else
        Close();
}

void BootWindow::Close() {
    _background.Hide();
    // The base class is named because this class's own Show, which takes a section, hides the
    // inherited one.
    LayoutGroup::Show(false);
}

void BootWindow::SetPriority(int priority) {
    for (Label& label : _labels)
        label.SetPriority(priority);
    _noButton.SetPriority(priority);
    _okButton.SetPriority(priority);
    _yesButton.SetPriority(priority);
    // The background stays one number above its contents: 80 puts labels and buttons at 80 and the
    // background at 81.
    _background.SetPriority(priority + 1);
}

void BootWindow::Show(const std::wstring& section, const std::wstring& second, const std::wstring& third) {
    // The previous window closes first, even if the new section is then turned down.
    Hide();
    if (!_config) {
        Debug::DebugVar(-1, L"BootWindow: no configuration for section \"%s\"", section.c_str());
        return;
    }
    // An id outside the window's range would give its buttons ids of other dialogs.
    const int dialogId = _config->Value(section, L"dialogid", L"NoDefault").AsInt();
    if (dialogId < FIRST_DIALOG_ID || dialogId > LAST_DIALOG_ID) {
        Debug::DebugVar(-1, L"BootWindow: section \"%s\" has no dialog id from 113 to 128 (%d), not shown",
                        section.c_str(), dialogId);
        return;
    }
    Sound::Play(L"AU_RUSH_POT_SCORE_BOX", nullptr, -1, 1);
    // The background, labels and buttons are members used again by each Show, so they are taken
    // out before being added anew.
    RemoveAll(GetCast());
    _dialogId = dialogId;

    // A window shown again must not hang in its old screen twice.
    if (_parent)
        _parent->RemoveChild(this);
    if (ZVScreen* screen = CurrentScreen)
        screen->AddChild(this);
    else
        Debug::DebugVar(-1, L"BootWindow: no screen on display for section \"%s\"", section.c_str());

    AddSprite(&_background, L"img_bootwindow", Point(7, 0), 81);
    _background.ChangeState(_dialogId, AUTO_CLOSE_MS);
    _background.UseTransparency(false);
    _background.AllowClicks(true);
    _background.AllowInput(true);
    _background.SetName(L"BootWindow background");

    ZarnMP* app = TheApp();
    Font* font = app ? app->GetFont(5) : nullptr;
    // The keys count from 1 and the labels from 0: lbl1 to lbl4 go to _labels[0] to [3], at
    // heights 15, 36, 57 and 78.
    for (int n = 0; n < 4; ++n) {
        Label& label = _labels[n];
        const std::wstring text = _config->Value(section, L"lbl" + std::to_wstring(n + 1), L"NoDefault");
        AddLabel(&label, text, font, Point(9, 15 + 21 * n), 190, 80);
        label.Justify(2, false);
        label.SetColor(BLACK);
        label.SetDropShadow(1, 1, BLACK, 128);
        label.SetName(L"BootWindow line " + std::to_wstring(n + 1));
    }

    // These cases replace configured lines with the names or the word that depend on the call.
    // They have to follow the loop, which would otherwise overwrite their text and set their
    // colour back to black.
    switch (_dialogId) {
    case 113: {
        ZarnMatcher* matcher = app ? app->GetMatcher() : nullptr;
        // The word names the action on offer, not the present state: a locked room shows "unlock".
        // Without a matcher it is "lock".
        _labels[1].SetText(matcher && matcher->IsRoomLocked() ? L"unlock" : L"lock");
        break;
    }
    case 114:
    case 128:
        _labels[0].SetText(NameBeforeAt(second));
        _labels[0].SetColor(ZarnMP::GetPaletteColor(6));
        break;
    case 115:
        _labels[3].SetText(NameBeforeAt(third) + L" ?");
        _labels[3].SetColor(ZarnMP::GetPaletteColor(6));
        break;
    case 117:
        _labels[1].SetText(NameBeforeAt(third));
        _labels[1].SetColor(ZarnMP::GetPaletteColor(0));
        break;
    case 126:
        // This section names two people, so both arguments are used; the other cases with a name
        // use just one.
        _labels[1].SetText(NameBeforeAt(second));
        _labels[2].SetText(NameBeforeAt(third));
        break;
    default:
        break;
    }

    // Clicks go to the main script, not to this window, so the button ids below must be ones the
    // script can tell apart.
    ButtonListener* listener = MainScript();
    // A section without an okonly entry falls back to "0" and gets two buttons.
    if (_config->Value(section, L"okonly", L"0").AsBool()) {
        AddButton(&_okButton, _dialogId, L"img_dok", listener, Point(74, 153), 100);
        _okButton.SetPriority(79);
        _okButton.SetName(L"BootWindow ok");
    } else {
        std::wstring yesImage, noImage;
        // An id without a pair, such as 126, is logged and the buttons are still added, with empty
        // image names.
        if (!ButtonImages(_dialogId, yesImage, noImage))
            Debug::DebugVar(-1, L"Unexpected dialog id = %d", _dialogId);
        // The refusing button reports the dialog id plus 100, so one listener can tell the answers
        // apart: dialog 115 sends 115 for yes and 215 for no.
        AddButton(&_noButton, _dialogId + 100, noImage, listener, Point(95, 108), 100);
        // The width is asked for after AddButton has received the image, and half of it is taken
        // off to centre the button on x 95: a width of 60 gives x 65.
        _noButton.SetPosition(Point(95 - _noButton.GetW() / 2, 108));
        _noButton.UsePerPixelAccuracy(true);
        _noButton.SetPriority(79);
        _noButton.SetName(L"BootWindow dont");
        AddButton(&_yesButton, _dialogId, yesImage, listener, Point(95, 153), 100);
        _yesButton.SetPosition(Point(95 - _yesButton.GetW() / 2, 153));
        _yesButton.UsePerPixelAccuracy(true);
        _yesButton.SetPriority(79);
        _yesButton.SetName(L"BootWindow doit");
    }

    // Runs after all parts are set up and has the last word on their priorities, replacing the
    // values given one by one above.
    SetPriority(80);
    SetPosition(Point(604, 40));
}
