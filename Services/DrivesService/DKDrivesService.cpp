// The drives service's operations. Tokens never reach a log line: only drive names, ids and error
// messages are logged.
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DrivesServiceEvents.h"

#include <algorithm>

#include "Common/CloudPath/CloudPath.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/Logger/Logger.h"
#include "Common/Unicode/Unicode.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {

// Runs saves, removals, mounts and unmounts one after another on a serial queue and gives the
// answers on a callbacks queue. Saves and removals reach the storage before m_loadedDrives; after
// that, changes go out as notifications, events and requests to the sync engine. Readers get
// copies of the maps, each guarded by its own mutex. Mount marks, pending drives and the recording
// of open files do not wait for the queue: they change on the caller's thread. start() fills the
// maps from the stores and belongs before the other calls.
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

// Whether two tokens were issued by one server: both name the same domain (host names compare without
// regard to letter case). A token that names no domain names no server.
bool issuedBySameDomain(const Token& one, const Token& other)
{
    // Folds just A to Z, whatever the locale; other bytes are compared as they are.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; };
    // The sizes are compared first because this form of std::equal reads as many bytes from the
    // second name as the first one has. "NAS" matches "nas"; two empty domains do not match.
    return !one.domain.empty() && one.domain.size() == other.domain.size() &&
           std::equal(one.domain.begin(), one.domain.end(), other.domain.begin(),
                      [&](unsigned char a, unsigned char b) { return lower(a) == lower(b); });
}

}  // namespace

std::shared_ptr<DKDrivesService> DKDrivesService::create(Collaborators collaborators)
{
    // A shared_ptr has to own the service from the start: without one, weak_from_this() in enqueue
    // would be empty and no operation would ever run.
    return std::shared_ptr<DKDrivesService>(new DKDrivesService(std::move(collaborators)));
}

// NullDesktopSyncManager stands in for an absent engine, so later calls on m_sync need no null
// test. The other members are built from m_collaborators, which therefore has to be declared ahead
// of them.
DKDrivesService::DKDrivesService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_sync(m_collaborators.desktopSyncManager ? m_collaborators.desktopSyncManager
                                                : std::make_shared<NullDesktopSyncManager>()),
      m_callbacksQueue(m_collaborators.callbacksQueue ? m_collaborators.callbacksQueue
                                                      : DispatchQueue::createSerial(kCallbacksQueueLabel)),
      m_operationQueue(DispatchQueue::createSerial("com.orvane.services.drives.operations"))
{
}

DKDrivesService::~DKDrivesService() = default;

// A store that cannot be read is logged and leaves its map empty; the result is true all the same.
// Both maps are filled as locals and put in place under their mutex, so no reader sees a
// half-filled one.
bool DKDrivesService::start()
{
    DriveMap drives;
    if (auto loaded = m_collaborators.driveSettingsStorage->loadDrives())
        drives = std::move(*loaded);
    else
        logger()->error("Unable to load drives", asLoggingParams(loaded.error()));
    {
        MutexLock lock(m_drivesMutex);
        m_loadedDrives = std::move(drives);
    }
    PendingDriveMap pending;
    // A missing file is normal before the first pending drive was saved and gives no warning.
    if (!m_collaborators.pendingDrivesFile.empty() && std::filesystem::exists(m_collaborators.pendingDrivesFile)) {
        auto text = readWholeFile(m_collaborators.pendingDrivesFile);
        // With exceptions off, bad text gives a discarded value instead of a throw. Neither that
        // nor the null used after a failed read is an object, so both end in the warning below.
        auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (json.is_object() && json.contains("pending-drives") && json["pending-drives"].is_object()) {
            for (const auto& [id, value] : json["pending-drives"].items()) {
                // An entry that PendingDrive::fromJson rejects is left out, and the others still
                // load.
                if (auto drive = PendingDrive::fromJson(value))
                    pending[id] = std::make_shared<const PendingDrive>(std::move(*drive));
            }
        } else {
            logger()->warning("Unable to load pending drives", {{"error", "unreadable pending drives file"}});
        }
    }
    MutexLock lock(m_pendingMutex);
    m_loadedPendingDrives = std::move(pending);
    return true;
}

