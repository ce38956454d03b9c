/*
 * Formats log lines, sends them to a size-limited file, to stderr and to observers, and converts
 * between wide and 8-bit text. A formatted line goes to DebugOutLevel, which encodes it as UTF-8,
 * opens the file on first use, rotates it if needed and puts the bytes in a memory buffer. One
 * mutex guards this path, and the helpers whose names end in Locked expect the caller to hold it.
 * The crash handler alone reads the buffer without the mutex, so the order in which the buffer and
 * its count change matters.
 */
#include "framework/core/Debug.h"

#include "framework/core/StringUtils.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

// Lines wait here until a flush, a warning or a full buffer writes them; a crash handler
// writes what is waiting, so the buffer is plain memory, not stdio's.
constexpr std::size_t LOG_BUFFER = 64u << 10;

struct LogState {
    std::mutex mutex;
    // Below 0 while no file is open; the other sinks still get their lines then.
    int fd = -1;
    char buffer[LOG_BUFFER];
    // Atomic because the crash handler takes the count without the mutex.
    std::atomic<std::size_t> buffered{0};
    bool fileTried = false;
    std::string filePath;
    bool filePathSet = false;
    std::string openPath;
    // Bytes given to the current file, those still waiting in the buffer included, so the limit
    // holds whatever has been flushed.
    std::size_t written = 0;
    std::size_t limit = Debug::DEFAULT_LOG_LIMIT;
    int stderrLevel = -1;
    bool stderrLevelSet = false;
    int nextObserver = 1;
    std::map<int, Debug::Observer> observers;
    std::wstring productVersion = L"2.09";
    std::wstring productName;
    std::wstring productNameShort;
    bool fastFailure = true;
};

// The state outlives everything (never destroyed: threads may log during exit), so the
// crash handler may read it at any time.
LogState* g_state = nullptr;

LogState& State() {
    // The first call also sets g_state, which stays null until then; the crash handler reads that
    // pointer because it must not run this initialisation itself.
    static LogState* state = g_state = new LogState;
    return *state;
}

// Only async-signal-safe calls: the crash handler uses it too.
void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // write may take only part of the data, so the loop goes on from where it stopped. An
        // interrupted call is repeated; another error drops the rest.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void FlushBufferLocked(LogState& st) {
    const std::size_t n = st.buffered.load();
    if (n > 0 && st.fd >= 0)
        WriteAll(st.fd, st.buffer, n);
    // Emptied even when no file is open. The count falls only after the write, so a crash in
    // between still finds the lines.
    st.buffered = 0;
}

void AppendLocked(LogState& st, const std::string& bytes) {
    // Older lines go out first, which keeps the order also for a piece larger than the buffer,
    // written directly below.
    if (st.buffered.load() + bytes.size() > LOG_BUFFER)
        FlushBufferLocked(st);
    if (bytes.size() > LOG_BUFFER) {
        WriteAll(st.fd, bytes.data(), bytes.size());
        return;
    }
    std::memcpy(st.buffer + st.buffered.load(), bytes.data(), bytes.size());
    // Raised after the copy, so a crash in between never writes bytes that have not arrived yet.
    st.buffered += bytes.size();
}

void CloseFileLocked(LogState& st) {
    if (st.fd < 0)
        return;
    // The waiting lines belong to this file and must reach it before its descriptor goes.
    FlushBufferLocked(st);
    ::close(st.fd);
    st.fd = -1;
}

// On a crash the waiting lines are written before the earlier handler (a sanitizer's, say)
// or the default action ends the program.
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
// Holds the earlier handlers at the same indexes as CRASH_SIGNALS.
struct sigaction g_earlier[sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]];

