#pragma once
// The population counts of the main menu.

#include "framework/core/Debug.h"

#include <string>

class PopulationServlet : public Debug {
public:
    // Points the population reader at its query and asks for a refresh.
    PopulationServlet();
    ~PopulationServlet() override;

    // Takes the newest reply of the population reader, when there is one.
    void Update();

    int solo = 0;
    int qc = 0;
    int team = 0;
    int newq = 0;
    std::string lu;
    std::string nrd;
};
