#pragma once
// The panel at the right edge of the game screen that confirms a room-lock request and
// reports lock and boot results: up to four lines and either do-it and don't buttons or
// one OK button, from a section of cfg/dbootlock.cfg. Its buttons report to the main
// script; it closes by itself 45 seconds after it opened.

#include "screens/Layout.h"
#include "shell/WindowBackground.h"

#include <string>

class ConfigFile;

class BootWindow : public LayoutGroup {
public:
    // The dialog ids the window's sections may carry; the don't button adds 100.
    static constexpr int FIRST_DIALOG_ID = 113;
    static constexpr int LAST_DIALOG_ID = 128;
    static constexpr int AUTO_CLOSE_MS = 45000;

    // config: cfg/dbootlock.cfg as the main script opened it (not owned).
    explicit BootWindow(ConfigFile* config);
    // Closes the window if it is shown.
    ~BootWindow() override;

    // Fills the window from the section (second and third: the caller's texts, names or
    // the lock state) and shows it on the current screen.
    void Show(const std::wstring& section, const std::wstring& second, const std::wstring& third);
    using LayoutGroup::Show;
    // Asks the main script to close the window when it is shown on the current cast.
    void Hide();
    void Close();
    // Labels and buttons p, the panel p + 1 (under them).
    void SetPriority(int priority);

    WindowBackground _background;
    ConfigFile* _config;
    int _dialogId = 0;
    Button _noButton;
    Button _okButton;
    Label _labels[4];
    Button _yesButton;
};