void OnCrash(int sig, siginfo_t* info, void* context) {
    LogState* st = g_state;
    if (st && st->fd >= 0) {
        // Takes the lines and empties the buffer in one step, so a second signal does not write
        // them again. The mutex is not locked here: the crashed thread may already hold it.
        const std::size_t n = st->buffered.exchange(0);
        WriteAll(st->fd, st->buffer, n < LOG_BUFFER ? n : LOG_BUFFER);
    }
    for (std::size_t i = 0; i < sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]; ++i) {
        if (CRASH_SIGNALS[i] != sig)
            continue;
        const struct sigaction& earlier = g_earlier[i];
        // SA_SIGINFO tells which of the two handler forms was installed, and so which arguments it
        // expects.
        if ((earlier.sa_flags & SA_SIGINFO) && earlier.sa_sigaction)
            earlier.sa_sigaction(sig, info, context);
        else if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN)
            earlier.sa_handler(sig);
    }
    // Raised again with the default action: it ends the program once this handler returns.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

void InstallCrashHandlerOnce() {
    static std::once_flag once;
    // Must run once however often the log file changes: a second pass would save OnCrash as its
    // own earlier handler, and it would then call itself.
    std::call_once(once, [] {
        for (std::size_t i = 0; i < sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]; ++i) {
            struct sigaction earlier {};
            // A signal the process ignores stays ignored.
            if (sigaction(CRASH_SIGNALS[i], nullptr, &earlier) != 0 || earlier.sa_handler == SIG_IGN)
                continue;
            // Saved before OnCrash is installed, so a signal arriving right after finds its
            // earlier handler.
            g_earlier[i] = earlier;
            struct sigaction action {};
            action.sa_sigaction = OnCrash;
            // SA_ONSTACK uses the thread's alternate signal stack if it has one, which lets the
            // handler run even after a stack overflow.
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(CRASH_SIGNALS[i], &action, nullptr);
        }
        // Lines still waiting at a normal exit.
        std::atexit([] { Debug::DebugFlush(); });
    });
}

int OpenForWriting(const std::string& path) {
    // An existing file is emptied, and the descriptor is not passed on to programs started with
    // exec.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

void OpenFileLocked(LogState& st) {
    if (st.fileTried)
        return;
    // Set before the attempt, so a path that fails to open is not tried again for each line;
    // SetLogFile clears it.
    st.fileTried = true;
    std::string path = st.filePath;
    if (!st.filePathSet) {
        const char* env = std::getenv("FW_LOG_FILE");
        // FW_LOG_FILE set to an empty text also means no file; only when it is unset does the
        // per-user path apply.
        path = env ? env : fw::UserStateDir() + "/debug.txt";
    }
    if (path.empty())
        return;
    st.fd = OpenForWriting(path);
    st.openPath = path;
    st.written = 0;
    if (st.fd >= 0)
        InstallCrashHandlerOnce();
}

// Keeps the file under its limit: the full part moves aside once, then the file starts anew.
void RotateIfFullLocked(LogState& st, std::size_t adding) {
    // With a limit of 100 and 90 bytes written, 10 more still fit and 11 rotate. A file with
    // nothing written is never rotated, so a line longer than the limit still gets a place.
    if (st.fd < 0 || st.limit == 0 || st.written == 0 || st.written + adding <= st.limit)
        return;
    // Closing first flushes the waiting lines into the part that moves aside.
    CloseFileLocked(st);
    const std::string old = st.openPath + ".1";
    std::rename(st.openPath.c_str(), old.c_str());
    st.fd = OpenForWriting(st.openPath);
    st.written = 0;
    if (st.fd >= 0) {
        const std::string note = "(the log goes on from " + old + ")\n";
        AppendLocked(st, note);
        // The note counts toward the new file's limit like other bytes.
        st.written = note.size();
    }
}

int StderrLevelLocked(LogState& st) {
    if (!st.stderrLevelSet) {
        st.stderrLevelSet = true;
        // Read once and kept. A text without a number gives 0, which lets level 0 lines through as
        // well.
        if (const char* env = std::getenv("FW_LOG_STDERR"))
            st.stderrLevel = std::atoi(env);
    }
    return st.stderrLevel;
}

// Pads a piece of text to a printf width.
void AppendPadded(std::wstring& out, const std::wstring& piece, int width, bool left) {
    // Width 5 and a piece of 3 give two spaces, before or after it; a width of -1, meaning none
    // given, adds nothing.
    int pad = width - static_cast<int>(piece.size());
    if (pad > 0 && !left)
        out.append(static_cast<size_t>(pad), L' ');
    out += piece;
    if (pad > 0 && left)
        out.append(static_cast<size_t>(pad), L' ');
}

} // namespace

