/*
 * Sets up the analytics facade and then connects the IPC service that feeds it. The order matters:
 * once the delegate is registered calls can arrive, and they fire straight into the facade.
 */
#include "Services/AnalyticsService/OVAnalyticsServiceFactory.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Logger/ZDLoggerFactory.h"

// A null provider and a provider without a value both end as empty texts, so all four keys are
// present in every case.
AnalyticsExtendedParams::Params OVAnalyticsServiceFactory::payloadParams(const OVSystemInformationProviderProtocol* systemInformationProvider)
{
    auto osName = systemInformationProvider ? systemInformationProvider->systemOSName() : std::nullopt;
    auto machineName = systemInformationProvider ? systemInformationProvider->systemName() : std::nullopt;
    return {{"os", "Linux"},
            {"os_version", osName.value_or("")},
            {"client_version", BuildInfo::appVersionWithBuildNumber()},
            {"machine_name", machineName.value_or("")}};
}

std::shared_ptr<OVAnalyticsService> OVAnalyticsServiceFactory::analyticsServiceWithIncomingCallsDispatcher(
    const std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher>& dispatcher, std::shared_ptr<OVBackendProvider> backendsProvider,
    std::shared_ptr<OVDrivesProvider> drivesProvider,
    const std::shared_ptr<OVSystemInformationProviderProtocol>& systemInformationProvider,
    std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> cloudConfigurationUpdatesNotifier)
{
    auto logger = ZDLoggerFactory::sharedInstance().loggerWithLogFileName("analytics.log");
    // drivesProvider is copied here because the next statement moves it away; swapping the two
    // would hand over a null pointer.
    auto extendedParams = std::make_shared<AnalyticsExtendedParams>(payloadParams(systemInformationProvider.get()), drivesProvider);
    Analytics::sharedInstance().setup(std::move(backendsProvider), std::move(drivesProvider), std::move(extendedParams),
                                      std::move(cloudConfigurationUpdatesNotifier), std::move(logger));
    // Without a dispatcher the service is still created and returned, but with no server and not
    // registered for any calls.
    auto service = OVAnalyticsService::serviceWithOrvaneDriveServer(dispatcher ? dispatcher->server() : nullptr);
    if (dispatcher)
        dispatcher->setDelegate(service, "analytics");
    return service;
}
