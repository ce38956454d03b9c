#pragma once
// Driving the headless browser from tests. The window is modal, so a test scripts what the
// "player" does before the page opens: the actions run one per PumpEvents, after the
// window's own work (the page to load, a page's automatic refresh). When the script is
// empty and nothing is left to do, the player closes the window (OnClose), so a test that
// scripts too little ends instead of hanging.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Vistrel;

namespace vistrel::test {

struct Action {
    enum Kind { FOLLOW, FOLLOW_INDEX, NAVIGATE, SUBMIT, CLOSE, FAIL, EXPECT, CALL } kind;
    std::string text;                          // link text, address or expected part
    int index = 0;                             // link or form index
    std::map<std::string, std::string> fields; // SUBMIT: values set over the form's own
    std::function<void()> call;

    // The first link whose text is exactly text.
    static Action Follow(const std::string& text);
    static Action FollowIndex(int index);
    // As if the page opened the address (a "link:" one goes to AppLink from this page).
    static Action Navigate(const std::string& address);
    static Action Submit(int form, std::map<std::string, std::string> fields = {});
    static Action Close();
    // Reports a failed page load, as if the page had failed.
    static Action Fail();
    // Records a failure unless the current page's address contains part.
    static Action Expect(const std::string& part);
    static Action Call(std::function<void()> call);
};

struct Request {
    std::string method; // GET, POST; LINK for a link handed to AppLink (its command only)
    std::string address;
    std::size_t bodyLength = 0;
    std::string contentType;
};

struct Link {
    std::string text;
    std::string href; // resolved
};

class Browser {
public:
    // Appends to the script.
    static void Script(std::vector<Action> actions);
    static std::size_t PendingActions();
    // Clears the script, the history and the failures.
    static void Reset();
    // Every request and link, oldest first; bodies only as their length.
    static std::vector<Request> History();
    // Script steps that could not be done (no such link, unexpected page).
    static std::vector<std::string> Failures();
    // The page on show in the live headless window ("" when there is none).
    static std::string CurrentPage();
    static std::string CurrentAddress();
    static std::vector<Link> Links();

    // Backend side.
    static bool TakeAction(Action& action);
    static void Record(Request request);
    static void Fail(const std::string& what);
    static void SetLivePage(const std::string& html, const std::string& address, std::vector<Link> links);
    static void ClearLivePage();
};

} // namespace vistrel::test
