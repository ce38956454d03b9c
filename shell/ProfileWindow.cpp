#include "shell/ProfileWindow.h"

ProfileWindow::ProfileWindow() = default;
ProfileWindow::~ProfileWindow() = default;

// built with the side windows
void ProfileWindow::Show(const std::wstring& name) { _name = name; }
void ProfileWindow::Hide() {}
void ProfileWindow::Close() {}
void ProfileWindow::RefreshPage() {}
void ProfileWindow::SelectPage(int page) { _page = page; }
void ProfileWindow::SetPriority(int /*priority*/) {}
