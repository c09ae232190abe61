// Builds the removal of a drive that this computer is not entitled to: cancel uploads, stop the sync
// engine's syncing of it, remove it (the engine wipes what it had not synchronized), tell the user.
#pragma once

#include <memory>

#include "Services/CloudConfigurationService/Action/DKCloudConfigurationAction.h"
#include "Services/CloudConfigurationService/Action/DKCloudConfigurationDisplayAlertMessageActionStep.h"
#include "Services/RemoteActionService/DKRemoteActionDriveOperations.h"
#include "Services/RemoteActionService/DKRemoteActionSyncEngine.h"

// Immutable. Thread-safe.
class DKCloudConfigurationActionFactory {
public:
    DKCloudConfigurationActionFactory(std::shared_ptr<DKRemoteActionSyncEngine> desktopSyncManager,
                                      std::shared_ptr<DKRemoteActionDriveOperations> driveRemover,
                                      DKCloudConfigurationDisplayAlertMessageActionStep::NotificationScheduler notificationCenter);

    std::shared_ptr<DKCloudConfigurationAction> removeDriveActionForDrive(const std::shared_ptr<Drive>& drive) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKRemoteActionSyncEngine> m_desktopSyncManager;
    const std::shared_ptr<DKRemoteActionDriveOperations> m_driveRemover;
    const DKCloudConfigurationDisplayAlertMessageActionStep::NotificationScheduler m_notificationCenter;
};
