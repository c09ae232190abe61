/*
 * Registers a list page, a configuration dialog and a preferences group as separate scenes of one
 * storyboard. Each is built from its own view model, and the last two also take a callback from
 * the caller.
 */
#include "UI/Main/Flows/DrivesWireframe.h"

#include <mutex>

#include "UI/Main/ConfigureDrive/CollaborationPreferencesGroup.h"
#include "UI/Main/ConfigureDrive/ConfigureDriveViewController.h"
#include "UI/Settings/Drives/DrivesViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<DrivesViewController>(DrivesWireframe::kStoryboardName, [](std::shared_ptr<Provider<DrivesListItem>> provider, std::shared_ptr<DrivesViewModel> viewModel, QWidget* parent) {
            return std::make_unique<DrivesViewController>(std::move(provider), std::move(viewModel), parent);
        });
        // The alert display is passed by reference, so the caller has to have one, and nothing
        // here extends its life. The saved callback takes a string and is moved into the
        // controller.
        StoryboardInstantiator::registerScene<ConfigureDriveViewController>(DrivesWireframe::kStoryboardName, [](std::shared_ptr<ConfigureDriveViewModel> viewModel, AlertDisplay& alerts, std::function<void(const std::string&)> saved,
           QWidget* parent) { return std::make_unique<ConfigureDriveViewController>(std::move(viewModel), alerts, std::move(saved), parent); });
        // This callback has no argument, unlike the saved one above.
        StoryboardInstantiator::registerScene<CollaborationPreferencesGroup>(DrivesWireframe::kStoryboardName, [](std::shared_ptr<CollaborationPreferencesViewModel> viewModel, std::function<void()> changed, QWidget* parent) {
            return std::make_unique<CollaborationPreferencesGroup>(std::move(viewModel), std::move(changed), parent);
        });
    });
}

}  // namespace

DrivesWireframe::DrivesWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
