#include "shell/BootWindow.h"

BootWindow::BootWindow(ConfigFile* config) : _config(config) {}
BootWindow::~BootWindow() = default;

// built with the side windows
void BootWindow::Show(const std::wstring& /*section*/, const std::wstring& /*text1*/,
                      const std::wstring& /*text2*/) {}
void BootWindow::Close() {}
