// The last step of an entitlement removal: tells the user that this device is not authorized for the
// drive (a local user notification).
#pragma once

#include <functional>
#include <memory>

#include "Common/Models/Drive.h"
#include "Services/RemoteActionService/DKRemoteActionStepProtocol.h"

// Immutable.
class DKCloudConfigurationDisplayAlertMessageActionStep final : public DKRemoteActionStepProtocol {
public:
    // Schedules the "device not allowed" notification for the drive's name.
    using NotificationScheduler = std::function<void(const std::string& driveName)>;

    static std::shared_ptr<DKCloudConfigurationDisplayAlertMessageActionStep> stepWithDrive(
        std::shared_ptr<Drive> drive, NotificationScheduler notificationCenter);
    DKCloudConfigurationDisplayAlertMessageActionStep(std::shared_ptr<Drive> drive, NotificationScheduler notificationCenter);

    // Always succeeds.
    Status execute() override;
    std::string description() const override { return "DKCloudConfigurationDisplayAlertMessageActionStep"; }

private:
    // Set once in the constructor.
    const std::shared_ptr<Drive> m_drive;
    const NotificationScheduler m_notificationCenter;
};
