#include "shell/WebWindow.h"

WebWindow::WebWindow(AnimationManager* manager, ZarnMPScript* script) : _manager(manager), _script(script) {
    SetName(L"WebWindow");
}
WebWindow::~WebWindow() = default;

// built with the sign-in flow
void WebWindow::AppLink(const std::string& /*link*/, std::string& reply, std::string& postData) {
    reply = "delete";
    postData.clear();
}
void WebWindow::OnClose() { ShowGameWindow(); }
void WebWindow::OnPageError(int /*code*/) {}
void WebWindow::ShowWebWindow(bool detached, std::string /*title*/, bool /*flag*/, std::string /*url*/,
                              bool /*post*/, std::string /*postData*/) {
    _detached = detached;
    _showing = false;
}
void WebWindow::ShowGameWindow() {
    _showing = false;
    RestoreMouse();
}
void WebWindow::RestoreMouse() {}
