#include "UI/Main/Flows/AboutWireframe.h"

#include <mutex>

#include "UI/Main/About/AboutViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<AboutViewController>(AboutWireframe::kStoryboardName, [](std::shared_ptr<AboutViewModel> viewModel, std::function<void()> openAcknowledgments, QWidget* parent) {
            return std::make_unique<AboutViewController>(std::move(viewModel), std::move(openAcknowledgments), parent);
        });
    });
}

}  // namespace

AboutWireframe::AboutWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
