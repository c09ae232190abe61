// A drive's advanced window, 570 x 420: its content (the container with the title and the tab bar of the
// drive's pages) over the in-window alert line at the bottom. The window's flow makes the content and
// shows the window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

class QLabel;
class QVBoxLayout;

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

    // Takes the content over, above the alert line (in place of none: set once).
    void setContentViewController(QWidget* content);
    QWidget* contentViewController() const { return m_content; }
    QLabel& alertBanner() const { return *m_alertBanner; }

private:
    // Set once in the constructor (children of the window).
    QVBoxLayout* m_layout;
    QLabel* m_alertBanner;
    // Main queue only.
    QWidget* m_content = nullptr;
};
