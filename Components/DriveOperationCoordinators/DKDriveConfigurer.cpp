// Drive configuration.
#include "Components/DriveOperationCoordinators/DKDriveConfigurer.h"

#include <future>

#include "Common/Logger/Logger.h"
#include "Components/DriveOperationCoordinators/DKCloudPathValidator.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Services/DrivesService/DKDrivesService.h"

namespace {
// Carries one drive through a change of its settings, from the begin call to either a save or a
// cancel. The begin call leaves a mark for a drive that was connected; the save or the cancel
// takes the mark away and starts the reconnection if it was there. The two validation calls change
// nothing and are not enforced by the save, so the caller runs them first. The save itself builds
// a new drive object from the old one, and the result arrives through its completion.
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
}  // namespace

std::shared_ptr<DKDriveConfigurer> DKDriveConfigurer::create(Collaborators collaborators)
{
    return std::shared_ptr<DKDriveConfigurer>(new DKDriveConfigurer(std::move(collaborators)));
}

DKDriveConfigurer::DKDriveConfigurer(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

void DKDriveConfigurer::beginConfigurationWithDrive(const Drive& drive, bool previouslyConnected)
{
    if (!previouslyConnected)
        return;
    MutexLock lock(m_mutex);
    m_previouslyConnectedDrives.insert(drive.driveID());
}

bool DKDriveConfigurer::takeMark(const std::string& driveID)
{
    MutexLock lock(m_mutex);
    // Reading and removing the mark is one step under the lock, so one begin call leads to at most
    // one reconnection even if a save and a cancel run at the same time.
    return m_previouslyConnectedDrives.erase(driveID) > 0;
}

DKDriveConfigurationValidationResult DKDriveConfigurer::validateWithDrive(const Drive& drive, const std::string& label) const
{
    // The form of the label is checked first; the drives service is asked about uniqueness only
    // for a label that is well formed.
    switch (m_validator.isValid(label)) {
    case DKDriveLabelValidationResult::invalidStructure: return DKDriveConfigurationValidationResult::invalidStructure;
    case DKDriveLabelValidationResult::invalidLength: return DKDriveConfigurationValidationResult::invalidLength;
    case DKDriveLabelValidationResult::valid: break;
    }
    return m_collaborators.drivesService->isLabelUnique(label, &drive) ? DKDriveConfigurationValidationResult::valid
                                                                         : DKDriveConfigurationValidationResult::exists;
}

std::optional<std::string> DKDriveConfigurer::validateCloudStartPath(const Drive& drive, const std::string& cloudStartPath) const
{
    if (!m_collaborators.cloudPathValidator)
        return std::nullopt;
    // The promise is shared with the callback because the answer may come after the wait below has
    // given up; it then still has a valid place to go.
    auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
    auto future = answer->get_future();
    m_collaborators.cloudPathValidator->validateCloudPath(
        cloudStartPath, drive, [answer](std::optional<std::string> path, std::optional<Error>) { answer->set_value(path); });
    // A timeout, an error and a path that was not found all give the caller the same empty result.
    if (future.wait_for(kCloudPathWait) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

void DKDriveConfigurer::saveConfigurationWithDrive(const std::shared_ptr<Drive>& drive, const std::string& label,
                                                   const std::string& cloudStartPath, SaveCompletion completion)
{
    auto mountPoint = m_collaborators.mountPoint->mountPointForLabel(label);
    if (!mountPoint) {
        logger()->error("Drive save error", {{"error", mountPoint.error().description()}});
        if (completion)
            completion(std::unexpected(mountPoint.error()));
        return;
    }
    std::string offlinePath = drive->offlinePath;
    // Without a provider, or when it returns nothing, the drive keeps its present offline folder.
    if (m_collaborators.offlinePath)
        offlinePath = m_collaborators.offlinePath(label, drive->driveUUID).value_or(offlinePath);
    auto updated = Drive::make(label, drive->driveUUID, mountPoint->string(), offlinePath, drive->username, drive->domainURLString,
                               drive->actualDomainURLString, drive->deviceID, cloudStartPath, drive->userId);
    auto token = m_collaborators.drivesService->readTokenForDrive(*drive);
    if (!token) {
        logger()->error("Unable to get token for drive", {{"drive", drive->driveName}, {"id", drive->driveID()}, {"error", token.error().message}});
        if (completion)
            completion(std::unexpected(token.error()));
        return;
    }
    // The mark is taken only after the mount point and the token were obtained. A save that fails
    // on either of them leaves it in place, so a second save or a cancel can still reconnect the
    // drive.
    bool reconnect = takeMark(drive->driveID());
    auto self = shared_from_this();
    // The reconnection starts from the save's completion, so the daemon finds the saved drive.
    m_collaborators.drivesService->saveDrive(
        updated, std::make_shared<Token>(*token),
        [self, updated, reconnect, completion] {
            logger()->debug("Drive saved", {});
            if (completion)
                completion({});
            // The completion has already been called at this point: success means saved, not
            // reconnected.
            if (reconnect)
                self->mountDrive(updated);
        },
        [self, updated, reconnect, completion](const Error& error) {
            logger()->error("Drive save error", {{"error", error.description()}});
            if (completion)
                completion(std::unexpected(error));
            // After a failed save the drive is reconnected with the settings the service has
            // loaded, not with the rejected ones. If the service knows no such drive, mountDrive
            // gets null and does nothing.
            if (reconnect)
                self->mountDrive(self->m_collaborators.drivesService->loadedDrive(updated->driveUUID));
        });
}

void DKDriveConfigurer::cancelConfigurationWithDrive(const std::shared_ptr<Drive>& drive)
{
    if (takeMark(drive->driveID()))
        mountDrive(drive);
}

void DKDriveConfigurer::mountDrive(const std::shared_ptr<Drive>& drive)
{
    if (!drive)
        return;
    m_collaborators.driveConnector->connect(drive, [name = drive->driveName](bool success, std::shared_ptr<Drive>, std::optional<Error> error) {
        if (success)
            logger()->info("Configure drive - Drive reconnected", {{"drive", name}});
        else
            logger()->error("Configure drive - Drive not reconnected", {{"drive", name}, {"error", error ? error->message : ""}});
    });
}
