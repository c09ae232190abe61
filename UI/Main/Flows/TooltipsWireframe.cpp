#include "UI/Main/Flows/TooltipsWireframe.h"

#include <mutex>

#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "UI/Kit/Tooltips/SimpleTooltipViewController.h"
#include "UI/Search/SearchTooltips.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<PathTooltipViewController>(TooltipsWireframe::kStoryboardName, [] { return std::make_unique<PathTooltipViewController>(); });
        StoryboardInstantiator::registerScene<DriveTooltipViewController>(TooltipsWireframe::kStoryboardName, [] { return std::make_unique<DriveTooltipViewController>(); });
        StoryboardInstantiator::registerScene<UpdatedByTooltipViewController>(TooltipsWireframe::kStoryboardName, [] { return std::make_unique<UpdatedByTooltipViewController>(); });
        StoryboardInstantiator::registerScene<SimpleTooltipViewController>(TooltipsWireframe::kStoryboardName, [] { return std::make_unique<SimpleTooltipViewController>(); });
        StoryboardInstantiator::registerScene<PopoverTooltipViewController>(TooltipsWireframe::kStoryboardName, [] { return std::make_unique<PopoverTooltipViewController>(); });
    });
}

}  // namespace

TooltipsWireframe::TooltipsWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
