#pragma once
// One XML element of a parsed text, over TinyXML. The object that parsed a text owns the
// tree; wrappers made for its children point into that tree and own nothing.

#include "framework/core/Debug.h"

#include <string>
#include <tinyxml.h>
#include <vector>

class XMLElement : public Debug {
public:
    XMLElement();
    explicit XMLElement(TiXmlElement* element);
    virtual ~XMLElement();
    XMLElement(const XMLElement&) = delete;
    XMLElement& operator=(const XMLElement&) = delete;
    // "XMLElement" unless given another: a lobby line makes a wrapper per child, so the
    // default name is shared rather than copied into each.
    const std::wstring& GetName() const override;

    void parseString(const std::string& text);

    std::string getName() const;
    std::string getContents() const;
    // Appends one new wrapper per child element; the caller owns them.
    void enumerateChildren(std::vector<XMLElement*>& children) const;
    void deleteChildren(std::vector<XMLElement*>& children) const;

private:
    TiXmlDocument _document;
    TiXmlElement* _element = nullptr;
};
