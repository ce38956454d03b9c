/*
 * Copies a text with three stars in place of whatever stands between the opening and closing tags
 * of one element name.
 */
#include "comm/SecretMask.h"

std::string MaskElementContents(const std::string &text, const std::string &name) {
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    std::size_t start = text.find(open);
    if (start == std::string::npos)
        return text;

    std::string masked;
    std::size_t from = 0;
    while (start != std::string::npos) {
        const std::size_t contents = start + open.size();
        masked.append(text, from, contents - from);
        masked += "***";
        const std::size_t end = text.find(close, contents);
        if (end == std::string::npos)
            return masked;
        // The closing tag is not copied yet; the next append starts with it.
        from = end;
        start = text.find(open, end + close.size());
    }
    masked.append(text, from, std::string::npos);
    return masked;
}
