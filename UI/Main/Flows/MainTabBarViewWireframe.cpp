#include "UI/Main/Flows/MainTabBarViewWireframe.h"

#include <mutex>

#include "UI/Main/TabBar/MainTabBarViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<MainTabBarViewController>(MainTabBarViewWireframe::kStoryboardName, [](std::shared_ptr<MainTabBarViewModel> viewModel, QWidget* parent) {
            return std::make_unique<MainTabBarViewController>(std::move(viewModel), parent);
        });
    });
}

}  // namespace

MainTabBarViewWireframe::MainTabBarViewWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
