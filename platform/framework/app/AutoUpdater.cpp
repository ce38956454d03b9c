/*
 * Writes the path to the log and returns false without opening the file.
 */
#include "framework/app/AutoUpdater.h"

#include "framework/core/Debug.h"

bool AutoUpdater::HandleUpdate(const std::wstring& iniPath) {
    Debug::DebugVar(0, L"AutoUpdater: no updater in this build, update check skipped (%s)", iniPath.c_str());
    return false;
}
