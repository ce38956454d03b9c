// The options dialog with the chat filter box.
#include "shell/ChatFilterOptionsDialog.h"

#include "framework/app/Framework.h"
#include "framework/audio/Music.h"
#include "framework/audio/Sound.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/config/ConfigFile.h"
#include "shell/LobbyListener.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"

// Extends the framework's options dialog so that two of its items take effect while it is still
// open. Init loads the filter box from the same configuration file and adds it to the base dialog.
// DialogItemSet passes each change to the base class first and then handles the music volume or
// the filter tick itself. The slider callbacks give the user something to hear while setting the
// volume.
ChatFilterOptionsDialog::ChatFilterOptionsDialog(Framework* framework, AppScript* script,
                                                 ConfigFileGame* gameConfig, ConfigFile* dialogConfig,
                                                 ConfigFile* highDetailConfig, ConfigFile* tellAFriendConfig,
                                                 Cast* cast, int id, void* attributes,
                                                 DialogListener* listener)
    : OptionsDialog(framework, script, gameConfig, dialogConfig, highDetailConfig, tellAFriendConfig, cast,
                    id, attributes, listener),
      _chatFilterBox() {
    SetName(L"ChatFilterOptionsDialog");
}

ChatFilterOptionsDialog::~ChatFilterOptionsDialog() = default;

int ChatFilterOptionsDialog::MusicVolume(int sliderValue) {
    // The factor is a 32-bit float (1.2799999713897705) taken into a double product, so
    // 100 gives 127 and 50 gives 63.
    const float factor = 1.28f;
    // The cast cuts off the fraction: 100 times the float is about 127.999997 and becomes 127, the
    // top of the range. As a double, 1.28 would give 128.
    return static_cast<int>(sliderValue * static_cast<double>(factor));
}

bool ChatFilterOptionsDialog::Init(ConfigFile* config, const std::wstring& section) {
    const bool ok = OptionsDialog::Init(config, section);
    // A window no larger than the screen could not be left again: no switching out of full screen.
    Cast* cast = GetCast();
    AnimationManager* manager = cast ? cast->GetAnimationManager() : nullptr;
    ZarnMP* app = TheApp();
    if (manager && manager->IsFullScreen() && app && app->GetScreenSize().y <= 600) {
        if (DialogItem* full = GetItemByID(FULL_SCREEN_ITEM))
            full->SetVisible(false);
    }
    _chatFilterBox.Load(config, L"cussfilter");
    // Without an application or its configuration the box starts ticked.
    const bool filterOn = app && app->GetConfig() ? app->GetConfig()->_chatFilter : true;
    _chatFilterBox.AddTo(this, CHAT_FILTER_ITEM, filterOn, true);
    return ok;
}

void ChatFilterOptionsDialog::DialogItemSet(int dialogId, int itemId, int value, bool ticked) {
    OptionsDialog::DialogItemSet(dialogId, itemId, value, ticked);
    if (itemId == MUSIC_VOLUME_ITEM) {
        const int volume = MusicVolume(value);
        if (_framework)
            _framework->SetVolumeMusic(volume);
        _musicVolumeChanged = true;
        if (_gameConfig)
            _gameConfig->SetMusicVolume(volume, false);
    } else if (itemId == CHAT_FILTER_ITEM) {
        ZarnMP* app = TheApp();
        if (!app)
            return;
        // The listener uses this setting for each chat line it filters, so the tick counts from
        // the next line; the configuration written below carries the choice into the next run.
        app->GetListener().SetChatFilter(ticked);
        if (ZarnMPConfigFile* config = app->GetConfig()) {
            config->_chatFilter = ticked;
            config->Write(L"cussfilter", L"enabled", ticked ? 1 : 0);
            // Kept at once: the choice must outlive a crash.
            config->Flush();
        }
    }
}

void ChatFilterOptionsDialog::DialogButtonClicked(int dialogId, int button, int value) {
    OptionsDialog::DialogButtonClicked(dialogId, button, value);
}

void ChatFilterOptionsDialog::SliderStart() {
    // Music that is already playing lets the user hear the volume, so the menu track is not
    // started over it.
    if (Music::IsPlaying())
        return;
    _musicStarted = true;
    // Created on the first drag that finds no music playing and then kept for later drags; the
    // dialog stays the owner and passes on a plain pointer.
    if (!_menuMusic)
        _menuMusic.reset(Music::FromTable(L"menu"));
    Music::FadeIn(_menuMusic.get(), 500, -1, 0.0);
}

void ChatFilterOptionsDialog::SliderStop() {
    if (_musicStarted)
        Music::FadeOut(1000);
}

void ChatFilterOptionsDialog::ImmediateAction(DialogItem* item) {
    CastMemberDialog::ImmediateAction(item);
    Sound::Play(L"AU_DIALOG_SELECT", nullptr, -1, 1);
}