// Waiting work holds the service weakly and so does not keep it alive. If the service is gone when
// its turn comes, the operation is dropped and neither success nor failure is called. While it
// runs, `self` keeps the service alive.
void DKDrivesService::enqueue(std::function<void(DKDrivesService&)> operation)
{
    std::weak_ptr<DKDrivesService> weak = weak_from_this();
    m_operationQueue->async([weak, operation = std::move(operation)] {
        if (auto self = weak.lock())
            operation(*self);
    });
}

void DKDrivesService::callback(std::function<void()> callback)
{
    // Callers' code runs on this queue, so a slow completion does not hold up the next drive
    // operation.
    m_callbacksQueue->async(std::move(callback));
}

void DKDrivesService::waitForOperations()
{
    // The order matters: operations queue their completions while they run, so the callbacks queue
    // is drained second. An answer that the sync engine gives later is not waited for.
    m_operationQueue->sync([] {});
    m_callbacksQueue->sync([] {});
}

void DKDrivesService::fire(std::shared_ptr<const OVEvent> event)
{
    if (m_collaborators.listenersDispatcher)
        m_collaborators.listenersDispatcher->fireEvent(event);
}

// Sent after a save, but also after a mount, an unmount and a removal. Receivers can take it as
// "this drive changed", not as proof that the drive is still stored. It carries no token.
void DKDrivesService::publishDriveSaved(const Drive& drive)
{
    if (!m_collaborators.server)
        return;
    auto notification = DKIPCTransportGenericNotification::notificationWithName(
        "drives_drive_saved", {{"driveID", drive.driveUUID},
                               {"driveName", drive.driveName},
                               {"deviceId", drive.deviceID},
                               {"domainURLString", drive.domainURLString},
                               {"mountPoint", drive.mountPoint}});
    m_collaborators.server->publishNotification(*notification);
}

// The receiving drive is named by the token's own UUID. A token without a user id goes out with
// userId 0.
void DKDrivesService::publishTokenChangedNotification(const Token& token)
{
    if (!m_collaborators.server)
        return;
    // Carries the tokens to the daemon of that drive over the same-user sockets; never logged.
    auto notification = DKIPCTransportGenericNotification::notificationWithName(
        "drives_tokenChanged", {{"driveId", token.UUID},
                                {"accessToken", token.accessToken},
                                {"domain", token.domain},
                                {"refreshToken", token.refreshToken},
                                {"userId", token.userId.value_or(0)},
                                {"workgroupID", token.workgroupID}});
    m_collaborators.server->publishNotification(*notification);
}

// Goes through the operation queue although it only reads, so the answer includes each save, mount
// or removal that was queued before it.
void DKDrivesService::drives(std::function<void(const DriveMap&)> success)
{
    enqueue([success = std::move(success)](DKDrivesService& self) {
        auto drives = self.loadedDrives();
        if (success)
            self.callback([success, drives] { success(drives); });
    });
}

