#include "UI/Main/Flows/HomeWireframe.h"

#include <mutex>

#include "UI/Main/Home/HomeViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<HomeViewController>(HomeWireframe::kStoryboardName, [](QWidget* parent) { return std::make_unique<HomeViewController>(parent); });
    });
}

}  // namespace

HomeWireframe::HomeWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
