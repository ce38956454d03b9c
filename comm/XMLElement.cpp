#include "comm/XMLElement.h"

#include "comm/Log.h"
#include "comm/StringHelpers.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// TinyXML parses and frees nested elements recursively, so a hostile line of many thousand
// open tags would overflow the stack; and it checks each attribute against all earlier ones
// of its element, so a line of a hundred thousand attributes would stall the frame for a
// minute. Real messages nest a few levels and carry few attributes, if any.
const int MAX_DEPTH = 256;
const int MAX_ATTRIBUTES = 64;

bool IsNameStart(unsigned char c) {
    // As the parser sees it: every byte above 126 may start a name.
    return c >= 127 || std::isalpha(c) || c == '_';
}

// Walks the markup the way the parser will meet it (up to the first NUL, as the parser reads
// it), skipping comments, CDATA, declarations and quoted attribute values. It may count more
// than the parser would, never less.
bool TooComplex(const char* text) {
    int depth = 0;
    const char* p = text;
    auto skipPast = [&p](const char* end) {
        const char* found = std::strstr(p, end);
        p = found ? found + std::strlen(end) : p + std::strlen(p);
    };
    while (*p != '\0') {
        if (*p != '<') {
            ++p;
        } else if (p[1] == '!' && std::strncmp(p, "<!--", 4) == 0) {
            skipPast("-->");
        } else if (p[1] == '!' && std::strncmp(p, "<![CDATA[", 9) == 0) {
            skipPast("]]>");
        } else if (p[1] == '?' && depth > 0 && strncasecmp(p + 2, "xml", 3) == 0) {
            // The parser reads a declaration's quoted values past any '>' in them, so end tags
            // hidden there would be counted here and never met there. No message carries a
            // declaration inside an element.
            return true;
        } else if (!IsNameStart(static_cast<unsigned char>(p[1]))) {
            // End tags, declarations and anything the parser keeps as an unknown node.
            if (p[1] == '/' && depth > 0)
                --depth;
            skipPast(">");
        } else {
            ++p;
            char previous = '\0';
            int attributes = 0;
            while (*p != '\0' && *p != '>') {
                if (*p == '"' || *p == '\'') {
                    const char* close = std::strchr(p + 1, *p);
                    if (close == nullptr)
                        return false; // the parser stops here with an error
                    p = close;
                } else if (*p == '=' && ++attributes > MAX_ATTRIBUTES) {
                    return true;
                }
                previous = *p++;
            }
            if (previous != '/' && ++depth > MAX_DEPTH)
                return true;
            if (*p == '>')
                ++p;
        }
    }
    return false;
}

} // namespace

XMLElement::XMLElement() = default;

XMLElement::XMLElement(TiXmlElement* element) : _element(element) {}

const std::wstring& XMLElement::GetName() const {
    static const std::wstring name = L"XMLElement";
    const std::wstring& own = Debug::GetName();
    return own.empty() ? name : own;
}

XMLElement::~XMLElement() = default;

void XMLElement::parseString(const std::string& text) {
    _document.Clear();
    _document.ClearError();
    _element = nullptr;
    if (!TooComplex(text.c_str())) {
        _document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
        // A partly read document is as bad as none: a truncated server message must not be
        // dispatched as if it were whole.
        if (!_document.Error())
            _element = _document.FirstChildElement();
    }
    if (_element == nullptr) {
        _document.Clear();
        Log::info("Bad XML Format");
    }
}

std::string XMLElement::getName() const {
    if (_element == nullptr)
        return std::string();
    return Trim(_element->ValueStr());
}

std::string XMLElement::getContents() const {
    if (_element == nullptr)
        return std::string();
    const TiXmlNode* first = _element->FirstChild();
    if (first == nullptr || first->Type() != TiXmlNode::TINYXML_TEXT)
        return std::string();
    return Trim(first->ValueStr());
}

void XMLElement::enumerateChildren(std::vector<XMLElement*>& children) const {
    if (_element == nullptr)
        return;
    for (TiXmlElement* child = _element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
        children.push_back(new XMLElement(child));
}

void XMLElement::deleteChildren(std::vector<XMLElement*>& children) const {
    while (!children.empty()) {
        delete children.back();
        children.pop_back();
    }
}