// The operation edits a copy of the map and puts it in place after the storage accepted the drive;
// a failed write leaves m_loadedDrives as it was. Success reports the storage write and does not
// wait for the engine.
void DKDrivesService::saveDrive(std::shared_ptr<Drive> drive, std::shared_ptr<Token> token, Completion success,
                                Failure failure)
{
    enqueue([drive, token, success = std::move(success), failure = std::move(failure)](DKDrivesService& self) {
        logger()->verbose("saving drive", {{"drive", drive->driveName}});
        // The copy stays current until it is put back, since after start() the map is changed by
        // operations of this queue, which run one at a time.
        DriveMap map = self.loadedDrives();
        for (auto entry = map.begin(); entry != map.end();) {
            // The same name under another UUID is an old entry of this drive and leaves the map:
            // with A named "Work" loaded, saving B named "Work" keeps B alone. The names must be
            // equal in case too, unlike in isLabelUnique.
            if (entry->second->driveName == drive->driveName && entry->first != drive->driveUUID) {
                logger()->error("Duplicated drive detected while saving a drive",
                                {{"oldDriveID", entry->first}, {"newDriveID", drive->driveUUID}, {"driveName", drive->driveName}});
                // erase gives the following entry, so the loop must not step forward as well.
                entry = map.erase(entry);
            } else {
                ++entry;
            }
        }
        // Has to come before the entry is overwritten below. The caller must pass a Drive object
        // of its own: if the loaded one was changed in place, both sides are the same path and no
        // event is fired.
        if (auto old = map.find(drive->driveUUID); old != map.end() && old->second->cloudStartPath != drive->cloudStartPath)
            self.fire(std::make_shared<DrivesServiceCloudStartPathUpdatedEvent>(drive));
        map[drive->driveUUID] = drive;
        if (auto saved = self.m_collaborators.driveSettingsStorage->saveDrive(*drive, token.get()); !saved) {
            logger()->verbose("Failure: Drive to DS not saved properly", {{"error", saved.error().description()},
                                                                          {"driveID", drive->driveUUID},
                                                                          {"driveName", drive->driveName}});
            // The error is copied into the closure because `saved` ends with this block, while the
            // callback runs later.
            if (failure)
                self.callback([failure, error = saved.error()] { failure(error); });
            return;
        }
        logger()->verbose("Success: Drive saved properly", {{"driveID", drive->driveUUID}, {"driveName", drive->driveName}});
        {
            MutexLock lock(self.m_drivesMutex);
            self.m_loadedDrives = map;
        }
        self.publishDriveSaved(*drive);
        self.fire(std::make_shared<DrivesServiceUpdatedDriveEvent>(drive, token));
        self.fire(std::make_shared<DrivesServiceSavedDriveEvent>(Account{drive, token}));
        if (token) {
            // The engine's answer is just logged. Without an engine, NullDesktopSyncManager fails
            // at once, and the drive still counts as saved.
            self.m_sync->updateDrive(
                *drive, *token, (self.m_collaborators.unsyncedContentLocation / drive->driveName).string(),
                [](const nlohmann::json& reply) { logger()->debug("Success: Updating drive to DS", {{"data", reply}}); },
                [drive](const Error& error) {
                    logger()->verbose("Failure: Updating drive to DS", {{"error", error.description()}, {"drive", drive->driveName}});
                });
            self.updateTokenForDrivesAssociatedWithDrive(*token, *drive);
        }
        if (success)
            self.callback(success);
    });
}

// Hands a new token on to the user's other drives. Say A and B belong to user 7 with the same
// workgroup and domain, and B holds "t1": saving A with "t2" stores "t2" for B and announces it,
// while a drive of user 8 is left alone.
void DKDrivesService::updateTokenForDrivesAssociatedWithDrive(const Token& token, const Drive& drive)
{
    // Only real ids match: a drive without a user id is associated with no other drive. A token goes only
    // to drives of the server that issued it: another service may answer the same user and workgroup ids,
    // and must never be handed this one's secret.
    if (!drive.userId || *drive.userId == 0)
        return;
    // Walks over a copy, so m_drivesMutex is not held while the loop writes to the storage and
    // fires events.
    for (const auto& [uuid, other] : loadedDrives()) {
        if (!other->userId || *other->userId != *drive.userId || uuid == drive.driveUUID)
            continue;
        auto stored = tokenForDrive(*other);
        // Without a stored token there is nothing to renew. An equal access token is already up to
        // date, and skipping it saves a write and a round of events.
        if (!stored || stored->workgroupID != token.workgroupID || !issuedBySameDomain(*stored, token) ||
            stored->accessToken == token.accessToken)
            continue;
        // Starts from the other drive's own token to keep its UUID, which is the key of its
        // credentials row. Saving the given token instead would write the row of the first drive
        // again.
        auto newToken = std::make_shared<Token>(*stored);
        newToken->accessToken = token.accessToken;
        newToken->refreshToken = token.refreshToken;
        // A failure skips this drive alone; the remaining ones still get the token.
        if (auto saved = m_collaborators.driveSettingsStorage->saveDrive(*other, newToken.get()); !saved) {
            logger()->error("Error while updateing token for drive", {{"driveID", uuid}, {"error", errorMessage(saved.error())}});
            continue;
        }
        publishDriveSaved(*other);
        fire(std::make_shared<DrivesServiceUpdatedDriveEvent>(other, newToken));
        fire(std::make_shared<DrivesServiceSavedDriveEvent>(Account{other, newToken}));
        auto name = other->driveName;
        m_sync->updateDrive(
            *other, *newToken, (m_collaborators.unsyncedContentLocation / other->driveName).string(),
            [](const nlohmann::json& reply) { logger()->debug("Success: Updating token to DS", {{"data", reply}}); },
            [name](const Error& error) {
                logger()->verbose("Failure: Updating token to DS", {{"error", error.description()}, {"drive", name}});
            });
        // Comes after the save, so the notice does not run ahead of the stored token.
        publishTokenChangedNotification(*newToken);
        fire(std::make_shared<DrivesServiceTokenChangedEvent>(other, newToken));
    }
}

