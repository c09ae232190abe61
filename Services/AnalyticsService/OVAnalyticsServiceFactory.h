// Wires analytics into the application in one step: the analytics logger ("analytics.log"), the
// process-wide parameters, the facade's set-up, the service and its registration under "analytics".
#pragma once

#include <memory>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/SystemInfo/OVSystemInformationProviderProtocol.h"
#include "Services/AnalyticsService/OVAnalyticsService.h"
#include "Services/AnalyticsService/Analytics.h"

// Stateless.
class OVAnalyticsServiceFactory {
public:
    // Runs once during the service wiring, before the IPC server serves. The notifier may be null (the
    // local-read events then go out at the default period).
    static std::shared_ptr<OVAnalyticsService> analyticsServiceWithIncomingCallsDispatcher(
        const std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher>& dispatcher,
        std::shared_ptr<OVBackendProvider> backendsProvider, std::shared_ptr<OVDrivesProvider> drivesProvider,
        const std::shared_ptr<OVSystemInformationProviderProtocol>& systemInformationProvider,
        std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> cloudConfigurationUpdatesNotifier);

    // "os" ("Linux"), "os_version", "client_version", "machine_name" (empty texts when unknown).
    static AnalyticsExtendedParams::Params payloadParams(const OVSystemInformationProviderProtocol* systemInformationProvider);
};
