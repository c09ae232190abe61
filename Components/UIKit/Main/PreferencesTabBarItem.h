// A page of the settings or Advanced tab bar: a tab bar page with the title of its tab button.
#pragma once

#include <string>

#include "Components/UIKit/Main/TabBarItem.h"

// Main queue only.
class PreferencesTabBarItem : public TabBarItem {
public:
    virtual std::string tabTitle() const = 0;
};
