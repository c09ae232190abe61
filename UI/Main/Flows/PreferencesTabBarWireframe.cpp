#include "UI/Main/Flows/PreferencesTabBarWireframe.h"

#include <mutex>

#include "UI/Settings/PreferencesTabBarViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<PreferencesTabBarViewController>(PreferencesTabBarWireframe::kStoryboardName, [](QWidget* parent) { return std::make_unique<PreferencesTabBarViewController>(parent); });
    });
}

}  // namespace

const std::string& PreferencesTabBarWireframe::storyboard()
{
    if (!m_storyboard) {
        loadScenes();
        m_storyboard = kStoryboardName;
    }
    return *m_storyboard;
}

const StoryboardInstantiator& PreferencesTabBarWireframe::instantiator()
{
    if (!m_instantiator)
        m_instantiator.emplace(storyboard());
    return *m_instantiator;
}
