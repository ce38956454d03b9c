/*
 * Reads a page in one forward pass and returns its links, forms and first refresh address, without
 * building a tree. ScanPage moves a single position through the text, and ReadTag advances that
 * position past each tag while gathering the attributes. Values are entity-decoded as the tag is
 * read, while link text is gathered raw and decoded when the link ends. Searches that ignore case
 * run on a lowercased copy, whose indices fit the original because Lower changes bytes one for
 * one.
 */
#include "vistrel/HtmlScan.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace vistrel {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative char values, which
// UTF-8 bytes can be.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    const std::string::size_type b = s.find_first_not_of(" \t\r\n\f");
    if (b == std::string::npos)
        return std::string();
    // A character other than white space exists here, so the backward search cannot come back as
    // npos.
    return s.substr(b, s.find_last_not_of(" \t\r\n\f") - b + 1);
}

// Encodes one code point as one to four bytes: 0x20AC takes the three-byte branch and gives E2 82
// AC.
std::string Utf8(unsigned long cp) {
    std::string out;
    // Zero, surrogates and values past the Unicode range become the replacement character, so a
    // numeric entity cannot put a NUL byte or an invalid sequence into the text.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

struct Tag {
    std::string name; // lower case; "/a" for a closing tag
    std::map<std::string, std::string> attrs;
};

// The tag starting at html[pos] == '<'; pos moves past its '>'.
Tag ReadTag(const std::string& html, std::size_t& pos) {
    Tag tag;
    std::size_t i = pos + 1;
    const std::size_t n = html.size();
    // start stays before the slash, so "</A>" is named "/a" and ScanPage can tell closing tags by
    // name alone.
    std::size_t start = i;
    if (i < n && html[i] == '/')
        ++i;
    while (i < n && (std::isalnum(static_cast<unsigned char>(html[i])) || html[i] == '-'))
        ++i;
    tag.name = Lower(html.substr(start, i - start));
    while (i < n && html[i] != '>') {
        // A slash between attributes is skipped like a space, so "<br/>" leaves no attribute
        // behind.
        if (std::isspace(static_cast<unsigned char>(html[i])) || html[i] == '/') {
            ++i;
            continue;
        }
        start = i;
        while (i < n && !std::isspace(static_cast<unsigned char>(html[i])) && html[i] != '=' && html[i] != '>' &&
               html[i] != '/')
            ++i;
        const std::string name = Lower(html.substr(start, i - start));
        while (i < n && std::isspace(static_cast<unsigned char>(html[i])))
            ++i;
        std::string value;
        if (i < n && html[i] == '=') {
            ++i;
            while (i < n && std::isspace(static_cast<unsigned char>(html[i])))
                ++i;
            if (i < n && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i++];
                const std::size_t close = html.find(quote, i);
                // A value whose quote is not closed runs to the end of the page.
                const std::size_t end = close == std::string::npos ? n : close;
                value = html.substr(i, end - i);
                i = end == n ? n : end + 1;
            } else {
                start = i;
                // A slash does not end an unquoted value, so href=/a/b stays whole.
                while (i < n && !std::isspace(static_cast<unsigned char>(html[i])) && html[i] != '>')
                    ++i;
                value = html.substr(start, i - start);
            }
        }
        if (name.empty()) {
            ++i;
            continue;
        }
        // emplace keeps the first of two attributes with the same name. An attribute without a
        // value is stored as an empty string, so presence tests such as the one for "checked" go
        // through count and not through the value.
        tag.attrs.emplace(name, DecodeEntities(value));
    }
    pos = i < n ? i + 1 : n;
    return tag;
}

// Gives an empty string both for a missing attribute and for an empty one; callers that must tell
// them apart look in attrs.
std::string Attr(const Tag& tag, const char* name) {
    const auto it = tag.attrs.find(name);
    return it == tag.attrs.end() ? std::string() : it->second;
}

// A space is written only when another visible character follows, which also drops white space at
// both ends: " Buy \n now " becomes "Buy now".
std::string CollapseSpace(const std::string& text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        if (space && !out.empty())
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// "0; url=link://x" or "0;URL='x'" -> the address.
std::string RefreshAddress(const std::string& content) {
    const std::string lower = Lower(content);
    std::string::size_type at = lower.find("url");
    if (at == std::string::npos)
        return std::string();
    at = lower.find('=', at);
    if (at == std::string::npos)
        return std::string();
    // Cut from the original content, since the lowercased copy would change the case of the
    // address.
    std::string address = Trim(content.substr(at + 1));
    if (!address.empty() && (address[0] == '\'' || address[0] == '"')) {
        const char quote = address[0];
        // For 'x' the closing quote is at 2, so one character is taken. Without a closing quote
        // the count is npos - 1, which substr limits to the rest of the string.
        address = address.substr(1, address.find(quote, 1) - 1);
    }
    return Trim(address);
}

} // namespace

