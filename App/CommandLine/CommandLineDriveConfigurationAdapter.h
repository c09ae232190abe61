// The command-line service's drive configurer: the label check and the save of the drive configurer,
// and the cloud check of a new start path through the drive's backend. The start path the user typed is
// resolved first: the user-name placeholder becomes the drive's user name and one trailing "/" goes.
#pragma once

#include <memory>

#include "Components/DriveOperationCoordinators/DKCloudPathValidator.h"
#include "Components/DriveOperationCoordinators/DKDriveConfigurer.h"
#include "Services/CommandLineService/CommandLineDriveConfiguration.h"
#include "Services/DrivesService/DKDrivesService.h"

// Thread-safe (its collaborators are); keeps no state of its own. cloudDirectoryPath blocks its caller
// until the cloud answers (bounded by DKDriveConfigurer::kCloudPathWait).
class CommandLineDriveConfigurationAdapter final : public CommandLineDriveConfiguration {
public:
    static constexpr const char* kUserNamePlaceholder = "::ORVANE_USERNAME::";
    static constexpr const char* kCloudCheckUnavailable = "Cloud start path cannot be checked";

    // configurer and drivesService must not be null; cloudPathValidator may be (a new start path is then
    // refused with "Cloud start path cannot be checked").
    CommandLineDriveConfigurationAdapter(std::shared_ptr<DKDriveConfigurer> configurer,
                                         std::shared_ptr<DKDrivesService> drivesService,
                                         std::shared_ptr<DKCloudPathValidator> cloudPathValidator);

    CommandLineLabelValidation validate(const Drive& drive, const std::string& label) override;
    Expected<std::optional<std::string>> cloudDirectoryPath(const Drive& drive, const std::string& path) override;
    void save(const Drive& drive, const std::string& label, const std::string& cloudStartPath, Completion completion) override;

    // The user's cloud path for the drive, by the command line's one resolver (CommandLineParamPathResolver):
    // every placeholder (case ignored) replaced by the user name when that is one plain component, then
    // one trailing "/" removed unless the path is "/", in precomposed form.
    static std::string resolveCloudPath(const std::string& path, const Drive& drive);

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDriveConfigurer> m_configurer;
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<DKCloudPathValidator> m_cloudPathValidator;
};
