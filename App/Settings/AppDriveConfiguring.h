// The configure-drive form's port over the drive configurer, for one drive: the label and start-path
// checks and the save (which reconnects a drive that was connected when the form opened).
#pragma once

#include <memory>

#include "Common/Models/Drive.h"
#include "Components/UIKit/ConfigureDrive/DriveConfiguring.h"

class DKDriveConfigurer;

// Thread-safe: all methods (the configurer is).
class AppDriveConfiguring final : public DriveConfiguring {
public:
    AppDriveConfiguring(std::shared_ptr<DKDriveConfigurer> configurer, std::shared_ptr<Drive> drive);
    int validateLabel(const std::string& label) const override;
    std::optional<std::string> validateCloudStartPath(const std::string& cloudStartPath) const override;
    void save(const std::string& label, const std::string& cloudStartPath, std::function<void(Status)> completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDriveConfigurer> m_configurer;
    const std::shared_ptr<Drive> m_drive;
};
