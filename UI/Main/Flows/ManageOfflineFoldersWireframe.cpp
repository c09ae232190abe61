/*
 * Registers a factory that builds the offline-folders controller from a provider, a view model and
 * a parent widget, under the storyboard name the wireframe passes to its base.
 */
#include "UI/Main/Flows/ManageOfflineFoldersWireframe.h"

#include <mutex>

#include "UI/Settings/OfflineFolders/ManageOfflineFoldersViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    // If registration throws, the flag stays unset and the next call tries again.
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<ManageOfflineFoldersViewController>(ManageOfflineFoldersWireframe::kStoryboardName, [](std::shared_ptr<Provider<OfflineFoldersEntry>> provider, std::shared_ptr<ManageOfflineFoldersViewModel> viewModel,
           QWidget* parent) { return std::make_unique<ManageOfflineFoldersViewController>(std::move(provider), std::move(viewModel), parent); });
    });
}

}  // namespace

ManageOfflineFoldersWireframe::ManageOfflineFoldersWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
