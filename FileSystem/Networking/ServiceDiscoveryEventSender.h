// Discovery analytics: when a discovery run finds an appliance while the machine is on Wi-Fi, one latency
// event per discovered backend (the cloud too), tagged with the access point's BSSID, so the service can
// see from which networks appliances are reached and how fast each backend answers.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Components/AnalyticsEvents/AnalyticsEvents.h"
#include "FileSystem/Networking/DiscoveredService.h"

// Thread-safe: keeps no state between calls; called on the discovery's callback queue.
class ServiceDiscoveryEventSender {
public:
    struct Collaborators {
        std::function<bool()> isConnectedOverWiFi;             // none: never on Wi-Fi
        std::function<std::optional<std::string>()> bssid;     // none: no access point
        std::function<void(const ServiceDiscoveryAnalyticsEvent& event)> send;  // none: nothing sent
    };

    // The daemon's: the process's interface-type monitor (started here), NetworkManager's access point
    // and the analytics facade.
    static Collaborators systemCollaborators();

    ServiceDiscoveryEventSender(std::string driveId, Collaborators collaborators);

    void serviceDiscovery(const std::vector<DiscoveredService>& services,
                          std::chrono::system_clock::time_point discoveryStartDate) const;
    // The event of one service, as sent.
    static ServiceDiscoveryAnalyticsEvent event(const std::string& driveId, const DiscoveredService& service,
                                                std::chrono::system_clock::time_point discoveryStartDate,
                                                const std::string& bssid);

private:
    // Set once in the constructor.
    const std::string m_driveId;
    const Collaborators m_collaborators;
};
