// The content of the main container until the main tab bar comes: an empty root in the windows' light
// look, at the fixed content size.
#pragma once

#include <memory>

#include <QWidget>

class MainTabBarViewModel;

class MainTabBarRoot : public QWidget {
public:
    static constexpr const char* kAccessibilityIdentifier = "MainTabBar-Root";
    // With a model the root holds the main tab bar over it; without one it stays empty.
    explicit MainTabBarRoot(QWidget* parent = nullptr, std::shared_ptr<MainTabBarViewModel> viewModel = nullptr);
    // The screen the container holds: the tab bar, or the root itself while it is empty.
    QWidget* contentViewController() const { return m_content; }

private:
    // Set once in the constructor; a child widget.
    QWidget* m_content;
};
