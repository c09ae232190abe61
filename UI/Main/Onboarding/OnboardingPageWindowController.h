// The onboarding window: a top-level window that holds the page controller as its content; the flow
// gives it its size, its white background and its title.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

// Main queue only. A top-level window; its owner deletes it.
class OnboardingPageWindowController final : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "OnboardingPageWindowController"; }
    static constexpr bool kIsWindowController = true;
    static constexpr const char* kAccessibilityIdentifier = "OnboardingPage-Window";

    OnboardingPageWindowController();

    // Takes the content over, filling the window.
    void setContentViewController(QWidget* content);
    QWidget* contentViewController() const { return m_content; }
    // Called whenever the window closes (its close button, close()), before it hides.
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Main queue only; a child.
    QWidget* m_content = nullptr;
};