void DKDrivesService::removeDrive(std::shared_ptr<Drive> drive, Completion success, Failure failure)
{
    enqueue([drive, success = std::move(success), failure = std::move(failure)](DKDrivesService& self) {
        DriveMap map = self.loadedDrives();
        // A drive that is not loaded counts as removed already: success is reported, and storage,
        // listeners and engine are left alone. Removing a drive twice is therefore no failure.
        if (!map.erase(drive->driveUUID)) {
            if (success)
                self.callback(success);
            return;
        }
        // Has to be read first, as the credentials row goes away with the drive and the events
        // below carry the token. If it cannot be read, the operation fails and both rows stay.
        auto token = self.readTokenForDrive(*drive);
        if (!token) {
            logger()->error("Could not read token while removing drive", {{"drive", drive->driveName}, {"error", errorMessage(token.error())}});
            if (failure)
                self.callback([failure, error = token.error()] { failure(error); });
            return;
        }
        if (auto removed = self.m_collaborators.driveSettingsStorage->removeDrive(*drive); !removed) {
            logger()->verbose("Failure: Removing drive to DS not saved properly", {{"error", removed.error().description()}, {"drive", drive->driveName}});
            if (failure)
                self.callback([failure, error = removed.error()] { failure(error); });
            return;
        }
        logger()->verbose("Success: Removing drive to DS saved properly", {{"drives", map.size()}});
        {
            MutexLock lock(self.m_drivesMutex);
            self.m_loadedDrives = map;
        }
        auto sharedToken = std::make_shared<Token>(std::move(*token));
        self.publishDriveSaved(*drive);
        self.fire(std::make_shared<DrivesServiceSavedDriveEvent>(Account{drive, sharedToken}));
        self.fire(std::make_shared<DrivesServiceRemovedDriveEvent>(drive, sharedToken));
        // The engine's later answer is only logged: the removal has been reported once, as success.
        auto name = drive->driveName;
        self.m_sync->removeDrive(
            *drive, [](const nlohmann::json& reply) { logger()->debug("Success: Removing drive from DS", {{"data", reply}}); },
            [name](const Error& error) { logger()->error("Failure: Removing drive from DS", {{"error", error.description()}, {"drive", name}}); });
        if (success)
            self.callback(success);
    });
}

