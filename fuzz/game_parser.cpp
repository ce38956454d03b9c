// Arbitrary game-server lines through GameMessageParser into both kinds of listener.

#include "comm/GameMessageParser.h"
#include "comm/OrvoCommGameListener.h"
#include "comm/OrvoCommSimpleGameListener.h"

#include "framework/core/Debug.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Touches every argument, so the sanitizers see any bad one.
class CountingListener : public OrvoCommGameListener {
public:
    std::size_t total = 0;
    void Add(const std::string& text) { total += text.size(); }

    void receivedGameBeginResult(bool result, std::string message) override { Add(message), total += result; }
    // The cast wraps a negative player number to a large unsigned value, which is defined, so the
    // sum itself cannot raise a signed overflow report.
    void receivedGamePlayers(std::map<int, std::string> players) override {
        for (const auto& p : players)
            Add(p.second), total += static_cast<std::size_t>(p.first);
    }
    void receivedGameStarted() override { ++total; }
    void receivedGameDisconnect() override { ++total; }
    void receivedGameNotStarted(std::string reason) override { Add(reason); }
    void receivedGameChat(std::string player, std::string text) override { Add(player), Add(text); }
    void receivedGameMove(std::string player, std::string move) override { Add(player), Add(move); }
    // The overloads split on which optional fields a move carries: one without a sum must arrive
    // through a form that has no sum parameter, so -1 here means the wrong form was called.
    void receivedGameMove(std::string player, std::string move, int sum) override {
        if (sum == -1)
            std::abort(); // -1 means no sum
        Add(player), Add(move);
    }
    // An empty special text counts as absent, so such a move belongs to a form without that
    // parameter.
    void receivedGameMove(std::string player, std::string move, std::string special) override {
        if (special.empty())
            std::abort();
        Add(player), Add(move);
    }
    void receivedGameMove(std::string player, std::string move, int sum, std::string special) override {
        if (sum == -1 || special.empty())
            std::abort();
        Add(player), Add(move);
    }
    void receivedGameIllegalMove() override { ++total; }
    void receivedGameOver(std::string text) override { Add(text); }
    // A winner of -1 is not accepted in this form; the other overload takes the text alone.
    void receivedGameOver(int winner, float, float, std::string text, int) override {
        if (winner == -1)
            std::abort();
        Add(text);
    }
    void receivedGameFullState(std::string state) override { Add(state); }
    void receivedGamePlayerEntered(std::string player, int) override { Add(player); }
    void receivedGamePlayerLeft(std::string player) override { Add(player); }
    void receivedGamePlayerDisconnected(std::string player, int) override { Add(player); }
    void receivedGameError() override { ++total; }
    void receivedGameTimeout(int, int, int) override { ++total; }
    void receivedGameTimeout(int, int, int, std::string special) override {
        if (special.empty())
            std::abort();
    }
    void receivedGameProgress(std::string player, int) override { Add(player); }
    void receivedGameBalance(float, bool) override { ++total; }
    void receivedGamePlayerReady(std::string player, int) override { Add(player); }
    void receivedGameSystemMessage(std::string message) override {
        if (message.empty())
            std::abort();
    }
    void receivedGameShutdown() override { ++total; }
};

class MapListener : public OrvoCommSimpleGameListener {
public:
    void receivedGameMessage(std::map<std::string, std::string> message) override {
        // operator[] inserts an empty string for an absent key, so a missing type aborts just like
        // an empty one. The map is the handler's own copy, so the caller's is unchanged.
        if (message["type"].empty())
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Debug::SetLogFile("");
    return 0;
}

// One or more lines, split on line feeds and NULs as the stream splits them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parsers hold pointers to these listeners, so the listeners are declared first and
    // destroyed last.
    CountingListener typed;
    MapListener simple;
    GameMessageParser typedParser(&typed);
    GameMessageParser simpleParser(&simple);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    // The <= lets an empty input, or the end after a last separator, give one empty line: for
    // "a\n" the lines are "a" (start 0, end 1) and "" (start 2, end 2), then start is 3 and the
    // loop ends.
    while (start <= input.size()) {
        // The explicit length 2 keeps the NUL in the separator set; built from the bare literal,
        // the string would stop before it.
        std::size_t end = input.find_first_of(std::string("\n\0", 2), start);
        if (end == std::string::npos)
            end = input.size();
        const std::string line = input.substr(start, end - start);
        typedParser.queueMessage(line);
        simpleParser.queueMessage(line);
        start = end + 1;
    }
    // Parsing is asked for only after the whole input has been queued in both parsers.
    typedParser.parseAll();
    simpleParser.parseAll();
    return 0;
}
