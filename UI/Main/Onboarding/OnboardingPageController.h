// The onboarding window: one page of its group at a time (title, description), the page dots, the back
// and forward buttons, the learn-more link and, on the tutorial's last page, the don't-show-again box.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QSize>
#include <QWidget>

#include "Components/UIKit/Onboarding/OnboardingPagesModel.h"

class QCheckBox;
class QLabel;
class QPushButton;
class PageControl;

// Main queue only. A top-level window of 480 x 539 on white; shares its model with the model's owner.
class OnboardingPageController : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "OnboardingPageController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<OnboardingPagesModel>, QWidget*)>;
    static constexpr const char* kAccessibilityIdentifier = "OnboardingPage-Window";
    // The page's picture, drawn for this size.
    static constexpr QSize kImageSize{416, 200};

    explicit OnboardingPageController(std::shared_ptr<OnboardingPagesModel> model, QWidget* parent = nullptr);
    OnboardingPagesModel& model() { return *m_model; }
    void refreshControls();
    // Called whenever the window closes (its close button, close()), before it hides.
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OnboardingPagesModel> m_model;
    QLabel* m_title;
    QLabel* m_image;
    QLabel* m_description;
    QLabel* m_dots;
    QPushButton* m_next;
    QPushButton* m_back;
    QPushButton* m_learnMore;
    QCheckBox* m_checkbox;
};
