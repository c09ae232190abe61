/*
 * Supplies a single factory that turns a host provider, a view model and a parent widget into the
 * details page.
 */
#include "UI/Main/Flows/ConnectionDetailsWireframe.h"

#include <mutex>

#include "UI/Settings/Advanced/ConnectionDetailsViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    // Concurrent first calls wait here until the registration has finished, so none returns with
    // the scene missing.
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<ConnectionDetailsViewController>(ConnectionDetailsWireframe::kStoryboardName, [](std::shared_ptr<Provider<HostEntry>> provider, std::shared_ptr<ConnectionDetailsViewModel> viewModel, QWidget* parent) {
            return std::make_unique<ConnectionDetailsViewController>(std::move(provider), std::move(viewModel), parent);
        });
    });
}

}  // namespace

ConnectionDetailsWireframe::ConnectionDetailsWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
