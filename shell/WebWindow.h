#pragma once
// The bridge to the embedded browser window: opens the service's pages modally and carries
// out the "link://" commands by which they talk back.

#include "framework/core/Debug.h"

#include <string>

class AnimationManager;
class ZarnMPScript;

class WebWindow : public Debug {
public:
    WebWindow(AnimationManager* manager, ZarnMPScript* script);
    ~WebWindow() override;
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // One link command; reply and post data are the answers to the window.
    virtual void AppLink(const std::string& link, std::string& reply, std::string& postData);
    virtual void OnClose();
    virtual void OnPageError(int code);
    // Returns when the game window is shown again.
    virtual void ShowWebWindow(bool detached, std::string title, bool flag, std::string url, bool post,
                               std::string postData);
    virtual void ShowGameWindow();
    void RestoreMouse();
    bool IsShowing() const { return _showing; }

protected:
    AnimationManager* _manager;
    ZarnMPScript* _script;
    bool _showing = false;
    bool _detached = false;
};
