// The about window's content: the application's name, the version with its build type, the copyright line,
// an "update available" link while a newer version exists, and the acknowledgments link. The flow that
// builds the window configures it with its model and the theme; until then it shows only its fixed texts.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Components/UIKit/About/AboutViewModel.h"

class QLabel;
class QPushButton;
class Theme;
class ThemeProvider;
class ThemeToken;

// Main queue only. The content of the about window (AboutViewWindowController); keeps its model.
class AboutViewController : public QWidget {
public:
    static constexpr const char* kAccessibilityIdentifier = "AboutView";
    // The storyboard scene's identifier: the bare class name (the window's scene makes it as its content).
    static std::string storyboardIdentifier() { return "AboutViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(QWidget*)>;

    explicit AboutViewController(QWidget* parent = nullptr);
    ~AboutViewController() override;

    // Takes the model (its version, the update link, the acknowledgments link through its flow) and follows
    // the provider's theme from now on; every check result of the updater updates the contents again.
    void configure(std::shared_ptr<AboutViewModel> viewModel, std::shared_ptr<ThemeProvider> themeProvider);
    // The version, the update link and the copyright line of this year, from the model (none: nothing).
    void updateContents();

    const std::shared_ptr<AboutViewModel>& viewModel() const { return m_viewModel; }
    const std::shared_ptr<ThemeProvider>& themeProvider() const { return m_themeProvider; }

private:
    void applyTheme(const Theme& theme);

    // Set once in the constructor.
    QLabel* m_titleLabel;
    QLabel* m_versionLabel;
    QLabel* m_copyrightLabel;
    QPushButton* m_updateButton;
    QPushButton* m_acknowledgmentsButton;
    const std::shared_ptr<QPointer<AboutViewController>> m_themeOwner;
    // Main queue only; set by configure().
    std::shared_ptr<AboutViewModel> m_viewModel;
    std::shared_ptr<ThemeProvider> m_themeProvider;
    std::unique_ptr<ThemeToken> m_themeToken;
};
