#include "Services/CloudConfigurationService/Action/DKCloudConfigurationDisplayAlertMessageActionStep.h"

#include "Common/Logger/Logger.h"

std::shared_ptr<DKCloudConfigurationDisplayAlertMessageActionStep> DKCloudConfigurationDisplayAlertMessageActionStep::stepWithDrive(
    std::shared_ptr<Drive> drive, NotificationScheduler notificationCenter)
{
    return std::make_shared<DKCloudConfigurationDisplayAlertMessageActionStep>(std::move(drive), std::move(notificationCenter));
}

DKCloudConfigurationDisplayAlertMessageActionStep::DKCloudConfigurationDisplayAlertMessageActionStep(
    std::shared_ptr<Drive> drive, NotificationScheduler notificationCenter)
    : m_drive(std::move(drive)), m_notificationCenter(std::move(notificationCenter))
{
}

Status DKCloudConfigurationDisplayAlertMessageActionStep::execute()
{
    if (m_notificationCenter)
        m_notificationCenter(m_drive->driveName);
    Logger::sharedLogger()->debug("Device Entitlement - device not allowed", {{"driveName", m_drive->driveName}});
    return {};
}
