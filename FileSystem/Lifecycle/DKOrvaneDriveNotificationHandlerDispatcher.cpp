#include "FileSystem/Lifecycle/DKOrvaneDriveNotificationHandlerDispatcher.h"

#include "Common/Logger/Logger.h"

void DKOrvaneDriveNotificationHandlerDispatcher::registerHandler(const std::string& name, Handler handler)
{
    MutexLock lock(m_mutex);
    m_handlers[name] = std::move(handler);
}

void DKOrvaneDriveNotificationHandlerDispatcher::registerFileSystemOperation(
    std::shared_ptr<OrvaneFileSystemOperation> operation)
{
    {
        MutexLock lock(m_mutex);
        m_operations[operation->name()] = std::move(operation);
        if (m_handlers.contains(kFileSystemInfo))
            return;
    }
    registerHandler(kFileSystemInfo, [this](const nlohmann::json& params) { runFileSystemOperation(params); });
}

bool DKOrvaneDriveNotificationHandlerDispatcher::dispatch(const DKIPCTransportNotificationProtocol& notification)
{
    auto name = notification.name();
    if (!name)
        return false;
    return dispatch(*name, notification.params());
}

bool DKOrvaneDriveNotificationHandlerDispatcher::dispatch(const std::string& name, const nlohmann::json& params)
{
    Handler handler;
    {
        MutexLock lock(m_mutex);
        auto found = m_handlers.find(name);
        if (found == m_handlers.end())
            return false;
        handler = found->second;
    }
    handler(params);
    return true;
}

void DKOrvaneDriveNotificationHandlerDispatcher::runFileSystemOperation(const nlohmann::json& params)
{
    if (!params.is_object() || !params.contains("name") || !params["name"].is_string())
        return;
    std::shared_ptr<OrvaneFileSystemOperation> operation;
    {
        MutexLock lock(m_mutex);
        auto found = m_operations.find(params["name"].get<std::string>());
        if (found == m_operations.end())
            return;
        operation = found->second;
    }
    Error error;
    if (operation->execute(params, &error))
        Logger::sharedLogger()->info("File-system operation carried out", {{"name", operation->name()}});
}
