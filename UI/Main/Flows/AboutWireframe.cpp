#include "UI/Main/Flows/AboutWireframe.h"

#include <mutex>

#include "UI/Main/About/AboutViewController.h"
#include "UI/Main/About/AboutViewWindowController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<AboutViewController>(AboutWireframe::kStoryboardName, [](std::shared_ptr<AboutViewModel> viewModel, std::function<void()> openAcknowledgments, QWidget* parent) {
            return std::make_unique<AboutViewController>(std::move(viewModel), std::move(openAcknowledgments), parent);
        });
        // The window comes with its content, the about view controller of the same storyboard.
        StoryboardInstantiator::registerScene<AboutViewWindowController>(AboutWireframe::kStoryboardName, [](std::shared_ptr<AboutViewModel> viewModel, std::function<void()> openAcknowledgments) {
            auto window = std::make_unique<AboutViewWindowController>();
            auto content = StoryboardInstantiator(AboutWireframe::kStoryboardName)
                               .instantiate<AboutViewController>(std::move(viewModel), std::move(openAcknowledgments), static_cast<QWidget*>(window.get()));
            window->setContentViewController(content.release());
            return window;
        });
    });
}

}  // namespace

AboutWireframe::AboutWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
