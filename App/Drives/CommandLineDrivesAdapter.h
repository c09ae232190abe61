// The command-line service's view of the drives: the listing from the drives provider, lookups and
// pending drives from the drives service, connect and disconnect through the drive connector, removal
// through the drive remover, sign-in through the login sessions supervisor.
#pragma once

#include <memory>

#include "Components/AccountsProvider/DKDrivesProvider.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKDriveRemover.h"
#include "Components/Authentication/Supervisor/LoginSessionsSupervisor.h"
#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/DrivesService/DKDrivesService.h"

// Thread-safe: holds its collaborators for its life and keeps no state of its own. The operations hand a
// shared copy of the drive to the connector and remover, never the drives service's own object. Logins are
// started on the main queue, where the supervisor lives.
class CommandLineDrivesAdapter final : public CommandLineDriveOperations {
public:
    // loginSessions may be null: adding a drive by signing in is then refused.
    CommandLineDrivesAdapter(std::shared_ptr<DKDrivesService> drivesService, std::shared_ptr<DKDrivesProvider> drivesProvider,
                             std::shared_ptr<DKDriveConnector> connector, std::shared_ptr<DKDriveRemover> remover,
                             std::shared_ptr<LoginSessionsSupervisor> loginSessions = nullptr);

    Expected<std::vector<Drive>> drives() override;
    std::vector<CommandLinePendingDrive> pendingDrives() override;
    std::optional<Drive> driveForLabel(const std::string& label) override;
    std::optional<CommandLinePendingDrive> pendingDriveForLabel(const std::string& label) override;
    void connect(const Drive& drive, Completion completion) override;
    void disconnect(const Drive& drive, bool shouldReconnect, Completion completion) override;
    void remove(const Drive& drive, Completion completion) override;
    void removePendingDrive(const CommandLinePendingDrive& pendingDrive, Completion completion) override;
    void startCommandLineLoginSession(const std::string& driveLabel, const std::string& username, const std::string& domain,
                                      const std::string& password, const std::optional<std::string>& cloudStartPath,
                                      LoginResponder responder) override;
    bool addPendingDrive(const DKCommandLineDriveConfiguration& configuration, const std::string& label) override;
    void startPendingDriveLoginSession(const std::string& pendingDriveId) override;

    static CommandLinePendingDrive pendingDriveView(const PendingDrive& pendingDrive);

private:
    // The loaded drive of that UUID (so its mount state is current), else a copy of the one given.
    std::shared_ptr<Drive> loadedOrCopy(const Drive& drive) const;

    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<DKDrivesProvider> m_drivesProvider;
    const std::shared_ptr<DKDriveConnector> m_connector;
    const std::shared_ptr<DKDriveRemover> m_remover;
    const std::shared_ptr<LoginSessionsSupervisor> m_loginSessions;
};
