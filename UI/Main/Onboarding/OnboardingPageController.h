// The onboarding window's content: one page of its group at a time (each page its own view controller),
// the page dots, the back and forward buttons, the learn-more link and, on the tutorial's last page, the
// don't-show-again box.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QSize>
#include <QWidget>

#include "Components/UIKit/Onboarding/OnboardingPagesModel.h"

class QCheckBox;
class QPushButton;
class QStackedWidget;
class OnboardingPageViewController;
class PageControl;

// Main queue only. Shares its model with the model's owner.
class OnboardingPageController : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "OnboardingPageController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<OnboardingPagesModel>, QWidget*)>;
    static constexpr bool kIsPageController = true;
    static constexpr const char* kAccessibilityIdentifier = "OnboardingPage-Content";

    explicit OnboardingPageController(std::shared_ptr<OnboardingPagesModel> model, QWidget* parent = nullptr);
    OnboardingPagesModel& model() { return *m_model; }
    // The pages in page order (taken over as children); reload() shows them.
    void setViewControllers(std::vector<OnboardingPageViewController*> pages);
    const std::vector<OnboardingPageViewController*>& viewControllers() const { return m_viewControllers; }
    void reload();
    // Shows the model's current page and fits the buttons to it.
    void refreshControls();
    // The page shown now (null before reload()).
    OnboardingPageViewController* currentViewController() const;

private:
    // Set once in the constructor.
    const std::shared_ptr<OnboardingPagesModel> m_model;
    QStackedWidget* m_pageContentView;
    PageControl* m_pageControl;
    QPushButton* m_next;
    QPushButton* m_back;
    QPushButton* m_learnMore;
    QCheckBox* m_checkbox;
    // Main queue only; children of the page content view.
    std::vector<OnboardingPageViewController*> m_viewControllers;
};
