#pragma once
// The one application object and its run call.

#include "framework/core/Debug.h"

class Application : public Debug {
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // OnInit; false gives 1, an exception out of it is logged and gives 2. Then DoIt and
    // OnIdle (ms since the last) until Quit, then OnExit; answers the exit code.
    int Execute(int argc, char** argv);
    // The first half of Execute (OnInit only): 0 when it succeeded, else 1 or 2.
    int Start(int argc, char** argv);
    // One pass of the loop: DoIt, then OnIdle.
    void RunOnce();
    // The second half: OnExit; answers the exit code.
    int Finish();

    static Application* GetApplication();
    // Ends the loop after the current frame.
    void Quit(int code);
    bool IsQuitting() const { return _quit; }
    int GetExitCode() const { return _exitCode; }
    static void AllowDropShadows(bool allow);
    static bool DropShadowsAllowed();

    virtual bool OnInit(int argc, char** argv);
    virtual void OnIdle(unsigned elapsedMs);
    virtual void OnExit();
    virtual void DoIt();
    virtual void OnInputFocus() {}
    virtual void OnInputBlur() {}
    virtual void OnMinimize() {}
    virtual void OnRestore() {}

private:
    bool _quit = false;
    int _exitCode = 0;
    bool _started = false;
    unsigned _lastIdle = 0;
};
