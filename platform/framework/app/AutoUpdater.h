#pragma once
#include <string>

// We ship no updater: an updater would run downloaded code.
class AutoUpdater {
public:
    // Logs the path and answers false (no update started).
    static bool HandleUpdate(const std::wstring& iniPath);
};
