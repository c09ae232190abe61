#include "UI/Main/Flows/ConnectionDetailsWireframe.h"

#include <mutex>

#include "UI/Settings/Advanced/ConnectionDetailsViewController.h"

namespace {

// The storyboard's scenes: the controllers built in code, once for the process.
void loadScenes()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        StoryboardInstantiator::registerScene<ConnectionDetailsViewController>(ConnectionDetailsWireframe::kStoryboardName, [](std::shared_ptr<Provider<HostEntry>> provider, std::shared_ptr<ConnectionDetailsViewModel> viewModel, QWidget* parent) {
            return std::make_unique<ConnectionDetailsViewController>(std::move(provider), std::move(viewModel), parent);
        });
    });
}

}  // namespace

const std::string& ConnectionDetailsWireframe::storyboard()
{
    if (!m_storyboard) {
        loadScenes();
        m_storyboard = kStoryboardName;
    }
    return *m_storyboard;
}

const StoryboardInstantiator& ConnectionDetailsWireframe::instantiator()
{
    if (!m_instantiator)
        m_instantiator.emplace(storyboard());
    return *m_instantiator;
}
