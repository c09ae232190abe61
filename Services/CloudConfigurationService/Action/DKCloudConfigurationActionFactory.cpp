#include "Services/CloudConfigurationService/Action/DKCloudConfigurationActionFactory.h"

#include "Services/RemoteActionService/Action/Steps/Wipe/DKRemoteActionCancelAllUploadsStep.h"
#include "Services/RemoteActionService/Action/Steps/Wipe/DKRemoteActionRemoveDriveActionStep.h"
#include "Services/RemoteActionService/Action/Steps/Wipe/DKRemoteActionStopSyncServiceStep.h"

DKCloudConfigurationActionFactory::DKCloudConfigurationActionFactory(
    std::shared_ptr<DKRemoteActionSyncEngine> desktopSyncManager, std::shared_ptr<DKRemoteActionDriveOperations> driveRemover,
    DKCloudConfigurationDisplayAlertMessageActionStep::NotificationScheduler notificationCenter)
    : m_desktopSyncManager(std::move(desktopSyncManager)), m_driveRemover(std::move(driveRemover)),
      m_notificationCenter(std::move(notificationCenter))
{
}

std::shared_ptr<DKCloudConfigurationAction> DKCloudConfigurationActionFactory::removeDriveActionForDrive(
    const std::shared_ptr<Drive>& drive) const
{
    DKCloudConfigurationAction::Steps steps;
    steps.push_back(std::make_shared<DKRemoteActionCancelAllUploadsStep>());
    steps.push_back(DKRemoteActionStopSyncServiceStep::stepWithDesktopSyncManager(m_desktopSyncManager, drive));
    steps.push_back(std::make_shared<DKRemoteActionRemoveDriveActionStep>(m_desktopSyncManager, m_driveRemover, drive, true));
    steps.push_back(DKCloudConfigurationDisplayAlertMessageActionStep::stepWithDrive(drive, m_notificationCenter));
    return DKCloudConfigurationAction::actionWithSteps(std::move(steps));
}
