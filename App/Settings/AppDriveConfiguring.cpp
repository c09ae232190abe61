/*
 * Binds one drive to the shared configurer, so that the form passes just the label and start path
 * it is editing.
 */
#include "App/Settings/AppDriveConfiguring.h"

#include "Components/DriveOperationCoordinators/DKDriveConfigurer.h"

AppDriveConfiguring::AppDriveConfiguring(std::shared_ptr<DKDriveConfigurer> configurer, std::shared_ptr<Drive> drive)
    : m_configurer(std::move(configurer)), m_drive(std::move(drive))
{
}

int AppDriveConfiguring::validateLabel(const std::string& label) const
{
    // The form's codes are the configurer's results.
    return static_cast<int>(m_configurer->validateWithDrive(*m_drive, label));
}

std::optional<std::string> AppDriveConfiguring::validateCloudStartPath(const std::string& cloudStartPath) const
{
    return m_configurer->validateCloudStartPath(*m_drive, cloudStartPath);
}

void AppDriveConfiguring::save(const std::string& label, const std::string& cloudStartPath, std::function<void(Status)> completion)
{
    // The checks lend the drive by reference; the save passes the shared pointer, so the
    // configurer can keep the drive alive until the completion runs.
    m_configurer->saveConfigurationWithDrive(m_drive, label, cloudStartPath, std::move(completion));
}
