/*
 * Publishes two add-on commands as general notifications. Both public methods differ only in the
 * event name they give publish(), which builds the payload and logs a failed send, since callers
 * get no result back.
 */
#include "App/URLEvents/DKAddonCommandsForwarder.h"

#include "Common/IPCNames/OVAddonEvent.h"
#include "Common/Logger/Logger.h"

DKAddonCommandsForwarder::DKAddonCommandsForwarder(std::shared_ptr<OVGeneralNotificationPublisher> publisher)
    : m_publisher(std::move(publisher))
{
}

void DKAddonCommandsForwarder::identification(const std::string& path, const std::string& driveId, const std::string& url)
{
    publish(OVAddonEvent::identification, path, driveId, url);
}

void DKAddonCommandsForwarder::startCollaboration(const std::string& path, const std::string& driveId,
                                                  const std::string& url)
{
    publish(OVAddonEvent::startCollaboration, path, driveId, url);
}

void DKAddonCommandsForwarder::publish(std::string_view name, const std::string& path, const std::string& driveId,
                                       const std::string& url)
{
    nlohmann::json params{{"path", path}, {"driveId", driveId}, {"url", url}};
    // A missing publisher counts as a failed send. The log entry carries the name and drive id but
    // leaves out the path and the URL.
    if (!m_publisher || !m_publisher->publishNotification(std::string(name), params))
        Logger::sharedLogger()->error("Add-on command not forwarded", {{"name", std::string(name)}, {"driveId", driveId}});
}
