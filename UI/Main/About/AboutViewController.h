// The about window's content: the application's name, the version with its build type, the copyright line,
// an "update available" link while a newer version exists, and the acknowledgments link.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "Components/UIKit/About/AboutViewModel.h"

class QLabel;
class QPushButton;

// Main queue only. The content of the about window (AboutViewWindowController); owns its model.
class AboutViewController : public QWidget {
public:
    static constexpr const char* kAccessibilityIdentifier = "AboutView";
    // The storyboard scene's identifier: the bare class name (the window's scene makes it as its content).
    static std::string storyboardIdentifier() { return "AboutViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<AboutViewModel>, std::function<void()>, QWidget*)>;

    // openAcknowledgments: opens the acknowledgments article (may be empty).
    AboutViewController(std::shared_ptr<AboutViewModel> viewModel, std::function<void()> openAcknowledgments,
                        QWidget* parent = nullptr);
    void updateContents();

private:
    // Set once in the constructor.
    const std::shared_ptr<AboutViewModel> m_viewModel;
    QLabel* m_versionLabel;
    QLabel* m_copyrightLabel;
    QPushButton* m_updateButton;
};
