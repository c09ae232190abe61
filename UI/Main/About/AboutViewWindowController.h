// The about window, 320 x 220: a window of its own whose content is the about view controller. The
// "About" storyboard's scene builds the window with its content; the main tab bar's flow shows it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "Components/UIKit/About/AboutViewModel.h"

class QVBoxLayout;

// Main queue only. A top-level window; its owner deletes it, and it owns its content.
class AboutViewWindowController final : public QWidget {
public:
    static constexpr const char* kWindowIdentifier = "AboutView-Window";
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 220;
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "AboutViewWindowController"; }
    static constexpr bool kIsWindowController = true;
    // The scene makes the window and its content, still to be configured.
    using StoryboardScene = std::function<std::unique_ptr<QWidget>()>;

    AboutViewWindowController();

    // Takes the content over, filling the window (in place of none: set once).
    void setContentViewController(QWidget* content);
    QWidget* contentViewController() const { return m_content; }

private:
    // Set once in the constructor (child of the window).
    QVBoxLayout* m_layout;
    // Main queue only.
    QWidget* m_content = nullptr;
};
