/*
 * Brings the services up in one pass, skipping whatever is absent. Whether the offline service
 * started decides who passes the settings on, so its start must come before they are sent.
 * Analytics has a separate entry point that also measures the launch, so the reported time covers
 * what ran before that call.
 */
#include "App/AppServicesStarter.h"

#include <chrono>

#include "App/RemoteManagement/AppRemoteManagement.h"
#include "Common/Logger/Logger.h"
#include "Common/TimeProfiler/DKTimeProfiler.h"
#include "Common/UserInfo/DKUserPreferences.h"
#include "Services/AnalyticsService/Analytics.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DesktopSync/DKDesktopSyncSettingsSink.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"

namespace {

std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

// A started offline service receives the current settings; without it they go to the engine directly,
// with the ids of every loaded drive.
bool startOfflineService(const AppServicesStarter::Services& services)
{
    // False stands for an absent service as well as a failed start, so both lead to the same
    // fallback.
    if (!services.offlineService)
        return false;
    logger()->debug("Starting Offline Service");
    auto started = services.offlineService->start();
    if (!started)
        logger()->error("Cannot start Offline Service", {{"error", started.error().message}});
    return started.has_value();
}

void sendSettings(const AppServicesStarter::Services& services, bool offlineStarted)
{
    if (!services.userPreferences)
        return;
    // The flag is true only for a service that exists, hence no null check here. With neither a
    // started offline service nor a sync manager, the settings are not sent.
    if (offlineStarted)
        services.offlineService->updateSettingsWithParameters(services.userPreferences->dictionaryRepresentation(),
                                                              services.loadedDriveIds);
    else if (services.desktopSyncManager)
        DKDesktopSyncSettingsSink(services.desktopSyncManager)
            .updateSettingsWithParameters(services.userPreferences->dictionaryRepresentation(), services.loadedDriveIds);
}

}  // namespace

void AppServicesStarter::start(const Services& services)
{
    // The upload service started when it was built.
    sendSettings(services, startOfflineService(services));
    // Cloud configuration, crash reports and remote actions, in that order.
    if (services.remoteManagement)
        services.remoteManagement->start();
    // Calling an empty std::function throws, which would also keep the command-line service below
    // from starting.
    if (services.startUIActionService)
        services.startUIActionService();
    if (services.commandLineService) {
        logger()->debug("Starting Command Line Service");
        auto started = services.commandLineService->start();
        if (!started)
            logger()->error("Cannot start Command Line Service", {{"error", started.error().message}});
    }
}

void AppServicesStarter::startAnalytics(std::uint64_t startupMarker)
{
    // Dividing by a million gives milliseconds: a duration of 2500000000 becomes 2500. It is read
    // before analytics starts, so that start is not counted.
    auto startupMilliseconds = DKTimeProfiler::duration(startupMarker) / 1000000;
    logger()->info("Startup time", {{"milliseconds", static_cast<double>(startupMilliseconds)}});
    Analytics::sharedInstance().start();
    auto startupEvent = std::make_shared<AppStartupAnalyticsEvent>();
    startupEvent->date = std::chrono::system_clock::now();
    startupEvent->startupTime = static_cast<double>(startupMilliseconds);
    Analytics::sharedInstance().fireAppStartupEvent(std::move(startupEvent));
}
