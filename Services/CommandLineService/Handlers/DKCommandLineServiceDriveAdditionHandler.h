// "cli_add_drive" and "cli_add_pending_drive": add a drive by signing in at once (the outcome is
// published as "cli_drive_addition_status"), or store a pending drive that the user finishes in the
// windows (answered at once, nothing published).
#pragma once

#include <memory>

#include "Components/DriveOperationCoordinators/DKDriveLabelValidator.h"
#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue; the sign-in's outcome is published from the queue its
// responder runs on. Keeps no state between calls.
class DKCommandLineServiceDriveAdditionHandler : public CommandLineCallHandler {
public:
    static constexpr const char* kNameTooLong = "Drive name is too long";
    static constexpr const char* kNameInvalid = "Drive name has invalid characters";
    static constexpr const char* kAttempting = "Attempting to add a drive";
    static constexpr const char* kDomainRequiredForSSO = "Domain url is required in case of forced SSO authentication";
    static constexpr const char* kLabelUsed = "Drive label is already used.";
    static constexpr const char* kUnableToAdd = "Unable to add drive.";
    static constexpr const char* kPendingAdded = "Drive added successfully. Finish configuration using UI.";

    // drives may be null: every call then answers {"error": "Drives are not available"}.
    DKCommandLineServiceDriveAdditionHandler(std::shared_ptr<DKCommandLineService> service,
                                             std::shared_ptr<CommandLineDriveOperations> drives,
                                             DKDriveLabelValidator driveLabelValidator = DKDriveLabelValidator::defaultDriveLabelValidator());

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // The refusal text of a label that cannot name a drive; none when it can.
    std::optional<std::string> labelRefusal(const std::optional<std::string>& label) const;
    nlohmann::json addDrive(const nlohmann::json& params);
    nlohmann::json addPendingDrive(const nlohmann::json& params);

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drives;
    const DKDriveLabelValidator m_driveLabelValidator;
};
