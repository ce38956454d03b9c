// Arbitrary server lines through the lobby parser into a listener that checks what it is given.

#include "comm/MatcherMessageParser.h"
#include "tests/comm/RecordingMatcherListener.h"

#include "framework/core/Debug.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A call whose arguments break what the listener may rely on is a finding.
class CheckingListener : public RecordingMatcherListener {
public:
    void receivedMatcherTableCreate(std::string room, int num, bool virtualStakes, float stakes,
                                    float maxStakes, std::string options, bool noGuests, bool inviteOnly,
                                    const std::vector<std::string>& slots, int slotCount) override {
        if (slotCount < 0 || slotCount > 64 || slots.size() != static_cast<std::size_t>(slotCount))
            std::abort();
        RecordingMatcherListener::receivedMatcherTableCreate(room, num, virtualStakes, stakes, maxStakes,
                                                             options, noGuests, inviteOnly, slots, slotCount);
    }
    void receivedMatcherGameList(const std::vector<std::string>& names,
                                 const std::vector<std::string>& realMoney) override {
        if (names.empty() || names.size() != realMoney.size())
            std::abort();
        RecordingMatcherListener::receivedMatcherGameList(names, realMoney);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Keep the log out of the user's state directory; every bad line logs.
    Debug::SetLogFile("");
    return 0;
}

// The input is one or more lines, split on line feeds and NULs as the stream splits them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckingListener listener;
    MatcherMessageParser parser;
    parser.Initialize(&listener);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find_first_of(std::string("\n\0", 2), start);
        if (end == std::string::npos)
            end = input.size();
        parser.queueMessage(input.substr(start, end - start));
        ++lines;
        start = end + 1;
    }
    for (std::size_t i = 0; i < lines; ++i)
        parser.parseAll();
    return 0;
}
