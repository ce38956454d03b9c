/*
 * Holds the pointer to the current application object and runs the main loop. Execute is Start,
 * then RunOnce until Quit has set the flag, then Finish; a caller that drives the loop itself must
 * keep that order.
 */
#include "framework/app/Application.h"

#include "framework/core/Clock.h"

#include <exception>

namespace {
Application* g_app = nullptr;
bool g_dropShadows = true;
} // namespace

Application::Application() {
    SetName(L"Application");
    g_app = this;
}

Application::~Application() {
    if (g_app == this)
        g_app = nullptr;
}

Application* Application::GetApplication() { return g_app; }

void Application::Quit(int code) {
    _quit = true;
    _exitCode = code;
}

void Application::AllowDropShadows(bool allow) { g_dropShadows = allow; }
bool Application::DropShadowsAllowed() { return g_dropShadows; }

bool Application::OnInit(int, char**) { return true; }
void Application::OnIdle(unsigned) {}
void Application::OnExit() {}
void Application::DoIt() {}

int Application::Start(int argc, char** argv) {
    // Clears what an earlier run left behind, so a Quit made before Start is lost, while one made
    // inside OnInit still keeps the loop from running.
    _quit = false;
    _exitCode = 0;
    try {
        if (!OnInit(argc, argv)) {
            DebugVar(-1, L"%s: initialisation failed", GetName().c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        DebugCatch(e);
        DebugVar(-1, L"%s: initialisation ended by an exception", GetName().c_str());
        return 2;
    } catch (...) {
        DebugVar(-1, L"%s: initialisation ended by an unknown exception", GetName().c_str());
        return 2;
    }
    _started = true;
    _lastIdle = fw::Ticks();
    return 0;
}

void Application::RunOnce() {
    DoIt();
    unsigned now = fw::Ticks();
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    unsigned elapsed = now - _lastIdle;
    _lastIdle = now;
    OnIdle(elapsed);
}

int Application::Finish() {
    // OnExit is skipped if Start failed, and a second Finish does not repeat it.
    if (_started)
        OnExit();
    _started = false;
    return _exitCode;
}

int Application::Execute(int argc, char** argv) {
    int rc = Start(argc, argv);
    if (rc != 0)
        return rc;
    while (!_quit)
        RunOnce();
    return Finish();
}