void DKDrivesService::mountDrive(std::shared_ptr<Drive> drive, ReplyCompletion success, Failure failure)
{
    {
        MutexLock lock(m_mountMutex);
        // Set on the caller's thread before the work is queued, so isDriveMounted answers true as
        // soon as this method returns. m_loadedDrives follows when the operation runs.
        m_mountStatus[drive->driveUUID] = true;
    }
    enqueue([drive, success = std::move(success), failure = std::move(failure)](DKDrivesService& self) {
        logger()->verbose("mounting drive", {{"drive", drive->driveName}});
        // Changes the shared Drive object itself, so those who hold it from an earlier copy of the
        // map see the new status too.
        drive->mountStatus = true;
        {
            MutexLock lock(self.m_drivesMutex);
            // Also adds a drive that was not loaded yet. Mounting writes nothing to the storage,
            // so without a save such an entry is not there after the next start.
            self.m_loadedDrives[drive->driveUUID] = drive;
        }
        if (self.m_collaborators.shortcutsManager) {
            self.m_collaborators.shortcutsManager->addDriveShortcutForMountPoint(drive->mountPoint);
            // Remembered in addition to the shortcut just made: updateDrivesShortcuts() makes it
            // anew later, which brings it to the top of the sidebar again.
            self.m_collaborators.shortcutsManager->addDelayedUpdateShortcutForMountPoint(drive->mountPoint);
        }
        self.publishDriveSaved(*drive);
        auto token = self.readTokenForDrive(*drive);
        if (!token) {
            logger()->error("Could not read token while mounting drive", {{"drive", drive->driveName}, {"error", errorMessage(token.error())}});
            if (failure)
                self.callback([failure, error = token.error()] { failure(error); });
            return;
        }
        self.fire(std::make_shared<DrivesServiceMountedDriveEvent>(drive, std::make_shared<Token>(*token)));
        // The engine's callbacks capture the queue and the name, not the service. They do not keep
        // it alive, and an answer that comes after its end still reaches the caller.
        auto queue = self.m_callbacksQueue;
        auto name = drive->driveName;
        // Has to be asked before the request, because NullDesktopSyncManager would turn the mount
        // into a failure.
        if (!self.m_sync->isEngineRunning()) {
            // The sync engine only serves offline folders and is optional here: the volume is mounted.
            logger()->info("Sync engine not running: drive mounted without offline folders", {{"drive", name}});
            // An empty object takes the place of the engine's reply, so the caller's success gets
            // a JSON object here as well.
            if (success)
                self.callback([success] { success(nlohmann::json::object()); });
            if (self.m_collaborators.deviceTracking)
                self.m_collaborators.deviceTracking->startTrackingDevice(*drive);
            return;
        }
        self.m_sync->mountDrive(
            *drive,
            [queue, success](const nlohmann::json& reply) {
                logger()->debug("Success: Mounting drive to DS", {{"data", reply}});
                if (success)
                    queue->async([success, reply] { success(reply); });
            },
            [queue, failure, name](const Error& error) {
                logger()->verbose("Failure: Mounting drive to DS", {{"error", error.description()}, {"drive", name}});
                if (failure)
                    queue->async([failure, error] { failure(error); });
            });
        // Does not wait for the engine's answer, so tracking runs even if the engine reports a
        // failure later.
        if (self.m_collaborators.deviceTracking)
            self.m_collaborators.deviceTracking->startTrackingDevice(*drive);
    });
}

void DKDrivesService::unmountDrive(std::shared_ptr<Drive> drive, ReplyCompletion success, Failure failure)
{
    {
        MutexLock lock(m_mountMutex);
        // Taken away at once on the caller's thread. From here on recordFile refuses files of this
        // drive and the queries for opened files give none, even while the rest still waits in the
        // queue.
        m_mountStatus.erase(drive->driveUUID);
    }
    if (m_collaborators.deviceTracking)
        m_collaborators.deviceTracking->stopTrackingDevice(*drive);
    enqueue([drive, success = std::move(success), failure = std::move(failure)](DKDrivesService& self) {
        // Only asks whether the UUID is known. The caller's Drive object then takes the place of
        // the loaded one below.
        if (!self.loadedDrive(drive->driveUUID)) {
            logger()->error("Unmounting nonexistent drive.", {{"drive", drive->driveName}});
            if (failure)
                self.callback([failure] { failure(Error::make(kErrorDomain, -1, "Unmounting nonexistent drive.")); });
            return;
        }
        logger()->verbose("Unmounting drive", {{"drive", drive->driveName}});
        drive->mountStatus = false;
        {
            MutexLock lock(self.m_drivesMutex);
            self.m_loadedDrives[drive->driveUUID] = drive;
        }
        {
            MutexLock lock(self.m_filesMutex);
            // Open files are forgotten together with their counts, so the next mount starts from
            // nothing even if some closes were never reported.
            self.m_openedFiles.erase(drive->driveUUID);
        }
        // Also drops a delayed update that mountDrive left behind, which would otherwise bring the
        // shortcut back.
        if (self.m_collaborators.shortcutsManager)
            self.m_collaborators.shortcutsManager->removeDriveShortcutForMountPoint(drive->mountPoint);
        self.publishDriveSaved(*drive);
        auto token = self.readTokenForDrive(*drive);
        if (!token) {
            logger()->error("Could not read token while unmounting drive", {{"drive", drive->driveName}, {"error", errorMessage(token.error())}});
            if (failure)
                self.callback([failure, error = token.error()] { failure(error); });
            return;
        }
        self.fire(std::make_shared<DrivesServiceUnmountedDriveEvent>(drive, std::make_shared<Token>(*token)));
        auto queue = self.m_callbacksQueue;
        auto name = drive->driveName;
        if (!self.m_sync->isEngineRunning()) {
            logger()->info("Sync engine not running: drive unmounted", {{"drive", name}});
            if (success)
                self.callback([success] { success(nlohmann::json::object()); });
            return;
        }
        // The engine's answer decides between success and failure, but the state above has changed
        // already: a failure here does not mount the drive again.
        self.m_sync->unmountDrive(
            *drive,
            [queue, success](const nlohmann::json& reply) {
                logger()->debug("Success: Unmounting drive to DS", {{"data", reply}});
                if (success)
                    queue->async([success, reply] { success(reply); });
            },
            [queue, failure, name](const Error& error) {
                logger()->verbose("Failure: Unmounting drive to DS", {{"error", error.description()}, {"drive", name}});
                if (failure)
                    queue->async([failure, error] { failure(error); });
            });
    });
}

