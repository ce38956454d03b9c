#pragma once
// The framework's debug log and text conversions. Most objects derive from Debug
// to carry a name that log lines and tests can find them by.

#include <cstdarg>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>

class Debug {
public:
    Debug() = default;
    explicit Debug(const std::wstring& name) : _name(name) {}
    virtual ~Debug() = default;

    void SetName(const std::wstring& name) { _name = name; }
    virtual const std::wstring& GetName() const { return _name; }

    // Windows-style format: %s takes a wide string, %S an 8-bit one.
    static void DebugVar(int level, const wchar_t* format, ...);
    static std::wstring FormatVar(const wchar_t* format, va_list args);
    static std::wstring Format(const wchar_t* format, ...);
    // One line, written as given (level 0).
    static void DebugOut(const std::wstring& line);
    static void DebugOutLevel(int level, const std::wstring& line);
    static void DebugFlush();
    static void DebugCatch(const std::exception& e);

    // Byte <-> code point, so every byte value round-trips.
    static std::wstring S2WS(const std::string& s);
    static std::string WS2S(const std::wstring& s);
    // The same into out, reusing its storage.
    static void WS2S(const std::wstring& s, std::string& out);
    static std::wstring C2W(const char* s);
    // Into this object's own buffer, valid until its next call.
    const char* W2C(const std::wstring& s);

    static void SetProductVersion(const std::wstring& v);
    static const std::wstring& GetProductVersion();
    static void SetProductName(const std::wstring& v);
    static const std::wstring& GetProductName();
    static void SetProductNameShort(const std::wstring& v);
    static const std::wstring& GetProductNameShort();
    static void ShowFastFailure(bool show);
    static bool IsFastFailureShown();

    // Sinks: the log file in the per-user state directory, stderr for lines whose level is
    // at or below the stderr level (env FW_LOG_STDERR, default -1: warnings only), and
    // any number of observers (tests).
    using Observer = std::function<void(int level, const std::wstring& line)>;
    static int AddObserver(Observer observer);
    static void RemoveObserver(int id);
    static void SetStderrLevel(int level);
    // Lines reach the file at DebugFlush, when the buffer fills, and at once for warnings
    // (level below 0); on SIGSEGV, SIGBUS, SIGFPE or SIGABRT the waiting lines are written
    // before the program ends.
    static void SetLogFile(const std::string& path); // empty: no file
    // A log file that would grow past the limit is moved to its name + ".1" (replacing the
    // one there) and begun again, so at most twice the limit is kept; 0: no limit.
    static constexpr std::size_t DEFAULT_LOG_LIMIT = 8u << 20;
    static void SetLogSizeLimit(std::size_t bytes);

private:
    std::wstring _name;
    std::string _w2cBuffer;
};
