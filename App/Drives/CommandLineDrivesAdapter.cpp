/*
 * Translates the command-line service's calls into calls on the drives service, connector, remover
 * and login supervisor. Lookups return plain values, with a missing drive as an empty optional.
 * Connect, disconnect and remove first resolve the given drive through loadedOrCopy, then wrap the
 * caller's completion so that it receives either nothing or an error. Logins take another path:
 * they are queued on the main queue and the calling method returns without their outcome.
 */
#include "App/Drives/CommandLineDrivesAdapter.h"

#include "Platform/Dispatch/DispatchQueue.h"

namespace {

// The connector's and remover's answer as the command-line service's completion.
auto completionOf(CommandLineDriveOperations::Completion completion, const char* domain, const char* what)
{
    // The domain and the text are kept as bare pointers, so they must outlive the callback; string
    // literals do. An empty completion is accepted and the answer is then dropped.
    return [completion = std::move(completion), domain, what](bool success, std::shared_ptr<Drive>, std::optional<Error> error) {
        if (!completion)
            return;
        // Success wins over any error passed with it. A failure always yields an error: if remove
        // answers false without one, the completion gets code -1 in the remover's domain with "the
        // drive could not be removed".
        if (success)
            completion(std::nullopt);
        else
            completion(error ? *error : Error::make(domain, -1, what));
    };
}

}  // namespace

CommandLineDrivesAdapter::CommandLineDrivesAdapter(std::shared_ptr<DKDrivesService> drivesService,
                                                   std::shared_ptr<DKDrivesProvider> drivesProvider,
                                                   std::shared_ptr<DKDriveConnector> connector,
                                                   std::shared_ptr<DKDriveRemover> remover,
                                                   std::shared_ptr<LoginSessionsSupervisor> loginSessions)
    : m_drivesService(std::move(drivesService)), m_drivesProvider(std::move(drivesProvider)),
      m_connector(std::move(connector)), m_remover(std::move(remover)), m_loginSessions(std::move(loginSessions))
{
}

Expected<std::vector<Drive>> CommandLineDrivesAdapter::drives()
{
    std::vector<Drive> result;
    // Copies each drive into the result, so the caller's list holds its own Drive objects rather
    // than the provider's pointers.
    for (const auto& drive : m_drivesProvider->configuredDrives())
        result.push_back(*drive);
    return result;
}

CommandLinePendingDrive CommandLineDrivesAdapter::pendingDriveView(const PendingDrive& pendingDrive)
{
    auto domain = pendingDrive.domainUrl();
    // The domain stands in for the user name only when none was entered; a user name that is
    // present but empty stays empty.
    return {pendingDrive.driveID, pendingDrive.driveName, domain, pendingDrive.inputUsername.value_or(domain)};
}

std::vector<CommandLinePendingDrive> CommandLineDrivesAdapter::pendingDrives()
{
    std::vector<CommandLinePendingDrive> result;
    for (const auto& [id, pending] : m_drivesService->loadedPendingDrives())
        result.push_back(pendingDriveView(*pending));
    return result;
}

std::optional<Drive> CommandLineDrivesAdapter::driveForLabel(const std::string& label)
{
    if (auto drive = m_drivesService->driveForLabel(label))
        return *drive;
    return std::nullopt;
}

std::optional<CommandLinePendingDrive> CommandLineDrivesAdapter::pendingDriveForLabel(const std::string& label)
{
    if (auto pending = m_drivesService->pendingDriveForLabel(label))
        return pendingDriveView(*pending);
    return std::nullopt;
}

std::shared_ptr<Drive> CommandLineDrivesAdapter::loadedOrCopy(const Drive& drive) const
{
    // The lookup goes by drive ID, so a caller's older copy still leads to the loaded drive. The
    // fallback lets an operation go ahead for a drive that is not loaded, with the values the
    // caller passed.
    if (auto loaded = m_drivesService->loadedDrive(drive.driveID()))
        return loaded;
    return std::make_shared<Drive>(drive);
}

