#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"

#include <algorithm>

void DKNamedEventsSyncHandlersDispatcher::registerHandler(std::shared_ptr<DKNamedEventsSyncHandlersProtocol> handler)
{
    MutexLock lock(m_mutex);
    m_handlers.push_back(std::move(handler));
}

void DKNamedEventsSyncHandlersDispatcher::unregisterHandler(const std::shared_ptr<DKNamedEventsSyncHandlersProtocol>& handler)
{
    MutexLock lock(m_mutex);
    std::erase(m_handlers, handler);
}

bool DKNamedEventsSyncHandlersDispatcher::isHandlerRegistered(
    const std::shared_ptr<DKNamedEventsSyncHandlersProtocol>& handler) const
{
    MutexLock lock(m_mutex);
    return std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end();
}

std::optional<nlohmann::json> DKNamedEventsSyncHandlersDispatcher::dispatchEventWithName(const std::string& name,
                                                                                         const nlohmann::json& params,
                                                                                         std::optional<Error>* error)
{
    std::vector<std::shared_ptr<DKNamedEventsSyncHandlersProtocol>> snapshot;
    {
        MutexLock lock(m_mutex);
        snapshot = m_handlers;
    }
    for (const auto& handler : snapshot)
        if (handler->canHandleEventWithName(name))
            return handler->handleEventWithName(name, params, error);
    if (error)
        *error = Error::make(kErrorDomain, -1, "Cannot find handler for eventName: " + name);
    return std::nullopt;
}
