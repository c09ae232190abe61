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

const std::string& MainTabBarViewWireframe::storyboard()
{
    if (!m_storyboard) {
        loadScenes();
        m_storyboard = kStoryboardName;
    }
    return *m_storyboard;
}

const StoryboardInstantiator& MainTabBarViewWireframe::instantiator()
{
    if (!m_instantiator)
        m_instantiator.emplace(storyboard());
    return *m_instantiator;
}