void CommandLineDrivesAdapter::connect(const Drive& drive, Completion completion)
{
    m_connector->connect(loadedOrCopy(drive),
                         completionOf(std::move(completion), DKDriveConnector::kErrorDomain, "the drive could not be connected"));
}

void CommandLineDrivesAdapter::disconnect(const Drive& drive, bool shouldReconnect, Completion completion)
{
    m_connector->disconnect(loadedOrCopy(drive), true, shouldReconnect,
                            completionOf(std::move(completion), DKDriveConnector::kErrorDomain,
                                         "the drive could not be disconnected"));
}

void CommandLineDrivesAdapter::remove(const Drive& drive, Completion completion)
{
    m_remover->remove(loadedOrCopy(drive), true,
                      completionOf(std::move(completion), DKDriveRemover::kErrorDomain, "the drive could not be removed"));
}

void CommandLineDrivesAdapter::removePendingDrive(const CommandLinePendingDrive& pendingDrive, Completion completion)
{
    m_remover->removePendingDrive(pendingDrive.driveId);
    // The completion runs before this method returns, on the caller's thread, unlike those of
    // connect, disconnect and remove, which are handed on to the connector or remover.
    if (completion)
        completion(std::nullopt);
}

void CommandLineDrivesAdapter::startCommandLineLoginSession(const std::string& driveLabel, const std::string& username,
                                                            const std::string& domain, const std::string& password,
                                                            const std::optional<std::string>& cloudStartPath,
                                                            LoginResponder responder)
{
    if (!m_loginSessions) {
        // Naming the base class calls its own version; an unqualified call would come back to this
        // override and recurse without end.
        CommandLineDriveOperations::startCommandLineLoginSession(driveLabel, username, domain, password, cloudStartPath,
                                                                 std::move(responder));
        return;
    }
    // The caller runs on the IPC server's callbacks queue: the login is handed to the main queue, never
    // waited for, so a termination that waits for the current call cannot wait on this one.
    DispatchQueue::main()->async([supervisor = m_loginSessions, driveLabel, username, domain, password, cloudStartPath,
                                  responder = std::move(responder)]() mutable {
        // The block owns copies of all arguments because the caller's references may be gone when
        // it runs. It is mutable so that the responder can be moved out of it, and it captures the
        // supervisor rather than the adapter, which may be destroyed earlier.
        supervisor->startCommandLineLoginSession(driveLabel, username, domain, password, cloudStartPath, std::move(responder));
    });
}

bool CommandLineDrivesAdapter::addPendingDrive(const DKCommandLineDriveConfiguration& configuration, const std::string& label)
{
    // The password is not kept with a pending drive: its login asks again.
    OVPendingDriveConfiguration pending;
    pending.username = configuration.username;
    pending.domainUrl = configuration.domainUrl;
    pending.driveLabel = configuration.driveLabel;
    pending.cloudStartPath = configuration.cloudStartPath;
    pending.isAuthTypeSSO = configuration.isAuthTypeSSO();
    // The label is passed beside the configuration, which carries its own driveLabel. The
    // service's answer goes back to the caller unchanged.
    return m_drivesService->addPendingDrive(pending, label);
}

void CommandLineDrivesAdapter::startPendingDriveLoginSession(const std::string& pendingDriveId)
{
    if (!m_loginSessions)
        return;
    // The map is kept in a local variable so that find and end refer to the same one; two separate
    // calls could give iterators of different maps.
    auto pendingDrives = m_drivesService->loadedPendingDrives();
    auto found = pendingDrives.find(pendingDriveId);
    // An unknown ID ends here without a login and without a report, as does a null supervisor
    // above.
    if (found == pendingDrives.end())
        return;
    // The entry is copied into the block because the local map is gone once this method returns.
    DispatchQueue::main()->async([supervisor = m_loginSessions, pendingDrive = found->second] {
        supervisor->startPendingDriveLoginSession(*pendingDrive);
    });
}
