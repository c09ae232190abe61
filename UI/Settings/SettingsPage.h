// One page of the settings window's tab bar: its widget and its answers as a tab-bar item (often the
// same object).
#pragma once

#include <QWidget>

#include "Components/UIKit/Main/PreferencesTabBarItem.h"

struct SettingsPage {
    QWidget* widget = nullptr;              // owned by the tab bar's page area once added
    PreferencesTabBarItem* item = nullptr;  // lives as long as the widget
};
