// The onboarding flows' windows as Qt widgets: the onboarding page window, centred on its screen, its
// window role the group's text form; and the parts a flow of the application is made with (these windows,
// the desktop's URL opener, the co-editing article of the help centre).
#pragma once

#include <memory>
#include <string>

#include "Components/UIKit/Onboarding/OnboardingFlowController.h"

class OnboardingPageController;

// Main queue only; needs the QApplication.
class QtOnboardingPageWindows final : public OnboardingPageWindows {
public:
    QtOnboardingPageWindows();

    // The flow parts over these windows, the default URL opener and the help centre's co-editing article.
    static OnboardingFlowController::Parts flowParts(std::string appVersion);

    std::unique_ptr<OnboardingPageWindow> makeWindow(std::shared_ptr<OnboardingPagesModel> model,
                                                     std::function<void()> willClose) override;
    // False once the application's event loop has been asked to quit.
    bool isApplicationRunning() const override;

private:
    // Set once in the constructor; set to true (main queue) when the application is about to quit.
    const std::shared_ptr<bool> m_quitting;
};
