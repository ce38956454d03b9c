#include "screens/PopulationServlet.h"

#include "screens/ServletReader.h"

PopulationServlet::PopulationServlet() {
    SetName(L"PopulationServlet");
    PopulationReader.SetPath("RoomListServlet?type=pop");
    PopulationReader.SetRefreshFlag(true);
}
PopulationServlet::~PopulationServlet() = default;

// built with the lobby data
void PopulationServlet::Update() {}
