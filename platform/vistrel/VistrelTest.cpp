/*
 * Holds the script, the records and a copy of the live page through which a test and the headless
 * browser work together. The test queues actions with Script, and the backend side takes them one
 * at a time with TakeAction, adding requests and failures as it goes. All of this is one
 * process-wide State behind one mutex, so what a test leaves there is seen by the next one until
 * Reset is called.
 */
#include "vistrel/VistrelTest.h"

#include "framework/core/Debug.h"

#include <deque>
#include <mutex>

namespace vistrel::test {

namespace {

// The mutex is not recursive, so a Browser method must not call another one while it holds the
// lock.
struct State {
    std::mutex mutex;
    std::deque<Action> script;
    std::vector<Request> history;
    std::vector<std::string> failures;
    bool live = false;
    std::string html, address;
    std::vector<Link> links;
};

// A function-local static is made on first use, so it is ready even for calls made during static
// initialisation.
State& S() {
    static State state;
    return state;
}

Action Make(Action::Kind kind, const std::string& text = std::string(), int index = 0) {
    // Positional, so the values must follow the order of Action's fields: kind, text, index,
    // fields, call.
    Action a{kind, text, index, {}, {}};
    return a;
}

} // namespace

Action Action::Follow(const std::string& text) { return Make(FOLLOW, text); }
Action Action::FollowIndex(int index) { return Make(FOLLOW_INDEX, std::string(), index); }
Action Action::Navigate(const std::string& address) { return Make(NAVIGATE, address); }
Action Action::Submit(int form, std::map<std::string, std::string> fields) {
    // The form's number travels in index, the field FollowIndex uses for a link.
    Action a = Make(SUBMIT, std::string(), form);
    a.fields = std::move(fields);
    return a;
}
Action Action::Close() { return Make(CLOSE); }
Action Action::Fail() { return Make(FAIL); }
Action Action::Expect(const std::string& part) { return Make(EXPECT, part); }
Action Action::Call(std::function<void()> call) {
    Action a = Make(CALL);
    a.call = std::move(call);
    return a;
}

void Browser::Script(std::vector<Action> actions) {
    std::lock_guard<std::mutex> lock(S().mutex);
    for (Action& a : actions)
        S().script.push_back(std::move(a));
}

std::size_t Browser::PendingActions() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().script.size();
}

// Leaves the live page alone, which only SetLivePage and ClearLivePage change.
void Browser::Reset() {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().script.clear();
    S().history.clear();
    S().failures.clear();
}

// Returns a copy made under the lock, so the caller can walk it while new requests are recorded.
std::vector<Request> Browser::History() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().history;
}

std::vector<std::string> Browser::Failures() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().failures;
}

std::string Browser::CurrentPage() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().live ? S().html : std::string();
}

std::string Browser::CurrentAddress() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().live ? S().address : std::string();
}

std::vector<Link> Browser::Links() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().live ? S().links : std::vector<Link>();
}

// Removes the oldest action and returns false, with action unchanged, when the script is empty.
// The lock is released on return, so an action's own call may use Browser, for example to add to
// the script.
bool Browser::TakeAction(Action& action) {
    std::lock_guard<std::mutex> lock(S().mutex);
    if (S().script.empty())
        return false;
    action = std::move(S().script.front());
    S().script.pop_front();
    return true;
}

void Browser::Record(Request request) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().history.push_back(std::move(request));
}

void Browser::Fail(const std::string& what) {
    // Logged before the lock is taken, so the mutex is not held during output.
    Debug::DebugVar(-1, L"Vistrel test script: %S", what.c_str());
    std::lock_guard<std::mutex> lock(S().mutex);
    S().failures.push_back(what);
}

// Replaces page, address and links under one lock, so a single getter never sees a half-changed
// page.
void Browser::SetLivePage(const std::string& html, const std::string& address, std::vector<Link> links) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().live = true;
    S().html = html;
    S().address = address;
    S().links = std::move(links);
}

void Browser::ClearLivePage() {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().live = false;
    S().html.clear();
    S().address.clear();
    S().links.clear();
}

} // namespace vistrel::test
