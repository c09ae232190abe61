/*
 * Sits between the server and the services as the server's delegate. A call is logged, matched
 * against the prefix table under the lock, and then run on the chosen target after the lock is
 * released. The dispatcher holds the server and the services strongly, while the server and the
 * default delegate are linked weakly, so server and dispatcher do not keep each other alive.
 */
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"

#include "Common/IPC/OrvaneDriveServer/IPCLogMasking.h"
#include "Common/Logger/DKLogger.h"

std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(
    std::shared_ptr<OrvaneDriveServer> server)
{
    auto dispatcher = std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher>(
        new OrvaneDriveServerIncomingCallsDispatcher(std::move(server)));
    // This cannot move into the constructor: the server takes a weak pointer, which exists only
    // once a shared_ptr owns the dispatcher.
    if (dispatcher->m_server)
        dispatcher->m_server->setDelegate(dispatcher);
    return dispatcher;
}

OrvaneDriveServerIncomingCallsDispatcher::OrvaneDriveServerIncomingCallsDispatcher(std::shared_ptr<OrvaneDriveServer> server)
    : m_server(std::move(server))
{
}

void OrvaneDriveServerIncomingCallsDispatcher::setDelegate(std::shared_ptr<OrvaneDriveServerDelegate> delegate,
                                                           const std::string& prefix)
{
    MutexLock lock(m_mutex);
    m_handlers[prefix] = std::move(delegate);
}

void OrvaneDriveServerIncomingCallsDispatcher::removeDelegateForPrefix(const std::string& prefix)
{
    MutexLock lock(m_mutex);
    m_handlers.erase(prefix);
}

void OrvaneDriveServerIncomingCallsDispatcher::setDefaultDelegate(std::weak_ptr<OrvaneDriveServerDelegate> delegate)
{
    MutexLock lock(m_mutex);
    m_defaultDelegate = std::move(delegate);
}

void OrvaneDriveServerIncomingCallsDispatcher::shutDown()
{
    // The server is detached only if this dispatcher is still its delegate, so a replacement set
    // by someone else stays in place.
    if (m_server && m_server->delegate().get() == this)
        m_server->setDelegate({});
    std::map<std::string, std::shared_ptr<OrvaneDriveServerDelegate>> released;
    {
        MutexLock lock(m_mutex);
        released.swap(m_handlers);
        m_defaultDelegate.reset();
    }
    released.clear();  // a service's end may reach this dispatcher again
}

std::shared_ptr<OrvaneDriveServerDelegate> OrvaneDriveServerIncomingCallsDispatcher::defaultDelegate() const
{
    MutexLock lock(m_mutex);
    return m_defaultDelegate.lock();
}

std::optional<nlohmann::json> OrvaneDriveServerIncomingCallsDispatcher::didReceiveCall(const std::string& method,
                                                                                       const nlohmann::json& params,
                                                                                       std::optional<Error>& error)
{
    DKLogDebug("Service did get call", IPCLogMasking::callLoggingParams(method, params));
    auto result = dispatchCall(method, params, error);
    // No result covers a call without a target as well as a handler that answered nothing; the
    // logged error text is empty unless the handler set one. An exception from the handler skips
    // this and is caught by the server.
    if (!result) {
        auto logged = IPCLogMasking::callLoggingParams(method, params);
        logged["error"] = error ? error->description() : std::string();
        DKLogDebug("Service could not handle call", logged);
    }
    return result;
}

std::optional<nlohmann::json> OrvaneDriveServerIncomingCallsDispatcher::dispatchCall(const std::string& method,
                                                                                     const nlohmann::json& params,
                                                                                     std::optional<Error>& error)
{
    std::shared_ptr<OrvaneDriveServerDelegate> target;
    {
        MutexLock lock(m_mutex);
        // The map is sorted, so of two nested prefixes the shorter is found first: with "ab" and
        // "ab_c" registered, "ab_cd" goes to "ab". An empty prefix is stored but never matches.
        for (const auto& [prefix, delegate] : m_handlers) {
            if (!prefix.empty() && method.starts_with(prefix)) {
                // The copied shared_ptr keeps the service alive if it is removed from the table
                // during the call.
                target = delegate;
                break;
            }
        }
        // A prefix registered with a null service also ends up here.
        if (!target)
            target = m_defaultDelegate.lock();
    }
    if (!target)
        return std::nullopt;
    return target->didReceiveCall(method, params, error);
}

std::optional<std::string> OrvaneDriveServerIncomingCallsDispatcher::extractPrefixFromMethodName(
    const std::string& method) const
{
    MutexLock lock(m_mutex);
    // Same order and test as in dispatchCall, so both pick the same prefix; a prefix with a null
    // service is still returned.
    for (const auto& [prefix, delegate] : m_handlers)
        if (!prefix.empty() && method.starts_with(prefix))
            return prefix;
    return std::nullopt;
}
