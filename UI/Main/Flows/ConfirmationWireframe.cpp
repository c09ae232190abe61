#include "UI/Main/Flows/ConfirmationWireframe.h"

#include <mutex>

#include "UI/Settings/Drives/ConfirmationDialog.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<ConfirmationDialog>(ConfirmationWireframe::kStoryboardName, [](QWidget* parent) { return std::make_unique<ConfirmationDialog>(parent); });
    });
}

}  // namespace

ConfirmationWireframe::ConfirmationWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
