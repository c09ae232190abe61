#include "UI/Kit/StoryboardInstantiator.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::map<std::string, StoryboardInstantiator::Factory>> storyboards;  // guarded by mutex
};

Registry& registry()
{
    static Registry instance;  // the application's storyboards: one table for the process
    return instance;
}

}  // namespace

void StoryboardInstantiator::registerController(const std::string& storyboard, const std::string& identifier,
                                                Factory factory)
{
    auto& tables = registry();
    std::lock_guard lock(tables.mutex);
    tables.storyboards[storyboard][identifier] = std::move(factory);
}

bool StoryboardInstantiator::hasScene(const std::string& identifier) const
{
    auto& tables = registry();
    std::lock_guard lock(tables.mutex);
    auto board = tables.storyboards.find(m_storyboard);
    return board != tables.storyboards.end() && board->second.count(identifier) > 0;
}

std::unique_ptr<QWidget> StoryboardInstantiator::make(const std::string& identifier) const
{
    Factory factory;
    {
        auto& tables = registry();
        std::lock_guard lock(tables.mutex);
        auto board = tables.storyboards.find(m_storyboard);
        if (board != tables.storyboards.end()) {
            auto scene = board->second.find(identifier);
            if (scene != board->second.end())
                factory = scene->second;
        }
    }
    return factory ? factory() : nullptr;  // made outside the lock: a factory may build other controllers
}
