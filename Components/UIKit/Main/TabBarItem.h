// What every page of a tab bar (and a tab bar itself) answers before another tab is selected.
#pragma once

#include <functional>

// Main queue only.
class TabBarItem {
public:
    virtual ~TabBarItem() = default;
    virtual bool hasUnsavedChanges() const = 0;
    // Called when another tab is to be selected: the page may first close a sheet of its own or ask the
    // user, and runs `proceed` when the switch may go ahead (never, when the user keeps the page).
    virtual void prepareForTabSelection(std::function<void()> proceed) = 0;
};
