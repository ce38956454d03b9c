// Arbitrary text through the word wrap at the chat panel's font, at a width from the input.
// Every piece fits the width (or is one character wider than it), the wrap drops only
// blanks and line breaks, and no input may take long: a wrap that costs more than linear
// time in the text is caught by the time limit set below.
#include "framework/core/Debug.h"
#include "framework/gfx/Font.h"
#include "framework/gfx/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

Font& ChatFont() {
    static Font* font = [] {
        Debug::SetLogFile("");
        Debug::SetStderrLevel(-2);
        auto* f = new Font(Debug::S2WS(ZARN_RUN_DIR "/fonts/arial.ttf"), 11, Font::STYLE_NORMAL);
        if (!f->IsValid())
            __builtin_trap();
        return f;
    }();
    return *font;
}

std::wstring WithoutBlanks(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text)
        if (c != L' ')
            out += c;
    return out;
}

// What the wrap keeps of a text: its lines without the carriage return that ends each one,
// without blanks.
std::wstring Kept(const std::wstring& text) {
    std::wstring out;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find(L'\n', start);
        std::wstring line = text.substr(start, nl == std::wstring::npos ? std::wstring::npos : nl - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        out += WithoutBlanks(line);
        if (nl == std::wstring::npos)
            return out;
        start = nl + 1;
    }
}

} // namespace

// Long inputs find a wrap slower than linear; each one gets a few seconds at most.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char timeout[] = "-timeout=5";
    static char maxLen[] = "-max_len=65536";
    bool hasTimeout = false, hasMaxLen = false;
    for (int i = 0; i < *argc; ++i) {
        hasTimeout = hasTimeout || std::strncmp((*argv)[i], "-timeout=", 9) == 0;
        hasMaxLen = hasMaxLen || std::strncmp((*argv)[i], "-max_len=", 9) == 0;
    }
    args.assign(*argv, *argv + *argc);
    if (!hasTimeout)
        args.push_back(timeout);
    if (!hasMaxLen)
        args.push_back(maxLen);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    ChatFont();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the width (1 to 256 pixels; the chat's is 160), the rest is Latin-1.
    const int width = 1 + data[0];
    const std::wstring text = Debug::S2WS(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    Font& font = ChatFont();
    std::vector<std::wstring> lines;
    const int n = StringUtils::WordWrap(text, width, &font, lines);
    if (n != static_cast<int>(lines.size()))
        __builtin_trap();
    std::wstring joined;
    for (const std::wstring& line : lines) {
        if (line.size() > 1 && font.TextDim(line).x > width)
            __builtin_trap();
        if (line.find(L'\n') != std::wstring::npos)
            __builtin_trap();
        joined += line;
    }
    if (WithoutBlanks(joined) != Kept(text))
        __builtin_trap();
    if (font.LongestCachedText() > 1000)
        __builtin_trap();
    return 0;
}
