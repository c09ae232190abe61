#include "UI/Main/Flows/PreferencesWireframe.h"

#include <mutex>

#include "UI/Settings/BandwidthPreferencesGroup.h"
#include "UI/Settings/CollaborationDeprecatedPreferencesGroup.h"
#include "UI/Settings/LanguagePreferencesGroup.h"
#include "UI/Settings/PreferencesViewController.h"
#include "UI/Settings/ProxyPreferencesGroup.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<PreferencesViewController>(PreferencesWireframe::kStoryboardName, [](std::shared_ptr<PreferencesViewModel> viewModel, QWidget* parent) {
            return std::make_unique<PreferencesViewController>(std::move(viewModel), parent);
        });
        StoryboardInstantiator::registerScene<ProxyPreferencesGroup>(PreferencesWireframe::kStoryboardName, [](std::shared_ptr<PreferencesViewModel> viewModel, PreferencesGroupsContainer& container, QWidget* parent) {
            return std::make_unique<ProxyPreferencesGroup>(std::move(viewModel), container, parent);
        });
        StoryboardInstantiator::registerScene<BandwidthPreferencesGroup>(PreferencesWireframe::kStoryboardName, [](std::shared_ptr<PreferencesViewModel> viewModel, PreferencesGroupsContainer& container, QWidget* parent) {
            return std::make_unique<BandwidthPreferencesGroup>(std::move(viewModel), container, parent);
        });
        StoryboardInstantiator::registerScene<LanguagePreferencesGroup>(PreferencesWireframe::kStoryboardName, [](std::shared_ptr<PreferencesViewModel> viewModel, PreferencesGroupsContainer& container, QWidget* parent) {
            return std::make_unique<LanguagePreferencesGroup>(std::move(viewModel), container, parent);
        });
        StoryboardInstantiator::registerScene<CollaborationDeprecatedPreferencesGroup>(PreferencesWireframe::kStoryboardName, [](std::shared_ptr<PreferencesViewModel> viewModel, PreferencesGroupsContainer& container, QWidget* parent) {
            return std::make_unique<CollaborationDeprecatedPreferencesGroup>(std::move(viewModel), container, parent);
        });
    });
}

}  // namespace

PreferencesWireframe::PreferencesWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
