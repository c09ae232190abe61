// A drive's advanced window: the title "Advanced" over the tab bar of its pages, with the in-window alert
// line at the bottom, 570 x 420. The window's flow lists the pages and shows it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

class QLabel;
class PreferencesTabBarViewController;

// Main queue only. A top-level window; its owner deletes it.
class AdvancedViewWindowController final : public QWidget {
public:
    static constexpr const char* kWindowIdentifier = "HostView-Window";
    static constexpr int kWidth = 570;
    static constexpr int kHeight = 420;
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "AdvancedViewWindowController"; }
    static constexpr bool kIsWindowController = true;
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(const std::string& driveName)>;

    explicit AdvancedViewWindowController(const std::string& driveName);

    PreferencesTabBarViewController& tabBar() const { return *m_tabBar; }
    QLabel& alertBanner() const { return *m_alertBanner; }

private:
    // Set once in the constructor (children of the window).
    PreferencesTabBarViewController* m_tabBar;
    QLabel* m_alertBanner;
};