// Works in one pass and never reads its own output again, so "&amp;lt;" becomes "&lt;" and not
// "<".
std::string DecodeEntities(const std::string& text) {
    static const std::map<std::string, std::string> NAMED = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t semi = text.find(';', i);
        // The semicolon may be at most 10 places after the ampersand, leaving 9 characters for the
        // name; otherwise the ampersand is ordinary text.
        if (semi == std::string::npos || semi - i > 10) {
            out += text[i];
            continue;
        }
        const std::string name = text.substr(i + 1, semi - i - 1);
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            char* end = nullptr;
            const unsigned long cp = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // The number counts only if strtoul used every digit; "&#12x;" falls through and is
            // kept as written. A number too large for strtoul comes back as its maximum, which
            // Utf8 replaces.
            if (!digits.empty() && end && *end == '\0') {
                out += Utf8(cp);
                i = semi;
                continue;
            }
        } else if (const auto it = NAMED.find(name); it != NAMED.end()) {
            out += it->second;
            i = semi;
            continue;
        }
        out += text[i];
    }
    return out;
}

PageScan ScanPage(const std::string& html) {
    PageScan scan;
    const std::string lower = Lower(html);
    // Pointers into scan's vectors: nothing is added to a vector while its pointer is held.
    PageLink* openLink = nullptr;
    std::string linkText;
    PageForm* openForm = nullptr;
    std::size_t pos = 0;
    while (pos < html.size()) {
        const std::size_t lt = html.find('<', pos);
        const std::size_t textEnd = lt == std::string::npos ? html.size() : lt;
        // Text is gathered across inner tags, so "<a href=x>Buy <b>now</b></a>" gives "Buy now".
        if (openLink)
            linkText += html.substr(pos, textEnd - pos);
        if (lt == std::string::npos)
            break;
        pos = lt;
        if (html.compare(pos, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", pos + 4);
            // A comment that is not closed takes the rest of the page with it.
            pos = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        const Tag tag = ReadTag(html, pos);
        // The contents are skipped as a whole, because a "<" in a script would otherwise be read
        // as a tag.
        if (tag.name == "script" || tag.name == "style") {
            const std::string close = "</" + tag.name;
            const std::size_t end = lower.find(close, pos);
            // Stops at the closing tag, not after it; the next round reads it as "/script" or
            // "/style", which matches no branch.
            pos = end == std::string::npos ? html.size() : end;
            continue;
        }
        if (tag.name == "a" || tag.name == "/a" || tag.name == "area") {
            // A new link also ends the one still open. This must come before the push_back below,
            // which may move the vector's elements and leave openLink dangling.
            if (openLink) {
                openLink->text = CollapseSpace(DecodeEntities(linkText));
                openLink = nullptr;
            }
            // An "a" without href is only an anchor and opens no link.
            if (tag.name != "/a" && tag.attrs.count("href")) {
                scan.links.push_back(PageLink{std::string(), Trim(Attr(tag, "href"))});
                if (tag.name == "a") {
                    openLink = &scan.links.back();
                    linkText.clear();
                } else {
                    scan.links.back().text = Attr(tag, "alt");
                }
            }
        } else if (tag.name == "form") {
            scan.forms.push_back(PageForm{Trim(Attr(tag, "action")), Lower(Attr(tag, "method")), {}});
            // A missing or unknown method counts as "get", so callers meet only the two values.
            if (scan.forms.back().method != "post")
                scan.forms.back().method = "get";
            // Taken again after each push_back, so a second form without a "/form" in between
            // simply becomes the open one.
            openForm = &scan.forms.back();
        } else if (tag.name == "/form") {
            openForm = nullptr;
        } else if (tag.name == "input" && openForm) {
            const std::string type = Lower(Attr(tag, "type"));
            const std::string name = Attr(tag, "name");
            const bool checkable = type == "checkbox" || type == "radio";
            // Buttons and file inputs are left out, as are unnamed inputs and boxes that are not
            // checked. A checked box without a value attribute sends "on", while one with value=""
            // sends the empty string.
            if (!name.empty() && type != "submit" && type != "button" && type != "image" && type != "reset" &&
                type != "file" && (!checkable || tag.attrs.count("checked")))
                openForm->fields.emplace_back(name, tag.attrs.count("value") || !checkable ? Attr(tag, "value") : "on");
        } else if (tag.name == "textarea" && openForm) {
            // The content is taken as raw text up to the closing tag, so markup inside it adds no
            // links or fields; only entities are decoded.
            const std::size_t end = lower.find("</textarea", pos);
            const std::size_t stop = end == std::string::npos ? html.size() : end;
            if (!Attr(tag, "name").empty())
                openForm->fields.emplace_back(Attr(tag, "name"), DecodeEntities(html.substr(pos, stop - pos)));
            pos = stop;
        } else if (tag.name == "meta" && Lower(Attr(tag, "http-equiv")) == "refresh" && scan.refresh.empty()) {
            scan.refresh = RefreshAddress(Attr(tag, "content"));
        }
    }
    // The page ended inside a link, which still gets the text gathered so far.
    if (openLink)
        openLink->text = CollapseSpace(DecodeEntities(linkText));
    return scan;
}

} // namespace vistrel
