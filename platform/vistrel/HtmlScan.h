#pragma once
// What the headless browser reads of a page: its links, its forms and an automatic
// refresh. Addresses are as written (entities decoded), not yet resolved.

#include <string>
#include <utility>
#include <vector>

namespace vistrel {

struct PageLink {
    std::string text;
    std::string href;
};

struct PageForm {
    std::string action;
    std::string method; // "get" or "post"
    std::vector<std::pair<std::string, std::string>> fields;
};

struct PageScan {
    std::vector<PageLink> links;
    std::vector<PageForm> forms;
    std::string refresh; // the address of <meta http-equiv="refresh" content="N; url=...">
};

PageScan ScanPage(const std::string& html);
// &amp; &lt; &gt; &quot; &apos; &#39; &#x27; ... (others kept as written).
std::string DecodeEntities(const std::string& text);

} // namespace vistrel
