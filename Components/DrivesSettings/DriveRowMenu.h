// The menu of a row of the drives page, by the kind and state of the row: open folder, configure, connect
// or disconnect, remove and advanced, with single-letter key equivalents only in a user-interface test run.
#pragma once

#include <string>
#include <vector>

#include "Components/DrivesSettings/DrivesListItem.h"

// Value type.
struct DriveRowMenuItem {
    enum class Action : int { openFolder, configure, disconnect, connect, remove, advanced, connectPending, removePending, separator };

    Action action = Action::separator;
    std::string title;
    std::string keyEquivalent;  // empty outside a test run

    bool isSeparator() const { return action == Action::separator; }
    bool operator==(const DriveRowMenuItem&) const = default;
};

// Stateless.
class DriveRowMenu {
public:
    static std::vector<DriveRowMenuItem> items(const DrivesListItem& item, bool uiTestsMode);
};
