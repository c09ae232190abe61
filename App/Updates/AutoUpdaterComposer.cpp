/*
 * Assembles the automatic updater and the version change handler from the parts that the launch
 * provides. Most dependencies are functions the updater calls later, so settings, drives and the
 * current version are read at the time of the call and not now. Those functions hold shared
 * pointers to the services and keep them alive as long as they exist themselves.
 */
#include "App/Updates/AutoUpdaterComposer.h"

#include <chrono>
#include <vector>

#include "App/Notifications/UserNotificationCenter.h"
#include "App/Updates/AppVersionChangeHandler.h"
#include "App/Updates/OVAutoUpdater.h"
#include "Common/LaunchContext/OVLaunchContext.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Common/Shell/DKShellCommandRunner.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationService.h"

AutoUpdaterComposer::Composed AutoUpdaterComposer::compose(Parts parts)
{
    // The fallback is resolved once, so the updater and its feed checkers work with the same
    // version updater.
    auto versionUpdater = parts.versionUpdater ? parts.versionUpdater : OVVersionUpdater::withMainBundle();
    bool isRelease = !parts.launchContext || parts.launchContext->isReleaseBuild();
    OVAutoUpdater::Dependencies dependencies;
    dependencies.sources.isUpgradeNotificationsEnabled = [cloudConfiguration = parts.cloudConfigurationService] {
        // No cloud configuration reads as false, so notifications stay off instead of failing.
        return cloudConfiguration && cloudConfiguration->isUpgradeNotificationsEnabled();
    };
    dependencies.sources.loadedDrives = [drivesService = parts.drivesService] {
        // The drives are copied out, so the result does not depend on the service's table; entries
        // without a drive are skipped.
        std::vector<Drive> drives;
        if (drivesService)
            for (const auto& [identifier, drive] : drivesService->loadedDrives())
                if (drive)
                    drives.push_back(*drive);
        return drives;
    };
    dependencies.sources.isUpgradeNotificationsEnabledForDrive = [cloudConfiguration = parts.cloudConfigurationService](
                                                                     const Drive& drive) {
        return cloudConfiguration && cloudConfiguration->isUpgradeNotificationsEnabledForDrive(drive);
    };
    dependencies.versionUpdater = versionUpdater;
    dependencies.logger = ZDLoggerFactory::sharedInstance().loggerWithLogFileName(OVAutoUpdater::kLogFileName);
    // With no launch context the interval is left untouched, and the default in Dependencies
    // applies. The value counts as seconds, fractions included.
    if (parts.launchContext)
        dependencies.checkUpdateInterval = std::chrono::duration<double>(parts.launchContext->checkUpdateInterval());
    // Every call makes a new checker, with the version and certificates read at that moment; only
    // the choice between release and other feeds is fixed here.
    dependencies.makeChecker = [versionUpdater, isRelease] {
        return UpdateFeedChecker::create({OVAutoUpdater::feedURL(isRelease), versionUpdater ? versionUpdater->currentVersion() : "",
                                          DKBackendProvider::trustedCertificatesFromEnvironment(), DispatchQueue::main()});
    };
    dependencies.postNotification = [](const UserNotification& notification) {
        UserNotificationCenter::sharedInstance()->scheduleNotification(notification);
    };
    dependencies.queue = DispatchQueue::main();
    Composed composed;
    composed.autoUpdater = OVAutoUpdater::create(std::move(dependencies));
    composed.versionChangeHandler =
        std::make_shared<AppVersionChangeHandler>(std::move(parts.shellCommandRunner), std::move(parts.finderModuleFile));
    return composed;
}
