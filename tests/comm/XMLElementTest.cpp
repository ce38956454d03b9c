/*
 * Pins how XMLElement parses a text and lets callers walk the result, and which input it turns
 * down. A root object parses the text; enumerateChildren then hands out heap-allocated wrappers
 * that the caller gives back through deleteChildren. Refused input leaves the root empty and logs
 * a line, so the tests check names, contents and children together with a log capture. The last
 * test covers the limits on depth and attribute count, with texts built to mislead a simple scan
 * for angle brackets.
 */
#include "comm/XMLElement.h"

#include "framework/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the names out before the wrappers are given back, so callers can compare children without
// owning anything.
std::vector<std::string> ChildNames(const XMLElement& element) {
    std::vector<XMLElement*> children;
    element.enumerateChildren(children);
    std::vector<std::string> names;
    for (const XMLElement* child : children)
        names.push_back(child->getName());
    element.deleteChildren(children);
    return names;
}

} // namespace

TEST(XMLElement, WalksNameContentsAndChildren) {
    XMLElement root;
    root.parseString("<a>  x \n<b>1</b></a>");
    EXPECT_EQ(root.getName(), "a");
    EXPECT_EQ(root.getContents(), "x");
    std::vector<XMLElement*> children;
    root.enumerateChildren(children);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->getName(), "b");
    EXPECT_EQ(children[0]->getContents(), "1");
    // GetName and getName differ in more than case: the first gives the fixed class name as wide
    // text, the second the tag from the document.
    EXPECT_EQ(children[0]->GetName(), L"XMLElement");
    EXPECT_EQ(root.GetName(), L"XMLElement");
    root.deleteChildren(children);
    EXPECT_TRUE(children.empty());
}

TEST(XMLElement, RootIsTheFirstElementAfterDeclarationAndComments) {
    XMLElement root;
    root.parseString("<?xml version=\"1.0\"?>\n<!-- note -->\n<c2m><orid>7</orid><x/><orid>8</orid></c2m>");
    EXPECT_EQ(root.getName(), "c2m");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"orid", "x", "orid"}));
}

TEST(XMLElement, ContentsAreOnlyALeadingTextNode) {
    struct Case {
        const char* xml;
        const char* contents;
    } cases[] = {
        {"<a><!-- c -->text</a>", ""}, // a comment comes first
        {"<a><b/>tail</a>", ""},       // text after a child is not seen
        {"<a></a>", ""},
        {"<a/>", ""},
        {"<a>&lt;b&gt; &amp;</a>", "<b> &"},
        {"<a>\t one two \r\n</a>", "one two"},
    };
    for (const Case& c : cases) {
        XMLElement root;
        root.parseString(c.xml);
        // The name is checked first, so an empty content is known to come from a parsed element
        // and not from a refused text.
        EXPECT_EQ(root.getName(), "a") << c.xml;
        EXPECT_EQ(root.getContents(), c.contents) << c.xml;
    }
}

TEST(XMLElement, MalformedTextGivesNoElementAndOneLogLine) {
    const char* const texts[] = {
        "",
        "<?xml version=\"1.0\"?>",
        "<!-- only a comment -->",
        "plain text",
        "<a><b>1</b>",        // cut short
        "<a><b>1</a>",        // mismatched end tag
        "<c2m><orid>7</orid", // truncated mid-tag
        "<a x=\"1></a>",
    };
    for (const char* text : texts) {
        // Made anew for each text, so the count of one belongs to this parse alone.
        fw::test::LogCapture capture;
        XMLElement root;
        root.parseString(text);
        EXPECT_EQ(capture.Count(L"Info: Bad XML Format"), 1) << text;
        EXPECT_EQ(root.getName(), "") << text;
        EXPECT_EQ(root.getContents(), "") << text;
        EXPECT_TRUE(ChildNames(root).empty()) << text;
    }
}

