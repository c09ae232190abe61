/*
 * Registers factories for two dialogs, a step completed at most once per process however many
 * wireframes are constructed.
 */
#include "UI/Main/Flows/ConfirmationWireframe.h"

#include <mutex>

#include "UI/Settings/Drives/ConfirmationDialog.h"
#include "UI/Settings/Drives/ProgressDialog.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<ConfirmationDialog>(ConfirmationWireframe::kStoryboardName, [](QWidget* parent) { return std::make_unique<ConfirmationDialog>(parent); });
        // Arguments follow the constructor's order, message before parent; the message is only
        // borrowed by reference for the call.
        StoryboardInstantiator::registerScene<ProgressDialog>(ConfirmationWireframe::kStoryboardName, [](const std::string& message, QWidget* parent) {
            return std::make_unique<ProgressDialog>(message, parent);
        });
    });
}

}  // namespace

ConfirmationWireframe::ConfirmationWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
