#pragma once
// A receiver that writes down what the window reports and, by default, answers a link as
// the game does when it goes back to the game: "delete" and the window reset.

#include "vistrel/Vistrel.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vistreltest {

struct SeenLink {
    std::string link;
    std::map<std::string, std::string> params; // the ones ParamValue answered non-empty
    bool fromClientPage = false;
    std::string pageAddress;
    bool fromHost = false;
};

class RecordingReceiver : public EventReceiver {
public:
    explicit RecordingReceiver(std::string webHost = std::string()) : webHost(std::move(webHost)) {}

    void AppLink(const std::string& link, std::string& reply, std::string& postData) override {
        SeenLink seen;
        seen.link = link;
        for (const char* name : {"uname", "pass", "pid", "password", "returnTo", "redirect", "reason", "room",
                                 "serverlink", "solo", "x"}) {
            const std::string value = window->ParamValue(name);
            if (!value.empty())
                seen.params[name] = value;
        }
        seen.fromClientPage = window->LinkFromClientPage();
        seen.pageAddress = window->LinkPageAddress();
        seen.fromHost = window->IsLinkFromHost(webHost);
        links.push_back(seen);
        events.push_back("link:" + Vistrel::LinkCommand(link));
        if (onLink) {
            onLink(link, reply, postData);
            return;
        }
        reply = "delete";
        window->ResetWindow(false);
    }
    void OnClose() override {
        events.push_back("close");
        if (onClose)
            onClose();
        else
            window->ResetWindow(false);
    }
    void OnPageShown() override { events.push_back("shown"); }
    void OnPageError(int code) override {
        events.push_back("error:" + std::to_string(code));
        if (onError)
            onError(code);
    }

    // Opens the page and runs the window until it is hidden (at most maxSteps pumps).
    void Show(const std::string& url, bool post = false, const std::string& body = std::string(),
              int maxSteps = 400) {
        window->NewWindow("Zarnival", false, true, post, url, body);
        for (int i = 0; i < maxSteps && window && window->IsShowing(); ++i)
            if (!window->PumpEvents(50))
                break;
    }

    std::string webHost;
    Vistrel* window = nullptr;
    std::vector<std::string> events;
    std::vector<SeenLink> links;
    std::function<void(const std::string&, std::string&, std::string&)> onLink;
    std::function<void()> onClose;
    std::function<void(int)> onError;
};

} // namespace vistreltest