TEST(XMLElement, ChildWrappersPointIntoTheParsedTree) {
    XMLElement root;
    root.parseString("<a><b><c>deep</c></b><d>2</d></a>");
    std::vector<XMLElement*> children{nullptr};
    children.clear();
    root.enumerateChildren(children);
    root.enumerateChildren(children); // appends; earlier wrappers stay
    // Two children listed twice: b, d, b, d.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(ChildNames(*children[0]), std::vector<std::string>{"c"});
    delete children[1]; // deleting a wrapper leaves the tree alone
    // The deleted pointer has to leave the vector before deleteChildren goes through the rest, or
    // it would be deleted a second time.
    children.erase(children.begin() + 1);
    root.deleteChildren(children);
    EXPECT_TRUE(children.empty());
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b", "d"}));
}

TEST(XMLElement, EmptyObjectsYieldNothing) {
    // One object that never parsed anything and one made from a null pointer must both answer with
    // empty values.
    XMLElement none;
    XMLElement wrapsNull(nullptr);
    for (const XMLElement* e : {&none, &wrapsNull}) {
        EXPECT_EQ(e->getName(), "");
        EXPECT_EQ(e->getContents(), "");
        EXPECT_TRUE(ChildNames(*e).empty());
    }
}

TEST(XMLElement, BytesAboveAsciiAndEmbeddedNulDoNotBreakParsing) {
    XMLElement root;
    const char text[] = "<a>caf\xe9 \xff</a>\0<junk";
    // The explicit length keeps the embedded NUL and what follows it, where a plain char pointer
    // would end the string there; the 1 taken off is the literal's own terminator.
    root.parseString(std::string(text, sizeof text - 1));
    EXPECT_EQ(root.getName(), "a");
    EXPECT_FALSE(root.getContents().empty());
}

TEST(XMLElement, HostileShapesAreRefusedNotFollowed) {
    // Builds elements inside one another: depth 2 gives <a><a></a></a>.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    // Builds one empty element with numbered attributes whose values are a closing bracket, so a
    // scan that takes the first '>' as the end of the tag stops inside the first value. A count of
    // 2 gives <a n0='>' n1='>'/>.
    auto withAttributes = [](int count) {
        std::string text = "<a";
        for (int i = 0; i < count; ++i)
            text += " n" + std::to_string(i) + "='>'";
        return text + "/>";
    };
    // The accepted rows sit right at the limits, 256 levels and 64 attributes, and the refused
    // ones start one above. The comment full of opening brackets shows that those do not count as
    // depth.
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {nested(256), true},
        {"<!--" + std::string(1000, '<') + "-->" + nested(200), true},
        {nested(257), false},
        {std::string(300000, '<') + "a>", false}, // no element: unknown nodes
        {[] {
             // Opening tags alone, far too deep and not closed either.
             std::string t;
             for (int i = 0; i < 300000; ++i)
                 t += "<a>";
             return t;
         }(),
         false},
        // End tags inside a declaration's quoted value are not end tags to the parser.
        {"<a><?xml version=\"1.0\"?></a>", false},
        {"<a><?XML version='1.0'?></a>", false},
        {[] {
             // Each round opens 200 elements and then hides 201 end tags in a quoted value. A scan
             // fooled by the first '>' loses one of them and counts 200 closings, so it returns to
             // depth 1 and never sees more than 201. The real depth grows by 200 a round, to
             // 120001.
             std::string t = "<a>";
             for (int i = 0; i < 600; ++i) {
                 for (int j = 0; j < 200; ++j)
                     t += "<a>";
                 t += "<?xml version=\""; // a scan to the first '>' stops in the first end tag
                 for (int j = 0; j < 201; ++j)
                     t += "</a>";
                 t += "\"?>";
             }
             return t;
         }(),
         false},
        {withAttributes(64), true},
        {withAttributes(65), false},
        {withAttributes(100000), false},
    };
    for (const Case& c : cases) {
        fw::test::LogCapture capture;
        XMLElement root;
        root.parseString(c.text);
        EXPECT_EQ(root.getName(), c.accepted ? "a" : "") << c.text.substr(0, 60);
        // A refusal is logged once whatever the reason, and an accepted text logs nothing.
        EXPECT_EQ(capture.Count(L"Bad XML Format"), c.accepted ? 0 : 1) << c.text.substr(0, 60);
    }
}
