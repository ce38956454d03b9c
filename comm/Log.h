#pragma once
// The library's logging front: every line the library logs goes through here, prefixed,
// to the framework's debug output.

#include <string>

class Log {
public:
    static void info(const std::string& text);
    static void info(const std::string& text, const std::string& more);
    static void info(const std::string& text, int number);
    static void error(const std::string& text);
};
