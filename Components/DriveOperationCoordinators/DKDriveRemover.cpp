// Drive removal.
#include "Components/DriveOperationCoordinators/DKDriveRemover.h"

#include "Common/Logger/Logger.h"
#include "Components/DriveOperationCoordinators/PathComponentValidator.h"

// A removal outlives the call that starts it (and may outlive the remover): its steps hold a copy of the
// collaborators, never the remover itself.
namespace {

using Collaborators = DKDriveRemover::Collaborators;
using Completion = DKDriveRemover::Completion;
constexpr const char* kErrorDomain = DKDriveRemover::kErrorDomain;

void finish(const Collaborators& collaborators, const Completion& completion, const std::shared_ptr<Drive>& drive,
            bool success, std::optional<Error> error)
{
    if (completion)
        collaborators.callbackQueue->async([completion, drive, success, error] { completion(success, drive, error); });
}

bool canRevokeToken(const Collaborators& collaborators, const Drive& drive)
{
    if (!drive.userId || *drive.userId == 0)
        return true;  // only real ids are shared
    for (const auto& [uuid, other] : collaborators.drivesService->loadedDrives())
        if (uuid != drive.driveUUID && other->userId == drive.userId &&
            other->actualDomainURLString == drive.actualDomainURLString)
            return false;
    return true;
}

Status removeFolder(const Collaborators& collaborators, const DriveLocalFolder& folder)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder.path, error)))
        return {};
    if (collaborators.mountTable->hasMountAtOrBelow(folder.path))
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

void cleanUp(const Collaborators& collaborators, const std::shared_ptr<Drive>& drive, Completion completion)
{
    // Refused while the volume is still mounted: the record and the folders stay.
    if (collaborators.mountTable->hasMountAtOrBelow(drive->mountPoint)) {
        finish(collaborators, completion, drive, false, Error::make(kErrorDomain, -2, "The drive is still mounted."));
        return;
    }
    if (collaborators.flushAnalytics)
        collaborators.flushAnalytics(drive->driveUUID);
    if (collaborators.tokenRevoker && canRevokeToken(collaborators, *drive))
        collaborators.tokenRevoker->revokeTokenForDrive(*drive);
    collaborators.drivesService->removeDrive(
        drive,
        [collaborators, drive, completion] {
            Logger::sharedLogger()->debug("Drive removed");
            if (collaborators.userDrivesPreferences)
                collaborators.userDrivesPreferences->removeShouldReconnectForDrive(*drive);
            std::vector<DriveLocalFolder> folders;
            if (collaborators.localFolders)
                folders = collaborators.localFolders(*drive);
            for (const auto& folder : folders) {
                if (auto removed = removeFolder(collaborators, folder); !removed) {
                    finish(collaborators, completion, drive, false, removed.error());
                    return;
                }
            }
            finish(collaborators, completion, drive, true, std::nullopt);
        },
        [collaborators, drive, completion](const Error& error) {
            Logger::sharedLogger()->error("Drive remove error", {{"error", error.description()}});
            finish(collaborators, completion, drive, false, error);
        });
}

}  // namespace

DKDriveRemover::DKDriveRemover(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

void DKDriveRemover::removePendingDrive(const std::string& pendingDriveID)
{
    m_collaborators.drivesService->removePendingDrive(pendingDriveID);
}

bool DKDriveRemover::canRevokeToken(const Drive& drive) const
{
    return ::canRevokeToken(m_collaborators, drive);
}

void DKDriveRemover::remove(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, Completion completion)
{
    bool mounted = drive->mountStatus || m_collaborators.drivesService->isDriveMounted(drive->driveUUID);
    if (!mounted) {
        cleanUp(m_collaborators, drive, std::move(completion));
        return;
    }
    m_collaborators.connector->disconnect(
        drive, forceIfNeeded, false,
        [collaborators = m_collaborators, drive, completion](bool disconnected, std::shared_ptr<Drive>,
                                                              std::optional<Error> error) {
            if (!disconnected) {
                finish(collaborators, completion, drive, false,
                       error.value_or(Error::make(kErrorDomain, -1, "The drive could not be disconnected.")));
                return;
            }
            cleanUp(collaborators, drive, completion);
        });
}

Status DKDriveRemover::removeFolder(const DriveLocalFolder& folder) const
{
    return ::removeFolder(m_collaborators, folder);
}
