/*
 * Registers one page factory whose collaborators all come from the code that instantiates the
 * scene, so the wireframe itself stores none of them.
 */
#include "UI/Main/Flows/ConnectedFoldersWireframe.h"

#include <mutex>

#include "UI/Settings/Advanced/ConnectedFoldersViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        // The shared pointers arrive by value and are moved on, which hands over the factory's
        // references; the parent stays a plain pointer.
        StoryboardInstantiator::registerScene<ConnectedFoldersViewController>(ConnectedFoldersWireframe::kStoryboardName, [](std::shared_ptr<Provider<ConnectedFoldersEntry>> provider, std::shared_ptr<ConnectedFoldersViewModel> viewModel,
           std::shared_ptr<ConnectedFolderPickerDialog> picker, QWidget* parent) {
            return std::make_unique<ConnectedFoldersViewController>(std::move(provider), std::move(viewModel), std::move(picker), parent);
        });
    });
}

}  // namespace

ConnectedFoldersWireframe::ConnectedFoldersWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
