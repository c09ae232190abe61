#include "UI/Main/Flows/SkippedFilesWireframe.h"

#include <mutex>

#include "UI/SkippedFiles/SkippedFilesViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<SkippedFilesViewController>(SkippedFilesWireframe::kStoryboardName, [](std::shared_ptr<Provider<SkippedFilesEntry>> provider, SkippedFilesViewModel::Collaborators collaborators,
           SkippedFilesViewModel::Flow flow, QWidget* parent) {
            return std::make_unique<SkippedFilesViewController>(std::move(provider), std::move(collaborators), std::move(flow), parent);
        });
    });
}

}  // namespace

SkippedFilesWireframe::SkippedFilesWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
