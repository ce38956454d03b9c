/*
 * Drives the text queue of MessageParser through a subclass that notes what parseMessage is given.
 * Texts go in with queueMessage and come out through parseAll, which hands them over in order
 * until parseMessage returns false or the queue is empty. The cases pin where a stopped drain
 * resumes, and that queueing works from inside a callback and from a second thread.
 */
#include "comm/MessageParser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records every text; returns false for the texts listed in stopAt.
class RecordingParser : public MessageParser {
public:
    // The text is stored before the stop check, so a text that stops the drain still counts as
    // parsed.
    bool parseMessage(const std::string& message) override {
        parsed.push_back(message);
        for (const std::string& stop : stopAt)
            if (stop == message)
                return false;
        return true;
    }
    std::vector<std::string> parsed;
    std::vector<std::string> stopAt;
};

} // namespace

TEST(MessageParser, HasItsDebugName) {
    RecordingParser parser;
    EXPECT_EQ(parser.GetName(), L"MessageParser");
}

TEST(MessageParser, EmptyQueueParsesNothing) {
    RecordingParser parser;
    parser.parseAll();
    EXPECT_TRUE(parser.parsed.empty());
}

TEST(MessageParser, ParsesInQueueOrderAndStopsWhenAsked) {
    RecordingParser parser;
    parser.stopAt = {"two"};
    for (const char* text : {"one", "two", "three"})
        parser.queueMessage(text);
    parser.parseAll();
    EXPECT_EQ(parser.parsed, (std::vector<std::string>{"one", "two"}));
    // "two" was consumed although it stopped the drain, so this call goes on with "three" and does
    // not offer "two" again.
    parser.parseAll();
    EXPECT_EQ(parser.parsed, (std::vector<std::string>{"one", "two", "three"}));
    parser.parseAll();
    EXPECT_EQ(parser.parsed.size(), 3u);
}

TEST(MessageParser, TextQueuedWhileParsingIsParsedInTheSameDrain) {
    class Requeueing : public RecordingParser {
    public:
        bool parseMessage(const std::string& message) override {
            // Queues from inside the drain: this would deadlock if parseAll held a non-recursive
            // lock here that queueMessage also takes.
            if (message == "first")
                queueMessage("later");
            return RecordingParser::parseMessage(message);
        }
    } parser;
    parser.queueMessage("first");
    parser.parseAll();
    EXPECT_EQ(parser.parsed, (std::vector<std::string>{"first", "later"}));
}

TEST(MessageParser, ReaderThreadMayQueueWhileTheParserDrains) {
    RecordingParser parser;
    const int count = 2000;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int i = 0; i < count; ++i)
            parser.queueMessage(std::to_string(i));
        done = true;
    });
    // Bounded: the reader finishes on its own; drain until it has and the queue is empty.
    while (!done.load())
        parser.parseAll();
    reader.join();
    // The reader may queue its last texts after the loop's final drain has emptied the queue and
    // before done is seen, so one more drain after the join collects them.
    parser.parseAll();
    ASSERT_EQ(parser.parsed.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(parser.parsed[i], std::to_string(i));
}

TEST(MessageParser, QueuedTextsAreDiscardedWithTheParser) {
    auto* parser = new RecordingParser;
    parser->queueMessage("never parsed");
    delete parser; // no leak under the sanitizers
}
