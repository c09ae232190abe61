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
        StoryboardInstantiator::registerScene<AboutViewController>(AboutWireframe::kStoryboardName, [](QWidget* parent) {
            return std::make_unique<AboutViewController>(parent);
        });
        // The window comes with its content, the about view controller of the same storyboard (configured
        // by whoever shows the window).
        StoryboardInstantiator::registerScene<AboutViewWindowController>(AboutWireframe::kStoryboardName, [] {
            auto window = std::make_unique<AboutViewWindowController>();
            auto content = StoryboardInstantiator(AboutWireframe::kStoryboardName)
                               .instantiate<AboutViewController>(static_cast<QWidget*>(window.get()));
            window->setContentViewController(content.release());
            return window;
        });
    });
}

}  // namespace

AboutWireframe::AboutWireframe() : StoryboardWireframe(kStoryboardName, &loadScenes) {}