// Makes a missing credentials row an error of its own and passes storage errors on unchanged, so
// callers have one failure path for both. Where a missing token is no failure, tokenForDrive gives
// null instead.
Expected<Token> DKDrivesService::readTokenForDrive(const Drive& drive)
{
    auto token = m_collaborators.driveSettingsStorage->tokenForDrive(drive);
    if (!token) {
        logger()->error("Error while reading token", {{"error", token.error().description()}, {"drive", drive.driveName}, {"driveUUID", drive.driveUUID}});
        return makeUnexpected(token.error());
    }
    if (!*token)
        return makeUnexpected(Error::make(kErrorDomain, -1, "Unable to find token for id: " + drive.driveUUID));
    // Two layers are taken off: the Expected of the storage and the optional for the row, both
    // tested above.
    return std::move(**token);
}

// A storage error and a missing row both give null, without a log line;
// updateTokenForDrivesAssociatedWithDrive skips such drives.
std::shared_ptr<Token> DKDrivesService::tokenForDrive(const Drive& drive)
{
    auto token = m_collaborators.driveSettingsStorage->tokenForDrive(drive);
    if (!token || !*token)
        return nullptr;
    return std::make_shared<Token>(std::move(**token));
}

bool DKDrivesService::isDriveMounted(const std::string& driveUUID) const
{
    MutexLock lock(m_mountMutex);
    // The presence of the key is what counts: mounting adds it and unmounting erases it, so the
    // stored value is not looked at.
    return m_mountStatus.contains(driveUUID);
}

bool DKDrivesService::isAnyDriveMounted() const
{
    MutexLock lock(m_mountMutex);
    return !m_mountStatus.empty();
}

// `excluding` lets a drive keep its own name when it is edited. Pending drives are checked without
// exception, so a label taken by one of them is refused too.
bool DKDrivesService::isLabelUnique(const std::string& label, const Drive* excluding) const
{
    for (const auto& [uuid, drive] : loadedDrives()) {
        if (excluding && excluding->driveUUID == uuid)
            continue;
        if (Unicode::equalIgnoringCase(drive->driveName, label))
            return false;
    }
    for (const auto& [id, pending] : loadedPendingDrives())
        if (Unicode::equalIgnoringCase(pending->driveName, label))
            return false;
    return true;
}

std::shared_ptr<Drive> DKDrivesService::driveForLabel(const std::string& label) const
{
    // Goes through the map in UUID order; if two names differ only in case, the smaller UUID wins.
    for (const auto& [uuid, drive] : loadedDrives())
        if (Unicode::equalIgnoringCase(drive->driveName, label))
            return drive;
    return nullptr;
}

std::shared_ptr<const PendingDrive> DKDrivesService::pendingDriveForLabel(const std::string& label) const
{
    for (const auto& [id, pending] : loadedPendingDrives())
        if (Unicode::equalIgnoringCase(pending->driveName, label))
            return pending;
    return nullptr;
}

bool DKDrivesService::isPendingDrive(const std::string& pendingDriveID) const
{
    MutexLock lock(m_pendingMutex);
    return m_loadedPendingDrives.contains(pendingDriveID);
}

