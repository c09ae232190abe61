// A page of a tab bar as the tab bar sees it: whether it holds unsaved edits and whether it may be left.
#pragma once

#include <functional>
#include <string>

// Main queue only.
class TabBarItem {
public:
    virtual ~TabBarItem() = default;
    virtual bool hasUnsavedChanges() const { return false; }
    // Calls the completion (at once or after asking the user) only when the page may be left; never when
    // the user chose to stay.
    virtual void confirmLeaving(std::function<void()> completion) { completion(); }
};

// A page of the settings window's tab bar: adds the title of its tab button.
class PreferencesTabBarItem : public TabBarItem {
public:
    virtual std::string tabTitle() const = 0;
};
