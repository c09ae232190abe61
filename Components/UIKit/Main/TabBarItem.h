// A page of a tab bar as the tab bar sees it (and a tab bar itself, which passes the questions on to its
// shown page): whether it holds unsaved edits and whether it may be left.
#pragma once

#include <functional>

// Main queue only.
class TabBarItem {
public:
    virtual ~TabBarItem() = default;
    virtual bool hasUnsavedChanges() const { return false; }
    // Called before another tab is selected: calls the completion (at once, or after closing a sheet of
    // the page's own or asking the user) only when the page may be left; never when the user chose to stay.
    virtual void confirmLeaving(std::function<void()> completion) { completion(); }
};
