// A page of the preferences or Advanced tab bar: a tab bar page with the title of its button.
#pragma once

#include <string>

#include "Components/UIKit/Main/TabBarItem.h"

// Main queue only.
class PreferencesTabBarItem : public TabBarItem {
public:
    virtual std::string tabTitle() const = 0;
};
