#include "FileSystem/Networking/ServiceDiscoveryEventSender.h"

#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"
#include "FileSystem/Networking/NetworkManagerWiFiAccessPoint.h"
#include "Platform/Network/NetworkInterfaceTypeMonitor.h"
#include "Platform/Network/URLParts.h"

ServiceDiscoveryEventSender::Collaborators ServiceDiscoveryEventSender::systemCollaborators()
{
    // A monitor that cannot read the interface table leaves the kind unknown: no events.
    (void)NetworkInterfaceTypeMonitor::shared().start();
    return {.isConnectedOverWiFi = [] { return NetworkInterfaceTypeMonitor::shared().isConnectedOverWiFi(); },
            .bssid = [] { return NetworkManagerWiFiAccessPoint::currentBSSID(); },
            .send = [](const ServiceDiscoveryAnalyticsEvent& event) { OVAnalytics::sharedInstance().fireEvent(event); }};
}

ServiceDiscoveryEventSender::ServiceDiscoveryEventSender(std::string driveId, Collaborators collaborators)
    : m_driveId(std::move(driveId)), m_collaborators(std::move(collaborators))
{
}

void ServiceDiscoveryEventSender::serviceDiscovery(const std::vector<DiscoveredService>& services,
                                                   std::chrono::system_clock::time_point discoveryStartDate) const
{
    if (!m_collaborators.isConnectedOverWiFi || !m_collaborators.isConnectedOverWiFi())
        return;
    bool anyAppliance = false;
    for (const auto& service : services)
        anyAppliance = anyAppliance || service.backend->configuration()->type() == BackendType::appliance;
    if (!anyAppliance || !m_collaborators.bssid || !m_collaborators.send)
        return;
    auto bssid = m_collaborators.bssid();
    if (!bssid)
        return;
    for (const auto& service : services)
        m_collaborators.send(event(m_driveId, service, discoveryStartDate, *bssid));
}

ServiceDiscoveryAnalyticsEvent ServiceDiscoveryEventSender::event(const std::string& driveId,
                                                                  const DiscoveredService& service,
                                                                  std::chrono::system_clock::time_point discoveryStartDate,
                                                                  const std::string& bssid)
{
    ServiceDiscoveryAnalyticsEvent event;
    event.driveID = driveId;
    event.date = discoveryStartDate;
    event.hostType = service.backend->configuration()->type() == BackendType::cloud ? 0 : 1;
    const auto& baseURL = service.backend->configuration()->baseURL();
    auto parts = URLParts::parse(baseURL);
    event.hostName = parts && !parts->host.empty() ? parts->host : baseURL;
    if (service.latency)
        event.responseTime = static_cast<std::int64_t>(*service.latency);
    event.bssid = bssid;
    return event;
}