bool DKDrivesService::addPendingDrive(const OVPendingDriveConfiguration& configuration,
                                      const std::optional<std::string>& label)
{
    // isLabelUnique has to run before m_pendingMutex is taken below, as it locks that mutex itself
    // through loadedPendingDrives().
    if (!label || !isLabelUnique(*label))
        return false;
    // A drive with single sign-on needs a domain; without single sign-on a missing one is
    // accepted.
    if (configuration.isAuthTypeSSO && (!configuration.domainUrl || configuration.domainUrl->empty()))
        return false;
    std::shared_ptr<const PendingDrive> created;
    {
        MutexLock lock(m_pendingMutex);
        PendingDrive drive;
        drive.driveID = makeUUIDString();
        drive.driveName = *label;
        drive.inputUsername = configuration.username;
        drive.inputDomainUrl = configuration.domainUrl;
        drive.requiresSSO = configuration.isAuthTypeSSO;
        if (configuration.cloudStartPath)
            drive.cloudStartPath = CloudPath::standardized(*configuration.cloudStartPath);
        // Const from here on: readers get this pointer and use it without the mutex, so a change
        // needs a new object.
        created = std::make_shared<const PendingDrive>(std::move(drive));
        auto map = m_loadedPendingDrives;
        map[created->driveID] = created;
        m_loadedPendingDrives = map;
        // Written with the mutex still held, so the file sees the changes in the same order as the
        // map. A failed write is logged, and the drive stays in memory.
        savePendingDrivesLocked(map);
    }
    // Fired after the mutex is released, as a listener may ask for the pending drives, which takes
    // the same mutex.
    fire(std::make_shared<PendingDriveAddedEvent>(created));
    return true;
}

void DKDrivesService::removePendingDrive(const std::string& pendingDriveID)
{
    std::shared_ptr<const PendingDrive> removed;
    {
        MutexLock lock(m_pendingMutex);
        auto found = m_loadedPendingDrives.find(pendingDriveID);
        // An unknown id writes no file and fires no event.
        if (found == m_loadedPendingDrives.end())
            return;
        // Keeps the drive alive for the event after the map has let go of it.
        removed = found->second;
        auto map = m_loadedPendingDrives;
        map.erase(pendingDriveID);
        m_loadedPendingDrives = map;
        savePendingDrivesLocked(map);
    }
    fire(std::make_shared<PendingDriveRemovedEvent>(removed));
}

// The whole list is rewritten each time, as {"pending-drives": {id: drive}}, the layout that
// start() reads. Without a configured path the pending drives live in memory alone.
void DKDrivesService::savePendingDrivesLocked(const PendingDriveMap& drives)
{
    if (m_collaborators.pendingDrivesFile.empty())
        return;
    // Made an object explicitly: a default json value is null, and an empty list written as null
    // would be refused by start() with a warning.
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [id, drive] : drives)
        all[id] = drive->toJson();
    nlohmann::json root = {{"pending-drives", all}};
    (void)ApplicationSupportPaths::createDirectories(m_collaborators.pendingDrivesFile.parent_path());
    // With `replace`, bytes that are not valid UTF-8 become the replacement character; the default
    // handler would throw on such a name.
    if (auto written = writeFileAtomically(m_collaborators.pendingDrivesFile,
                                           root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        !written)
        logger()->warning("Saving pending drives failed", asLoggingParams(written.error()));
}

// Counts one open or close of a file. The result is false when the drive is not mounted or not
// loaded, and nothing is recorded then.
bool DKDrivesService::recordFile(const std::shared_ptr<FileState>& file, const std::string& driveUUID, bool open)
{
    if (!isDriveMounted(driveUUID) || !loadedDrive(driveUUID))
        return false;
    std::optional<std::vector<std::shared_ptr<FileState>>> offlineAfter;
    {
        MutexLock lock(m_filesMutex);
        // operator[] makes the drive's entry at its first file. Online and offline files have
        // separate sets, so the same key can stand in both.
        auto& files = m_openedFiles[driveUUID];
        auto& set = file->vfsType == VFSType::online ? files.online : files.offline;
        auto key = file->key();
        auto found = set.find(key);
        // The first object stored under a key keeps the count, and later opens of an equal key go
        // to it. It leaves the set when a close brings its opensCount below 1. Closing a file that
        // is not on record changes nothing and still gives true.
        if (open) {
            if (found == set.end())
                found = set.emplace(key, file).first;
            found->second->didOpen();
        } else if (found != set.end()) {
            found->second->didClose();
            if (found->second->opensCount < 1)
                set.erase(found);
        }
        // The list is gathered under the mutex, after the change, and sent once the mutex is free.
        // Online files leave it unset and fire no event.
        if (file->vfsType == VFSType::offline) {
            offlineAfter.emplace();
            for (const auto& [k, member] : files.offline)
                offlineAfter->push_back(member);
        }
    }
    if (offlineAfter)
        fire(std::make_shared<DrivesServiceOpenedOfflineFilesEvent>(driveUUID, std::move(*offlineAfter)));
    return true;
}

