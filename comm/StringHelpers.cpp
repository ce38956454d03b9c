#include "comm/StringHelpers.h"

#include "comm/XMLElement.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

const char* const BLANKS = " \t\n\r";

// True when atoi would read a number: optional blanks (as the runtime skips them), an
// optional sign, then a digit.
bool HoldsInt(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (std::isspace(*p))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    return std::isdigit(*p) != 0;
}

bool HoldsFloat(const char* text) {
    // Also the runtime's spelled-out forms (inf, nan) and hex forms, which atof reads.
    char* end = nullptr;
    std::strtod(text, &end);
    return end != text;
}

} // namespace

std::string StringMap::LookupValue(const std::string& key) {
    return Trim((*this)[key]);
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(BLANKS);
    return text.substr(first, last - first + 1);
}

int ToInt(const char* text, int fallback) {
    if (text == nullptr || !HoldsInt(text))
        return fallback;
    return std::atoi(text);
}

float ToFloat(const char* text, float fallback) {
    if (text == nullptr || !HoldsFloat(text))
        return fallback;
    const double value = std::atof(text);
    // Out of float's range the narrowing itself is undefined; give the infinity it would round to.
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(value);
}

void ChildrenToMap(const XMLElement& element, StringMap& map) {
    std::vector<XMLElement*> children;
    element.enumerateChildren(children);
    for (const XMLElement* child : children)
        map[Trim(child->getName())] = Trim(child->getContents());
    element.deleteChildren(children);
}

int Split(const std::string& text, const std::string& delimiter, std::vector<std::string>& pieces,
          bool keepDelimiters) {
    int appended = 0;
    auto append = [&](const std::string& piece) {
        if (!piece.empty()) {
            pieces.push_back(piece);
            ++appended;
        }
    };

    std::size_t found = delimiter.empty() ? std::string::npos : text.find(delimiter);
    if (found == std::string::npos) {
        append(text);
        return appended;
    }

    std::vector<std::size_t> at{found};
    for (;;) {
        found = text.find(delimiter, at.back() + delimiter.size() + 1);
        if (found == std::string::npos)
            break;
        at.push_back(found);
    }

    std::string previous = text.substr(0, at[0]);
    append(previous);
    for (std::size_t i = 1; i < at.size(); ++i) {
        const std::size_t from = keepDelimiters ? at[i - 1] : at[i - 1] + delimiter.size();
        previous = text.substr(from, at[i] - from);
        append(previous);
    }
    const std::size_t from = keepDelimiters ? at.back() : at.back() + delimiter.size();
    // Without the kept delimiter, a text that ends on its delimiter repeats the piece before it.
    if (!keepDelimiters && from >= text.size())
        append(previous);
    else
        append(text.substr(from));
    return appended;
}

std::string Join(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += text;
        joined += ' ';
    }
    return joined;
}
