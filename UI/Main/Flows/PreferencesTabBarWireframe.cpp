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

PreferencesTabBarWireframe::PreferencesTabBarWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
