/*
 * Takes the menu's counts from a servlet reply. The constructor aims the shared PopulationReader
 * at its query and requests a load; Update returns at once until there is a reply, then copies the
 * known child elements into the fields. Fields without an element in the reply keep their former
 * values.
 */
#include "screens/PopulationServlet.h"

#include "comm/XMLElement.h"
#include "screens/ServletReader.h"
#include "shell/ZarnMP.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

// The leading decimal integer of a text (blanks skipped, optional sign), 0 without digits;
// values beyond 32 bits are held at the limit.
int LeadingInt(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Compared while still 64 bits wide, since the cast alone would not hold the limit: 3000000000
    // becomes 2147483647.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

PopulationServlet::PopulationServlet() {
    SetName(L"PopulationServlet");
    if (ZarnMP* app = TheApp())
        PopulationReader.SetHost(WS2S(app->GetWebHost()));
    PopulationReader.SetPath("RoomListServlet?type=pop");
    PopulationReader.SetRefreshFlag(true);
}

PopulationServlet::~PopulationServlet() = default;

void PopulationServlet::Update() {
    if (!PopulationReader.GotNewRawData())
        return;
    // Acknowledged before parsing, so the early return below does not leave the reply
    // unacknowledged.
    PopulationReader.ProcessedNewRawData();
    XMLElement* xml = PopulationReader.GetXml();
    if (!xml)
        return;
    std::vector<XMLElement*> children;
    try {
        xml->enumerateChildren(children);
        for (XMLElement* child : children) {
            const std::string name = child->getName();
            if (name == "team")
                team = LeadingInt(child->getContents());
            else if (name == "solo")
                solo = LeadingInt(child->getContents());
            else if (name == "qc")
                qc = LeadingInt(child->getContents());
            else if (name == "newq")
                newq = LeadingInt(child->getContents());
            else if (name == "lu")
                lu = child->getContents();
            else if (name == "nrd")
                nrd = child->getContents();
        }
    } catch (const std::exception& e) {
        // Fields read before the exception keep their new values.
        DebugVar(0, L"XML error in room list. %s", S2WS(e.what()).c_str());
    }
    // Placed after the catch so that the children are handed back when parsing throws, too.
    xml->deleteChildren(children);
}
