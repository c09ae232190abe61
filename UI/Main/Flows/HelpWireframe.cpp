/*
 * Registers the help page and the contact-support form; the page is given its flow and a closing
 * callback, the form just a view model.
 */
#include "UI/Main/Flows/HelpWireframe.h"

#include <mutex>

#include "UI/Settings/ContactSupportViewController.h"
#include "UI/Settings/HelpViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        // The flow is passed as a shared pointer, so the page can keep it alive; a flow holding
        // the page strongly in return would form a cycle.
        StoryboardInstantiator::registerScene<HelpViewController>(HelpWireframe::kStoryboardName, [](std::shared_ptr<OVUILogLevelUpdater> logLevelUpdater, std::shared_ptr<HelpFlowController> flow,
           std::function<void()> closeRootUIContainer, QWidget* parent) {
            return std::make_unique<HelpViewController>(std::move(logLevelUpdater), std::move(flow), std::move(closeRootUIContainer), parent);
        });
        StoryboardInstantiator::registerScene<ContactSupportViewController>(HelpWireframe::kStoryboardName, [](std::shared_ptr<ContactSupportViewModel> viewModel, QWidget* parent) {
            return std::make_unique<ContactSupportViewController>(std::move(viewModel), parent);
        });
    });
}

}  // namespace

HelpWireframe::HelpWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
