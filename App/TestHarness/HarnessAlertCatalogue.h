// The test harness's alerts: every alert dialog the application shows, filled with fixed mock values and
// listed under its label, the identifier the alert walk shows it with. The texts are the production ones,
// read through the string tables' lookups and put together as the application's alerts put them.
#pragma once

#include <string>
#include <vector>

#include "Components/Alerts/MessageProvider.h"

struct HarnessAlert {
    std::string group;
    std::string label;
    MessageProvider message;
};

// Stateless. Main queue (the texts are read from the process's catalogue when the list is made).
class HarnessAlertCatalogue {
public:
    // The groups in walk order ("context menu", ... "G Suite error").
    static const std::vector<std::string>& groups();
    // Every alert, grouped in walk order; within a group in a fixed order of the table's own.
    static std::vector<HarnessAlert> alerts();
};
