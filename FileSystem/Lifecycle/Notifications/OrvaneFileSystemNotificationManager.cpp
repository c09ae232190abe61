#include "FileSystem/Lifecycle/Notifications/OrvaneFileSystemNotificationManager.h"

OrvaneFileSystemNotificationManager::OrvaneFileSystemNotificationManager(
    std::map<std::string, std::shared_ptr<OrvaneFileSystemOperation>> operations)
{
    MutexLock lock(m_mutex);
    for (auto& [name, operation] : operations)
        if (operation)
            m_operations[name] = std::move(operation);
}

bool OrvaneFileSystemNotificationManager::addOperation(std::shared_ptr<OrvaneFileSystemOperation> operation)
{
    if (!operation)
        return false;
    auto name = operation->name();
    MutexLock lock(m_mutex);
    m_operations[name] = std::move(operation);
    return true;
}

bool OrvaneFileSystemNotificationManager::performOperation(const nlohmann::json& params, Error* error)
{
    if (!params.is_object() || !params.contains("name") || !params["name"].is_string())
        return false;
    std::shared_ptr<OrvaneFileSystemOperation> operation;
    {
        MutexLock lock(m_mutex);
        auto found = m_operations.find(params["name"].get<std::string>());
        if (found == m_operations.end())
            return false;
        operation = found->second;
    }
    return operation->execute(params, error);
}
