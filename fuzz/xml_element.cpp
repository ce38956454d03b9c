// Arbitrary bytes to XMLElement::parseString, then a walk of everything it gives back.

#include "comm/StringHelpers.h"
#include "comm/XMLElement.h"

#include "framework/core/Debug.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Walk(const XMLElement& element, int depth) {
    if (depth > 300) // the parser refuses deeper nesting than this
        std::abort();
    const std::string name = element.getName();
    const std::string contents = element.getContents();
    if (Trim(name) != name || Trim(contents) != contents)
        std::abort();
    StringMap map;
    ChildrenToMap(element, map);
    std::vector<XMLElement*> children;
    element.enumerateChildren(children);
    for (const XMLElement* child : children)
        Walk(*child, depth + 1);
    if (map.size() > children.size())
        std::abort();
    element.deleteChildren(children);
    if (!children.empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every malformed input logs; keep it out of the user's state directory.
    Debug::SetLogFile("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XMLElement root;
    root.parseString(std::string(reinterpret_cast<const char*>(data), size));
    Walk(root, 0);
    return 0;
}
