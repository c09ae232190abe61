#include "CLI/Comunication/OrvaneDriveClientProxy.h"

#include "CLI/Executor/CLICommandError.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/Logger/DKLogger.h"

OrvaneDriveClientProxy::OrvaneDriveClientProxy(const DKIPCTransportConfiguration& configuration)
    : m_transportConfiguration(configuration)
{
}

std::shared_ptr<OrvaneDriveClientProxy> OrvaneDriveClientProxy::clientWithTransportConfiguration(
    const DKIPCTransportConfiguration& configuration)
{
    std::shared_ptr<OrvaneDriveClientProxy> proxy(new OrvaneDriveClientProxy(configuration));
    proxy->m_orvaneDriveClient = OrvaneDriveClientFactory::clientWithTransportConfiguration(configuration);
    proxy->m_orvaneDriveClient->setDelegate(proxy);
    return proxy;
}

Status OrvaneDriveClientProxy::connect()
{
    const std::string& api = m_transportConfiguration.apiEndpoint;
    const std::string& notifications = m_transportConfiguration.notifyEndpoint;
    DKLogDebug("CLI connecting to OrvaneConnect", (nlohmann::json{{"api", api}, {"notifications", notifications}}));
    if (!api.empty() && !notifications.empty()) {
        auto connected = m_orvaneDriveClient->connect();
        if (!connected)
            DKLogError("CLI cannot connect to OrvaneConnect", (nlohmann::json{{"error", errorMessage(connected.error())}}));
        return connected;
    }
    std::string message = "Cannot load OrvaneConnect IPC configuration: " +
                          m_configurationIssue.value_or("missing endpoints") +
                          ". OrvaneConnect may still be starting up or the configuration file could not be read.";
    return makeUnexpected(Error::make(kErrorDomain, -1, message));
}

bool OrvaneDriveClientProxy::isConnected() const
{
    return m_orvaneDriveClient->isConnected();
}

void OrvaneDriveClientProxy::close()
{
    m_orvaneDriveClient->close();
}

void OrvaneDriveClientProxy::call(const std::string& method, const nlohmann::json& params, Success success,
                                  Failure failure)
{
    m_orvaneDriveClient->callMethod(
        method, params,
        [success = std::move(success)](const nlohmann::json& reply) {
            if (success)
                success(reply);
        },
        [failure = std::move(failure)](const Error& error) {
            if (failure)
                failure(error);
        });
}

void OrvaneDriveClientProxy::registerNotificationHandler(NotificationHandler handler, const std::string& name)
{
    std::lock_guard lock(m_mutex);
    m_notificationHandlers[name] = std::move(handler);
}

void OrvaneDriveClientProxy::orvaneDriveClientDidReceiveNotification(
    OrvaneDriveClient&, const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification)
{
    if (!notification || !notification->name())
        return;
    deliverNotification(*notification->name(), notification->params());
}

void OrvaneDriveClientProxy::deliverNotification(const std::string& name, const nlohmann::json& params)
{
    NotificationHandler handler;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_notificationHandlers.find(name);
        if (found == m_notificationHandlers.end())
            return;
        handler = found->second;
    }
    handler(params.is_object() ? params : nlohmann::json::object());
}