// Copies plain text and takes each % specification apart into flags, width, precision, length and
// conversion. Text and characters are padded here; numbers are passed to snprintf with a rebuilt
// 8-bit specification. The arguments must match the format, since every va_arg moves the list on
// by the type read.
std::wstring Debug::FormatVar(const wchar_t* format, va_list args) {
    std::wstring out;
    if (!format)
        return out;
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        const wchar_t* specStart = p;
        ++p;
        if (*p == L'%') {
            out += L'%';
            continue;
        }
        std::string flags;
        while (*p && std::wcschr(L"-+ #0", *p))
            flags += static_cast<char>(*p++);
        int width = -1;
        std::string widthText;
        if (*p == L'*') {
            width = va_arg(args, int);
            widthText = std::to_string(width);
            ++p;
        } else {
            while (*p >= L'0' && *p <= L'9')
                widthText += static_cast<char>(*p++);
            if (!widthText.empty())
                width = std::atoi(widthText.c_str());
        }
        int precision = -1;
        std::string precisionText;
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= L'0' && *p <= L'9')
                    precisionText += static_cast<char>(*p++);
                // A point with no digits counts as precision 0, as in printf.
                precision = std::atoi(precisionText.c_str());
            }
            precisionText = "." + std::to_string(precision < 0 ? 0 : precision);
        }
        std::string length;
        while (*p && std::wcschr(L"hlLqjzt", *p))
            length += static_cast<char>(*p++);
        // Translated because snprintf here knows no I64: "%5I64d" is rebuilt as "%5lld".
        if (*p == L'I' && p[1] == L'6' && p[2] == L'4') { // Windows' %I64d
            length = "ll";
            p += 3;
        }
        wchar_t conv = *p;
        // A format that ends inside a specification ends the text there, and the unfinished part
        // is left out.
        if (!conv)
            break;
        bool left = flags.find('-') != std::string::npos;
        std::string conversion = "%" + flags + widthText + precisionText;
        char buffer[128];
        switch (conv) {
        case L's':
        case L'S': {
            // %s is wide unless narrowed with h; %S is 8-bit unless widened with l.
            bool wide = (conv == L's') ? length != "h" : length == "l";
            std::wstring piece;
            if (wide) {
                const wchar_t* s = va_arg(args, const wchar_t*);
                piece = s ? s : L"(null)";
            } else {
                const char* s = va_arg(args, const char*);
                piece = S2WS(s ? s : "(null)");
            }
            // For text the precision is a maximum length: "%.3s" turns "abcdef" into "abc".
            if (precision >= 0 && static_cast<size_t>(precision) < piece.size())
                piece.resize(static_cast<size_t>(precision));
            AppendPadded(out, piece, width, left);
            break;
        }
        case L'c':
        case L'C': {
            // Read as int because narrower arguments are promoted when passed through an ellipsis.
            wchar_t c = static_cast<wchar_t>(va_arg(args, int));
            AppendPadded(out, std::wstring(1, c), width, left);
            break;
        }
        case L'd':
        case L'i':
        case L'u':
        case L'x':
        case L'X':
        case L'o': {
            conversion += length + static_cast<char>(conv);
            // The length chooses the type taken from the list; h and hh values arrive promoted to
            // int, so they use the last branch.
            if (length == "ll" || length == "j" || length == "q")
                std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, long long));
            else if (length == "l" || length == "z" || length == "t")
                std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, long));
            else
                std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, int));
            out += S2WS(buffer);
            break;
        }
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G': {
            conversion += static_cast<char>(conv);
            std::snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, double));
            out += S2WS(buffer);
            break;
        }
        case L'p': {
            // Flags, width and precision are parsed but not applied to pointers.
            std::snprintf(buffer, sizeof buffer, "%p", va_arg(args, void*));
            out += S2WS(buffer);
            break;
        }
        default:
            // Unknown conversion: keep it as written, consume nothing.
            out.append(specStart, p + 1);
            break;
        }
    }
    return out;
}

