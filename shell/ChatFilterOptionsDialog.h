#pragma once
// The framework's options dialog with one more item, the chat word filter box (item 32):
// a change filters the following chat lines at once and is saved in cfg/ZarnMP.cfg as
// [cussfilter] enabled. It also applies a new music volume at once and plays the menu
// music while the volume slider is dragged.

#include "framework/cast/CastMemberDialog.h"

#include <memory>

class Music;

class ChatFilterOptionsDialog : public OptionsDialog {
public:
    static constexpr int CHAT_FILTER_ITEM = 32;
    static constexpr int MUSIC_VOLUME_ITEM = 50;
    static constexpr int FULL_SCREEN_ITEM = 51;

    ChatFilterOptionsDialog(Framework* framework, AppScript* script, ConfigFileGame* gameConfig,
                            ConfigFile* dialogConfig, ConfigFile* highDetailConfig,
                            ConfigFile* tellAFriendConfig, Cast* cast, int id, void* attributes,
                            DialogListener* listener);
    ~ChatFilterOptionsDialog() override;

    void ImmediateAction(DialogItem* item) override;
    void SliderStart() override;
    void SliderStop() override;
    bool Init(ConfigFile* config, const std::wstring& section) override;
    void DialogButtonClicked(int dialogId, int button, int value) override;
    void DialogItemSet(int dialogId, int itemId, int value, bool ticked) override;

    // Where the dialog's buttons and its removal are reported (the dialog's items report to
    // the dialog itself first).
    void SetOuterListener(DialogListener* listener) { _outer = listener; }
    DialogListener* GetOuterListener() const { return _outer; }

    // The music volume (0..127) for a slider value (0..100).
    static int MusicVolume(int sliderValue);

    ControlCheckBox _chatFilterBox;

private:
    std::unique_ptr<Music> _menuMusic;
};
