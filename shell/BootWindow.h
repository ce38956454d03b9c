#pragma once
// The panel that confirms a room-lock request and reports lock and boot results.

#include "screens/Layout.h"
#include "shell/WindowBackground.h"

#include <string>

class ConfigFile;

class BootWindow : public LayoutGroup {
public:
    explicit BootWindow(ConfigFile* config);
    ~BootWindow() override;

    void Show(const std::wstring& section, const std::wstring& text1, const std::wstring& text2);
    using LayoutGroup::Show;
    void Close();

    WindowBackground _background;
    ConfigFile* _config;
    int _dialogId = 0;
    Button _noButton;
    Button _okButton;
    Label _labels[4];
};
