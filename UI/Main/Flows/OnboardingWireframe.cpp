/*
 * Registers four onboarding scenes under one storyboard name: the window, a page, the page
 * controller and a tip. The wireframe's constructor only hands the name and the loader to its
 * base. Each scene is told apart by its controller type, and its factory fixes the arguments an
 * instantiation has to supply.
 */
#include "UI/Main/Flows/OnboardingWireframe.h"

#include <mutex>

#include "UI/Main/Onboarding/OnboardingPageController.h"
#include "UI/Main/Onboarding/OnboardingPageViewController.h"
#include "UI/Main/Onboarding/OnboardingPageWindowController.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        // The only scene here whose factory takes no parent widget.
        StoryboardInstantiator::registerScene<OnboardingPageWindowController>(OnboardingWireframe::kStoryboardName, [] { return std::make_unique<OnboardingPageWindowController>(); });
        StoryboardInstantiator::registerScene<OnboardingPageViewController>(OnboardingWireframe::kStoryboardName, [](const OnboardingPage& page, std::shared_ptr<ThemeProvider> themeProvider, QWidget* parent) {
            return std::make_unique<OnboardingPageViewController>(page, std::move(themeProvider), parent);
        });
        // The model is shared, so the caller can keep its own reference to it while the controller
        // uses it.
        StoryboardInstantiator::registerScene<OnboardingPageController>(OnboardingWireframe::kStoryboardName, [](std::shared_ptr<OnboardingPagesModel> model, QWidget* parent) {
            return std::make_unique<OnboardingPageController>(std::move(model), parent);
        });
        StoryboardInstantiator::registerScene<OnboardingTipViewController>(OnboardingWireframe::kStoryboardName, [](const OnboardingTip& tip, const TipPopoverStyle& style, QWidget* parent) {
            return std::make_unique<OnboardingTipViewController>(tip, style, parent);
        });
    });
}

}  // namespace

OnboardingWireframe::OnboardingWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