bool DKDrivesService::didOpenFile(const std::shared_ptr<FileState>& file, const std::string& driveUUID)
{
    return recordFile(file, driveUUID, true);
}

bool DKDrivesService::didCloseFile(const std::shared_ptr<FileState>& file, const std::string& driveUUID)
{
    return recordFile(file, driveUUID, false);
}

// None means that the drive is not mounted; a mounted drive without open files gives an empty
// list.
std::optional<std::vector<std::shared_ptr<FileState>>> DKDrivesService::openedOnlineFilesForDrive(const std::string& driveUUID) const
{
    if (!isDriveMounted(driveUUID))
        return std::nullopt;
    MutexLock lock(m_filesMutex);
    std::vector<std::shared_ptr<FileState>> files;
    if (auto found = m_openedFiles.find(driveUUID); found != m_openedFiles.end())
        for (const auto& [key, file] : found->second.online)
            files.push_back(file);
    return files;
}

std::optional<std::vector<std::shared_ptr<FileState>>> DKDrivesService::openedOfflineFilesForDrive(const std::string& driveUUID) const
{
    if (!isDriveMounted(driveUUID))
        return std::nullopt;
    MutexLock lock(m_filesMutex);
    std::vector<std::shared_ptr<FileState>> files;
    if (auto found = m_openedFiles.find(driveUUID); found != m_openedFiles.end())
        for (const auto& [key, file] : found->second.offline)
            files.push_back(file);
    return files;
}

std::optional<std::vector<std::shared_ptr<FileState>>> DKDrivesService::openedFilesForDrive(const std::string& driveUUID) const
{
    if (!isDriveMounted(driveUUID))
        return std::nullopt;
    MutexLock lock(m_filesMutex);
    std::vector<std::shared_ptr<FileState>> files;
    if (auto found = m_openedFiles.find(driveUUID); found != m_openedFiles.end()) {
        for (const auto& [key, file] : found->second.online)
            files.push_back(file);
        // A file open in both ways is given once, as its online entry: online {a, b} and offline
        // {b, c} give a, b and c.
        for (const auto& [key, file] : found->second.offline)
            if (!found->second.online.contains(key))
                files.push_back(file);
    }
    return files;
}

// The result is true even without a shortcuts manager, when there is nothing to update.
bool DKDrivesService::updateDrivesShortcuts()
{
    if (m_collaborators.shortcutsManager)
        m_collaborators.shortcutsManager->updateDrivesShortcuts();
    return true;
}

// The map is copied but its drives are shared: adding or removing entries in the copy has no
// effect here, while a change to a Drive does.
DriveMap DKDrivesService::loadedDrives() const
{
    MutexLock lock(m_drivesMutex);
    return m_loadedDrives;
}

std::shared_ptr<Drive> DKDrivesService::loadedDrive(const std::string& driveUUID) const
{
    MutexLock lock(m_drivesMutex);
    auto found = m_loadedDrives.find(driveUUID);
    return found == m_loadedDrives.end() ? nullptr : found->second;
}

PendingDriveMap DKDrivesService::loadedPendingDrives() const
{
    MutexLock lock(m_pendingMutex);
    return m_loadedPendingDrives;
}

std::optional<nlohmann::json> DKDrivesService::didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                              std::optional<Error>& error)
{
    // The method name is resolved by m_remoteCalls; `error` goes along by address so that the
    // dispatcher can fill it.
    return m_remoteCalls.dispatchEventWithName(method, params, &error);
}
