// A plain page that stands in for a page whose screen is not plugged in: its tab title over an empty
// area. It never holds the user back.
#pragma once

#include <string>

#include <QWidget>

#include "Components/UIKit/Main/PreferencesTabBarItem.h"

// Main queue only.
class PlaceholderSettingsPage final : public QWidget, public PreferencesTabBarItem {
public:
    // identifier: the page's accessibility identifier (the class name of the page it stands for).
    PlaceholderSettingsPage(std::string title, const std::string& identifier, QWidget* parent = nullptr);
    std::string tabTitle() const override { return m_title; }

private:
    // Set once in the constructor.
    const std::string m_title;
};
