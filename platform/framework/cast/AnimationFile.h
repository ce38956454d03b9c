#pragma once
// Reading the animation files' [Init] and [State n] sections.

#include "framework/cast/CastMember.h"

#include <string>
#include <vector>

class ConfigFile;

namespace fw {

// A key of the file or its parents; false when missing.
bool AnimKey(const ConfigFile* config, const std::wstring& section, const std::wstring& key, std::wstring& value);
// "a, b, c" as trimmed fields.
std::vector<std::wstring> AnimFields(const std::wstring& value, wchar_t separator = L',');
// A number, or a range "a..b" that takes a value from fw::Rand.
bool AnimInt(const std::wstring& text, int& out);
bool AnimDouble(const std::wstring& text, double& out);
// "x, y" (either may be a range).
bool AnimPoint(const std::wstring& text, Point& out);

// The [State n] section; false when the file has none. Bad values are logged and skipped.
bool ParseAnimState(const ConfigFile* config, int state, AnimState& out);

} // namespace fw
