// Drive removal.
#include "Components/DriveOperationCoordinators/DKDriveRemover.h"

#include "Common/Logger/Logger.h"
#include "Components/DriveOperationCoordinators/PathComponentValidator.h"

DKDriveRemover::DKDriveRemover(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

void DKDriveRemover::finish(const Completion& completion, const std::shared_ptr<Drive>& drive, bool success,
                            std::optional<Error> error) const
{
    if (completion)
        m_collaborators.callbackQueue->async([completion, drive, success, error] { completion(success, drive, error); });
}

void DKDriveRemover::removePendingDrive(const std::string& pendingDriveID)
{
    m_collaborators.drivesService->removePendingDrive(pendingDriveID);
}

bool DKDriveRemover::canRevokeToken(const Drive& drive) const
{
    if (!drive.userId || *drive.userId == 0)
        return true;  // only real ids are shared
    for (const auto& [uuid, other] : m_collaborators.drivesService->loadedDrives())
        if (uuid != drive.driveUUID && other->userId == drive.userId &&
            other->actualDomainURLString == drive.actualDomainURLString)
            return false;
    return true;
}

void DKDriveRemover::remove(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, Completion completion)
{
    bool mounted = drive->mountStatus || m_collaborators.drivesService->isDriveMounted(drive->driveUUID);
    if (!mounted) {
        cleanUp(drive, std::move(completion));
        return;
    }
    auto self = this;
    m_collaborators.connector->disconnect(
        drive, forceIfNeeded, false,
        [self, drive, completion](bool disconnected, std::shared_ptr<Drive>, std::optional<Error> error) {
            if (!disconnected) {
                self->finish(completion, drive, false,
                             error.value_or(Error::make(kErrorDomain, -1, "The drive could not be disconnected.")));
                return;
            }
            self->cleanUp(drive, completion);
        });
}

void DKDriveRemover::cleanUp(const std::shared_ptr<Drive>& drive, Completion completion)
{
    // Refused while the volume is still mounted: the record and the folders stay.
    if (m_collaborators.mountTable->hasMountAtOrBelow(drive->mountPoint)) {
        finish(completion, drive, false, Error::make(kErrorDomain, -2, "The drive is still mounted."));
        return;
    }
    if (m_collaborators.flushAnalytics)
        m_collaborators.flushAnalytics(drive->driveUUID);
    if (m_collaborators.tokenRevoker && canRevokeToken(*drive))
        m_collaborators.tokenRevoker->revokeTokenForDrive(*drive);
    auto collaborators = m_collaborators;
    auto self = this;
    m_collaborators.drivesService->removeDrive(
        drive,
        [self, collaborators, drive, completion] {
            Logger::sharedLogger()->debug("Drive removed");
            if (collaborators.userDrivesPreferences)
                collaborators.userDrivesPreferences->removeShouldReconnectForDrive(*drive);
            std::vector<DriveLocalFolder> folders;
            if (collaborators.localFolders)
                folders = collaborators.localFolders(*drive);
            for (const auto& folder : folders) {
                if (auto removed = self->removeFolder(folder); !removed) {
                    self->finish(completion, drive, false, removed.error());
                    return;
                }
            }
            self->finish(completion, drive, true, std::nullopt);
        },
        [self, drive, completion](const Error& error) {
            Logger::sharedLogger()->error("Drive remove error", {{"error", error.description()}});
            self->finish(completion, drive, false, error);
        });
}

Status DKDriveRemover::removeFolder(const DriveLocalFolder& folder) const
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder.path, error)))
        return {};
    if (m_collaborators.mountTable->hasMountAtOrBelow(folder.path))
        return makeUnexpected(Error::make(kErrorDomain, -2, "Something is mounted in " + folder.path.string()));
    auto canonical = TRY(PathComponentValidator::canonicalBelow(folder.path, folder.base));
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder.path, error)))
        return {};  // a plain file or a link is passed over
    if (folder.removeContents)
        std::filesystem::remove_all(canonical, error);
    else
        std::filesystem::remove(canonical, error);
    if (error && error != std::errc::directory_not_empty)
        return makeUnexpected(Error::make(kErrorDomain, error.value(), "Could not remove " + folder.path.string()));
    return {};
}
