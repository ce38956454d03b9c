#pragma once
// Small text helpers shared by the library's parsers and cipher (8-bit strings).

#include <map>
#include <string>
#include <vector>

class XMLElement;

// Name-to-text map filled from an element's children.
class StringMap : public std::map<std::string, std::string> {
public:
    // The trimmed text under the key; an absent key is added with an empty text.
    std::string LookupValue(const std::string& key);
};

std::string Trim(const std::string& text);
// Fall back whenever the text holds no number at all.
int ToInt(const char* text, int fallback);
float ToFloat(const char* text, float fallback);
void ChildrenToMap(const XMLElement& element, StringMap& map);
// Returns how many pieces were appended.
int Split(const std::string& text, const std::string& delimiter, std::vector<std::string>& pieces,
          bool keepDelimiters = false);
std::string Join(const std::vector<std::string>& texts);
