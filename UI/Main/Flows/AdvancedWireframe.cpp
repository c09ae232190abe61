/*
 * Maps two controller types to factories under one storyboard name; the constructor only hands the
 * base a pointer to that registration step.
 */
#include "UI/Main/Flows/AdvancedWireframe.h"

#include <mutex>

#include "UI/Settings/Advanced/AdvancedContainerViewController.h"
#include "UI/Settings/Advanced/AdvancedViewWindowController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    // The flag is shared by all instances, so a later call registers nothing again; had the lambda
    // thrown, the flag would stay unset and the next call would retry.
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<AdvancedViewWindowController>(AdvancedWireframe::kStoryboardName, [](const std::string& driveName) {
            return std::make_unique<AdvancedViewWindowController>(driveName);
        });
        StoryboardInstantiator::registerScene<AdvancedContainerViewController>(AdvancedWireframe::kStoryboardName, [](QWidget* parent) {
            return std::make_unique<AdvancedContainerViewController>(parent);
        });
    });
}

}  // namespace

AdvancedWireframe::AdvancedWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
