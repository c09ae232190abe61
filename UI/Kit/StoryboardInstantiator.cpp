#include "UI/Kit/StoryboardInstantiator.h"

#include <map>

#include "Platform/Dispatch/Mutex.h"

namespace {

struct Registry {
    Mutex mutex;
    std::map<std::string, std::map<std::string, std::any>> storyboards GUARDED_BY(mutex);
};

Registry& registry()
{
    static Registry instance;  // the application's storyboards: one table for the process
    return instance;
}

}  // namespace

void StoryboardInstantiator::registerController(const std::string& storyboard, const std::string& identifier, Factory factory)
{
    registerAny(storyboard, identifier, std::any(std::move(factory)));
}

void StoryboardInstantiator::registerAny(const std::string& storyboard, const std::string& identifier, std::any scene)
{
    auto& tables = registry();
    MutexLock lock(tables.mutex);
    tables.storyboards[storyboard][identifier] = std::move(scene);
}

bool StoryboardInstantiator::hasScene(const std::string& identifier) const
{
    auto& tables = registry();
    MutexLock lock(tables.mutex);
    auto board = tables.storyboards.find(m_storyboard);
    return board != tables.storyboards.end() && board->second.count(identifier) > 0;
}

std::any StoryboardInstantiator::find(const std::string& identifier) const
{
    auto& tables = registry();
    MutexLock lock(tables.mutex);
    auto board = tables.storyboards.find(m_storyboard);
    if (board == tables.storyboards.end())
        return {};
    auto scene = board->second.find(identifier);
    return scene == board->second.end() ? std::any() : scene->second;
}
