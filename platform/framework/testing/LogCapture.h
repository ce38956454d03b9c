#pragma once
#include "framework/core/Debug.h"

#include <mutex>
#include <string>
#include <vector>

namespace fw::test {

// Collects every debug line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::wstring> Lines() const;
    // Lines whose level is the given one.
    std::vector<std::wstring> Lines(int level) const;
    bool Contains(const std::wstring& part) const;
    int Count(const std::wstring& part) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<std::pair<int, std::wstring>> _lines;
    int _id;
};

} // namespace fw::test
