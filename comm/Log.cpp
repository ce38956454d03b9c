/*
 * Builds each log line whole in a string stream behind an "Info: " or "ERROR: " prefix, then
 * passes it to one shared function that widens it and sends it out through a short-lived Debug
 * object.
 */
#include "comm/Log.h"

#include "framework/core/Debug.h"

#include <sstream>

namespace {

// Library-wide switch; on from the start.
const bool LOG_ENABLED = true;

void Write(const std::ostringstream& line) {
    if (!LOG_ENABLED)
        return;
    Debug out;
    out.DebugOut(Debug::S2WS(line.str()));
}

} // namespace

void Log::info(const std::string& text) {
    std::ostringstream line;
    line << "Info: " << text;
    Write(line);
}

void Log::info(const std::string& text, const std::string& more) {
    std::ostringstream line;
    // No separator goes between the two texts, so the caller supplies the space.
    line << "Info: " << text << more;
    Write(line);
}

void Log::info(const std::string& text, int number) {
    std::ostringstream line;
    line << "Info: " << text << number;
    Write(line);
}

void Log::error(const std::string& text) {
    std::ostringstream line;
    line << "ERROR: " << text;
    Write(line);
}
