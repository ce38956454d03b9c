// Arbitrary bytes through the framework's text helpers.
#include "framework/core/Debug.h"
#include "framework/core/StringUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text = Debug::S2WS(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::wstring> parts;
    StringUtils::SplitString(text, L"~", parts);
    StringUtils::Tokenize(text, L" ,.", parts);
    StringUtils::URLEncode(text);
    StringUtils::Trim(text);
    // The text must keep its length through all the calls above: none may change it in place, and
    // the conversion is one character per byte both ways, so 5 bytes in give 5 bytes out.
    if (Debug::WS2S(text).size() != size)
        __builtin_trap();
    return 0;
}
