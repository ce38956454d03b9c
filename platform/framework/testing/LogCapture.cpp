/*
 * Copies debug lines into a list for tests to search. The constructor registers an observer that
 * appends each line with its level, and the readers return copies taken under the same mutex.
 */
#include "framework/testing/LogCapture.h"

namespace fw::test {

LogCapture::LogCapture() {
    _id = Debug::AddObserver([this](int level, const std::wstring& line) {
        std::lock_guard<std::mutex> lock(_mutex);
        _lines.emplace_back(level, line);
    });
}

// The observer holds this object's address, so it is removed before the list and mutex go.
LogCapture::~LogCapture() { Debug::RemoveObserver(_id); }

std::vector<std::wstring> LogCapture::Lines() const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::wstring> out;
    for (auto& l : _lines)
        out.push_back(l.second);
    return out;
}

std::vector<std::wstring> LogCapture::Lines(int level) const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::wstring> out;
    for (auto& l : _lines)
        if (l.first == level)
            out.push_back(l.second);
    return out;
}

// Takes no lock itself: Count locks the mutex, which is not recursive.
bool LogCapture::Contains(const std::wstring& part) const { return Count(part) > 0; }

int LogCapture::Count(const std::wstring& part) const {
    std::lock_guard<std::mutex> lock(_mutex);
    int n = 0;
    for (auto& l : _lines)
        if (l.second.find(part) != std::wstring::npos)
            ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _lines.clear();
}

} // namespace fw::test
