// The content of the main container until the main tab bar comes: an empty root in the windows' light
// look, at the fixed content size.
#pragma once

#include <QWidget>

class MainTabBarRoot : public QWidget {
public:
    static constexpr const char* kAccessibilityIdentifier = "MainTabBar-Root";
    explicit MainTabBarRoot(QWidget* parent = nullptr);
};
