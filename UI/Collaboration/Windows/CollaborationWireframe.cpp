/*
 * Registers the builders of the three co-editing windows under the storyboard name "Collaboration"
 * and gives the registration function to the StoryboardWireframe base. Callers then make a
 * short-lived CollaborationWireframe and ask its instantiator for a window by type.
 */
#include "UI/Collaboration/Windows/CollaborationWireframe.h"

#include <mutex>

#include "UI/Collaboration/Windows/CollaborationSessionViewController.h"
#include "UI/Collaboration/Windows/CollaborationViewController.h"
#include "UI/Collaboration/Windows/ConfirmationViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    // A new wireframe is made for each window shown, and each passes loadScenes() to its base, so
    // the flag has to outlive them all. It keeps the scenes from being registered again; should a
    // registration throw, call_once lets the next call try again.
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        // The presentation and the answers come in by value and are moved on, so the window gets
        // objects of its own rather than references into the caller.
        StoryboardInstantiator::registerScene<CollaborationViewController>(CollaborationWireframe::kStoryboardName, [](CollaborationDialogPresentation presentation, CollaborationWindows::DialogAnswers answers) {
            return std::make_unique<CollaborationViewController>(std::move(presentation), std::move(answers));
        });
        StoryboardInstantiator::registerScene<CollaborationSessionViewController>(CollaborationWireframe::kStoryboardName, [](std::shared_ptr<CollaborationSessionViewModel> viewModel, CollaborationSessionViewController::Actions actions) {
            return std::make_unique<CollaborationSessionViewController>(std::move(viewModel), std::move(actions));
        });
        StoryboardInstantiator::registerScene<ConfirmationViewController>(CollaborationWireframe::kStoryboardName, [](const std::string& title, const std::string& body, const std::string& confirmTitle, const std::string& cancelTitle,
           std::function<void()> confirm, std::function<void()> cancel) {
            return std::make_unique<ConfirmationViewController>(title, body, confirmTitle, cancelTitle, std::move(confirm), std::move(cancel));
        });
    });
}

}  // namespace

// The function's address is passed, not its result: nothing is registered in this initialiser, and
// the base decides when to call it.
CollaborationWireframe::CollaborationWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
