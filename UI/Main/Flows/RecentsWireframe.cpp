#include "UI/Main/Flows/RecentsWireframe.h"

#include <mutex>

#include "UI/Main/Home/RecentsViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<RecentsViewController>(RecentsWireframe::kStoryboardName, [](const HomeDependencies& dependencies, QWidget* parent) { return std::make_unique<RecentsViewController>(dependencies, parent); });
    });
}

}  // namespace

RecentsWireframe::RecentsWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
