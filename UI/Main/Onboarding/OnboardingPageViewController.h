// One page of the onboarding window: its title, its picture and its text, styled by the theme.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QSize>
#include <QWidget>

#include "Components/UIKit/Onboarding/OnboardingPagesModel.h"

class QLabel;
class Theme;
class ThemeProvider;
class ThemeToken;

// Main queue only.
class OnboardingPageViewController final : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "OnboardingPageViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(const OnboardingPage&, std::shared_ptr<ThemeProvider>, QWidget*)>;
    // The page's picture, drawn for this size.
    static constexpr QSize kImageSize{416, 200};

    // themeProvider: none keeps the look.
    OnboardingPageViewController(const OnboardingPage& page, std::shared_ptr<ThemeProvider> themeProvider, QWidget* parent = nullptr);
    ~OnboardingPageViewController() override;

    const OnboardingPage& page() const { return m_page; }
    QLabel& titleLabel() const { return *m_titleLabel; }
    QLabel& descriptionLabel() const { return *m_descriptionLabel; }
    QLabel& imageView() const { return *m_imageView; }

private:
    void applyTheme(const Theme& theme);

    // Set once in the constructor.
    const OnboardingPage m_page;
    QLabel* m_titleLabel;  // children
    QLabel* m_imageView;
    QLabel* m_descriptionLabel;
    const std::shared_ptr<QPointer<OnboardingPageViewController>> m_themeOwner;
    std::unique_ptr<ThemeToken> m_themeToken;
};