std::wstring Debug::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = FormatVar(format, args);
    va_end(args);
    return text;
}

void Debug::DebugVar(int level, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    // Formatted before the mutex is taken in DebugOutLevel, so other threads wait only for the
    // output.
    std::wstring text = FormatVar(format, args);
    va_end(args);
    DebugOutLevel(level, text);
}

void Debug::DebugOut(const std::wstring& line) { DebugOutLevel(0, line); }

void Debug::DebugOutLevel(int level, const std::wstring& line) {
    LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    std::string bytes = fw::Utf8Encode(line);
    if (bytes.empty() || bytes.back() != '\n')
        bytes += '\n';
    // Opening comes before rotation, which needs the descriptor and the count of the open file.
    OpenFileLocked(st);
    RotateIfFullLocked(st, bytes.size());
    if (st.fd >= 0) {
        AppendLocked(st, bytes);
        st.written += bytes.size();
        // A warning is on disk before the call returns, whatever ends the program next.
        if (level < 0)
            FlushBufferLocked(st);
    }
    // Lower levels are more urgent: with the default of -1 a level 0 line stays off stderr.
    if (level <= StderrLevelLocked(st))
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    // Observers run with the mutex held, so they must not log or add or remove observers. They get
    // the line as passed in, without the added newline.
    for (auto& entry : st.observers)
        entry.second(level, line);
}

void Debug::DebugFlush() {
    LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    FlushBufferLocked(st);
    std::fflush(stderr);
}

void Debug::DebugCatch(const std::exception& e) {
    // The level of -1 makes this a warning, so it is flushed at once; %S because what() is 8-bit
    // text.
    DebugVar(-1, L"Exception caught: %S", e.what());
}

std::wstring Debug::S2WS(const std::string& s) {
    std::wstring out(s.size(), L'\0');
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<wchar_t>(static_cast<unsigned char>(s[i]));
    return out;
}

std::string Debug::WS2S(const std::wstring& s) {
    std::string out;
    WS2S(s, out);
    return out;
}

void Debug::WS2S(const std::wstring& s, std::string& out) {
    out.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(s[i]);
        // A character above 0xFF becomes one '?', so the result has as many bytes as the input has
        // wide characters.
        out[i] = static_cast<char>(c <= 0xFF ? c : '?');
    }
}

std::wstring Debug::C2W(const char* s) { return S2WS(s ? std::string(s) : std::string()); }

const char* Debug::W2C(const std::wstring& s) {
    WS2S(s, _w2cBuffer);
    return _w2cBuffer.c_str();
}

void Debug::SetProductVersion(const std::wstring& v) { State().productVersion = v; }
const std::wstring& Debug::GetProductVersion() { return State().productVersion; }
void Debug::SetProductName(const std::wstring& v) { State().productName = v; }
const std::wstring& Debug::GetProductName() { return State().productName; }
void Debug::SetProductNameShort(const std::wstring& v) { State().productNameShort = v; }
const std::wstring& Debug::GetProductNameShort() { return State().productNameShort; }
void Debug::ShowFastFailure(bool show) { State().fastFailure = show; }
bool Debug::IsFastFailureShown() { return State().fastFailure; }

int Debug::AddObserver(Observer observer) {
    LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    // Numbers start at 1 and are not given out again after removal, so an old id cannot remove a
    // newer observer.
    int id = st.nextObserver++;
    st.observers[id] = std::move(observer);
    return id;
}

void Debug::RemoveObserver(int id) {
    LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.observers.erase(id);
}

void Debug::SetStderrLevel(int level) {
    LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.stderrLevel = level;
    // Stops the environment from being read later and replacing this level.
    st.stderrLevelSet = true;
}

void Debug::SetLogSizeLimit(std::size_t bytes) {
    LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    // Checked when the next line is logged; a file already past the new limit is rotated then.
    st.limit = bytes;
}

void Debug::SetLogFile(const std::string& path) {
    LogState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    // Must come before the path changes, so that waiting lines end up in the old file. The new one
    // is opened, and emptied, by the next logged line.
    CloseFileLocked(st);
    st.filePath = path;
    st.filePathSet = true;
    st.fileTried = false;
}
