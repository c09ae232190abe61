/*
 * Turns the daemons' JSON reports into per-drive lists of recent uploads, failures and scheduled
 * transfers, and passes the changes on. A call enters through didReceiveCall;
 * handleInitialProgress replaces the recent uploads and failures with a snapshot, while
 * handleProgress edits copies of all three lists and stores them back. Events and observers are
 * told after the lists are stored, because they may read them again. A fourth list per drive, the
 * migrated files, is loaded at first use, saved when it changes, sent when the drive mounts and
 * cleared by the next snapshot.
 */
#include "Services/UploadService/DKUploadService.h"

#include <algorithm>

#include "Common/FileManager/PathPredicates.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPCNames/OVUploadEvent.h"
#include "Common/Unicode/Unicode.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"
#include "Services/UploadService/DKUploadServiceEvents.h"
#include "Services/UploadService/DKUploadReasonCodes.h"
#include "Services/UploadService/Handlers/DKUploadServiceUploadingProgressReportHandler.h"

namespace {

using Clock = std::chrono::system_clock;

// A value that is missing or not a string gives an empty text instead of an exception, so callers
// treat empty as absent.
std::string textOf(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return {};
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The number is read as seconds from the clock's epoch, with a fraction: 1.5 is 1500 milliseconds
// after it. An entry without a number counts as happening now.
Clock::time_point timestampOf(const nlohmann::json& entry)
{
    if (entry.is_object() && entry.contains("timestamp") && entry["timestamp"].is_number())
        return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(entry["timestamp"].get<double>())));
    return Clock::now();
}

// A number with a fraction loses it (12.7 gives 12); a missing or non-numeric value gives 0.
int64_t integerOf(const nlohmann::json& entry, const char* key)
{
    return entry.is_object() && entry.contains(key) && entry[key].is_number() ? entry[key].get<int64_t>() : 0;
}

// "section": {"updated": [...], "removed": [...]}; a missing part is empty.
nlohmann::json partOf(const nlohmann::json& params, const char* section, const char* part)
{
    // The checks come before the lookups because operator[] on a const json object must not be
    // given a missing key.
    if (!params.is_object() || !params.contains(section) || !params[section].is_object())
        return nlohmann::json::array();
    const auto& value = params[section];
    return value.contains(part) && value[part].is_array() ? value[part] : nlohmann::json::array();
}

nlohmann::json listOf(const nlohmann::json& params, const char* key)
{
    return params.is_object() && params.contains(key) && params[key].is_array() ? params[key] : nlohmann::json::array();
}

DKUploadResult successFrom(const nlohmann::json& entry)
{
    auto entryId = textOf(entry, "entryId");
    // The path is brought to precomposed Unicode before it is stored, so the same name sent in
    // decomposed letters is kept in one form.
    return DKUploadResult::successWithPath(Unicode::precomposed(textOf(entry, "path")), timestampOf(entry),
                                           entryId.empty() ? std::nullopt : std::optional(entryId), DKUploadResult::kOriginOnline,
                                           std::nullopt);
}

DKUploadResult failureFrom(const nlohmann::json& entry)
{
    auto path = Unicode::precomposed(textOf(entry, "path"));
    // Two kinds of missing knowledge stay apart: an entry without a textual "skip_reason" leaves
    // this empty and gets code 0, while a text that the table does not know gets 10. The path goes
    // along because its length can change the code.
    std::optional<std::string> reason;
    if (entry.is_object() && entry.contains("skip_reason") && entry["skip_reason"].is_string())
        reason = entry["skip_reason"].get<std::string>();
    return DKUploadResult::failureWithPath(path, timestampOf(entry), std::nullopt, DKUploadResult::kOriginOnline, std::nullopt,
                                           DKUploadReasonCodes::codeForDaemonReasonName(reason, path));
}

template <typename T>
void removePath(std::vector<T>& list, const std::string& path)
{
    // Removes every element whose path matches without regard to case, not just the first. It
    // serves both results and transfers, as it needs nothing but path().
    list.erase(std::remove_if(list.begin(), list.end(), [&](const T& element) { return compareWithPath(element.path(), path) == 0; }),
               list.end());
}

}  // namespace

KeyedArchiveClasses DKUploadService::storageClasses()
{
    return KeyedArchiveClasses().allow<DKFileTransferProgress>(DKFileTransferProgress::kArchiveClassName);
}

std::shared_ptr<DKUploadService> DKUploadService::create(Collaborators collaborators)
{
    // The constructor is private, so std::make_shared cannot reach it. The registrations follow
    // here and not in the constructor because they need the shared pointer, which exists only once
    // the object is built.
    auto service = std::shared_ptr<DKUploadService>(new DKUploadService(std::move(collaborators)));
    service->m_remoteCalls.registerHandler(std::make_shared<DKUploadServiceUploadingProgressReportHandler>(service));
    if (service->m_collaborators.listenersDispatcher) {
        service->m_collaborators.listenersDispatcher->addListener(service, OVEventType::of<DrivesServiceMountedDriveEvent>());
        service->m_collaborators.listenersDispatcher->addListener(service, OVEventType::of<DrivesServiceRemovedDriveEvent>());
        service->m_collaborators.listenersDispatcher->addListener(service, OVEventType::of<DKOfflineServiceSubscribtionAddedEvent>());
    }
    return service;
}

DKUploadService::DKUploadService(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

Status DKUploadService::start()
{
    {
        // The block releases this lock before the scheduled one is taken, so the two are not held
        // together.
        MutexLock lock(m_failureMutex);
        m_uploadFailures.clear();
    }
    MutexLock lock(m_scheduledMutex);
    m_scheduledUploads.clear();
    return {};
}

Status DKUploadService::stop()
{
    return start();  // the failures and the scheduled uploads are dropped; recents and migrated files stay
}

std::optional<nlohmann::json> DKUploadService::didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                              std::optional<Error>& error)
{
    // Hands the call to the handlers registered in create; a handler's error comes back through
    // the pointer.
    return m_remoteCalls.dispatchEventWithName(method, params, &error);
}

void DKUploadService::publish(const std::string& name, const nlohmann::json& params)
{
    // The result is dropped, so callers go on in the same way whether or not the notification went
    // out. Call it without holding a lock.
    if (m_collaborators.server)
        (void)m_collaborators.server->publishNotification(DKIPCTransportGenericNotification(name, params));
}

void DKUploadService::handleInitialProgress(const nlohmann::json& params)
{
    auto driveId = textOf(params, "driveId");
    if (driveId.empty())
        return;  // a report of no drive changes no drive
    // The snapshot is taken as it comes: it replaces both lists whole, without kRecentLimit or
    // kFailureLimit, and a missing list empties the stored one. The scheduled transfers are left
    // alone.
    std::vector<DKUploadResult> recent, failures;
    for (const auto& entry : listOf(params, "recentlyUploaded"))
        recent.push_back(successFrom(entry));
    for (const auto& entry : listOf(params, "skippedFiles"))
        failures.push_back(failureFrom(entry));
    // The originals are moved into the tables below, so the events need copies of their own.
    auto recentCopy = recent;
    auto failuresCopy = failures;
    {
        MutexLock lock(m_recentMutex);
        m_recentlyUploaded[driveId] = std::move(recent);
    }
    {
        MutexLock lock(m_failureMutex);
        m_uploadFailures[driveId] = std::move(failures);
    }
    if (m_collaborators.listenersDispatcher) {
        m_collaborators.listenersDispatcher->fireEvent(
            std::make_shared<DKUploadServiceDidUpdateRecentlyUploadedEvent>(std::move(recentCopy), driveId));
        m_collaborators.listenersDispatcher->fireEvent(
            std::make_shared<DKUploadServiceDidUpdateFailedUploadsEvent>(std::move(failuresCopy), driveId));
    }
    // Must follow the storing above, since it reads the failures back from the table.
    notifyFinderSyncOfSkips(driveId);
    // The daemon reports once it runs for the mounted drive: the migrated files go to it once more and
    // are cleared only now (sent at the mount as well, they could have reached no daemon yet).
    std::vector<std::string> migrated;
    {
        // Reading and clearing happen under one lock. A path added by another thread is therefore
        // either in the copy sent below or still in the list for the next time, and is not cleared
        // unsent.
        MutexLock lock(m_migratedMutex);
        migrated = migratedLocked(driveId);
        if (!migrated.empty())
            updateMigratedFilesLocked({}, driveId);
    }
    if (!migrated.empty())
        publish(std::string(OVUploadEvent::migratedFiles), {{"driveId", driveId}, {"paths", migrated}});
    // Comes last, so that the observers' rows are built from the snapshot just stored.
    notifyWithDriveId(driveId);
}

std::vector<std::shared_ptr<const UploadEntry>> DKUploadService::scheduledUploadsWithDriveId(const std::string& driveId) const
{
    std::vector<std::shared_ptr<const UploadEntry>> entries;
    // The loop runs over a copy, so no lock is held while the rows are built.
    for (const auto& upload : scheduledUploadsForDriveId(driveId))
        entries.push_back(upload.started() ? UploadEntry::transferingWithPath(upload.path(), driveId, upload.bytesTransfered(),
                                                                              upload.bytesToTransfer(), upload.timestamp())
                                           : UploadEntry::pendingItemWithPath(upload.path(), driveId, upload.timestamp()));
    return entries;
}

std::shared_ptr<UploadsProviderObservationToken> DKUploadService::observe(UploadsObserver observer)
{
    // The key exists only so that the token can find its own observer again, as std::function
    // objects cannot be compared.
    auto key = makeUUIDString();
    {
        MutexLock lock(m_observersMutex);
        m_observers[key] = std::move(observer);
    }
    // The token holds the service weakly: it does not keep the service alive, and released after
    // the service is gone it does nothing. A caller that drops the returned token at once
    // unregisters its observer at once.
    std::weak_ptr<DKUploadService> weakSelf = weak_from_this();
    return std::make_shared<UploadsProviderObservationToken>([weakSelf, key] {
        if (auto self = weakSelf.lock()) {
            MutexLock lock(self->m_observersMutex);
            self->m_observers.erase(key);
        }
    });
}

void DKUploadService::notifyWithDriveId(const std::string& driveId)
{
    // The observers are copied and called without the lock, so one of them may register another or
    // release its token during the call. An observer released after the copy was made can still
    // get this one call.
    std::vector<UploadsObserver> observers;
    {
        MutexLock lock(m_observersMutex);
        for (const auto& [key, observer] : m_observers)
            observers.push_back(observer);
    }
    // Without observers the three lists need not be read or turned into rows.
    if (observers.empty())
        return;
    std::vector<std::shared_ptr<const UploadEntry>> entries;
    for (const auto& failure : uploadFailuresForDriveId(driveId))
        entries.push_back(UploadEntry::failedItemWithPath(failure.path(), driveId, failure.reason(), failure.timestamp()));
    for (auto& entry : scheduledUploadsWithDriveId(driveId))
        entries.push_back(std::move(entry));
    for (const auto& uploaded : recentlyUploadedForDriveId(driveId))
        entries.push_back(UploadEntry::transferedItemWithPath(uploaded.path(), driveId, uploaded.timestamp()));
    for (const auto& observer : observers)
        observer(entries);
}

void DKUploadService::notifyFinderSyncOfSkips(const std::string& driveId)
{
    nlohmann::json skipped = nlohmann::json::array(), excluded = nlohmann::json::array();
    // Code 14 goes to the excluded paths, any other code to the skipped ones: failures with codes
    // 14, 5 and 0 give one excluded and two skipped paths. The notification goes out even when
    // both lists are empty, so that a drive without skips is reported as such.
    for (const auto& failure : uploadFailuresForDriveId(driveId))
        (failure.reason() == DKUploadReasonCodes::kExcluded ? excluded : skipped).push_back(failure.path());
    publish(std::string(OVUploadEvent::skippedFiles), {{"driveId", driveId}, {"skippedPaths", skipped}, {"excludedPaths", excluded}});
}

void DKUploadService::handleProgress(const nlohmann::json& params)
{
    auto driveId = textOf(params, "driveId");
    if (driveId.empty())
        return;
    // These are copies, edited without a lock and stored whole at the end. Anyone reading
    // meanwhile gets the previous lists, not a half-applied report.
    auto recent = recentlyUploadedForDriveId(driveId);
    auto scheduled = scheduledUploadsForDriveId(driveId);
    auto failures = uploadFailuresForDriveId(driveId);
    nlohmann::json created = nlohmann::json::array(), finished = nlohmann::json::array();

    auto removedSkips = partOf(params, "skippedFiles", "removed");
    // The removed skips are forwarded just as the daemon sent them, whether or not the failures
    // list holds them.
    if (!removedSkips.empty())
        publish(std::string(OVUploadEvent::skippedFilesRemoved), {{"driveId", driveId}, {"paths", removedSkips}});
    // All removals come before the updates. A path that one report names as both removed and
    // updated therefore ends up listed; in the other order it would vanish.
    for (const auto& path : partOf(params, "recentlyUploaded", "removed"))
        if (path.is_string())
            removePath(recent, path.get<std::string>());
    for (const auto& path : removedSkips) {
        if (!path.is_string())
            continue;
        removePath(failures, path.get<std::string>());
        // Once the daemon drops the skip, the path has no need to be sent as migrated again. The
        // same holds below for an upload that has ended.
        removeMigratedFiles({path.get<std::string>()}, driveId);
    }
    for (const auto& path : partOf(params, "uploadingFiles", "removed")) {
        if (!path.is_string())
            continue;
        removePath(scheduled, path.get<std::string>());
        removeMigratedFiles({path.get<std::string>()}, driveId);
    }
    for (const auto& entry : partOf(params, "recentlyUploaded", "updated")) {
        auto result = successFrom(entry);
        // Taking out the file's earlier entry first moves it to the end of the list and keeps it
        // from counting against the limit.
        removePath(recent, result.path());
        // The front entry makes room: with 20 other files listed, one goes and the new one is
        // again the 20th. Only one is dropped at a time, so a list of 25 from a snapshot stays at
        // 25 when a new file comes.
        if (recent.size() >= kRecentLimit)
            recent.erase(recent.begin());
        // The path has to be read before the result is moved into the list on the next step.
        finished.push_back({{"driveId", driveId}, {"path", result.path()}, {"skipped", false}, {"excluded", false}});
        recent.push_back(std::move(result));
    }
    for (const auto& entry : partOf(params, "skippedFiles", "updated")) {
        auto result = failureFrom(entry);
        // Equality looks at the path alone, so this finds the file's earlier failure whatever its
        // reason was.
        auto found = std::find(failures.begin(), failures.end(), result);
        if (found == failures.end()) {
            // A new file's failure pushes out the front one once 1000 are listed; the two cases
            // below do not lengthen the list and need no check.
            if (failures.size() >= kFailureLimit)
                failures.erase(failures.begin());
            failures.push_back(result);
        } else if (found->reason() == result.reason()) {
            *found = found->changingTimestamp(Clock::now());  // keeps its place and its first report's time
        } else {
            // A different reason counts as a new failure: it goes to the end and its original
            // timestamp starts afresh. The erase makes the iterator invalid, so it must not be
            // used after this.
            failures.erase(found);
            failures.push_back(result);
        }
        finished.push_back({{"driveId", driveId},
                            {"path", result.path()},
                            {"skipped", true},
                            {"excluded", result.reason() == DKUploadReasonCodes::kExcluded ? 1 : 0}});
    }
    for (const auto& entry : partOf(params, "uploadingFiles", "updated")) {
        DKFileTransferProgress progress(Unicode::precomposed(textOf(entry, "path")), integerOf(entry, "bytesSent"),
                                        integerOf(entry, "bytesToSend"), Clock::now(), std::nullopt,
                                        DKFileTransferProgress::kDirectionUpload, textOf(entry, "status") == "started");
        // A transfer already listed is updated in its place. Only one not found is put in
        // "created", so repeated progress for a file announces it once.
        auto found = std::find(scheduled.begin(), scheduled.end(), progress);
        if (found != scheduled.end()) {
            *found = found->changingProgress(progress.bytesTransfered(), progress.bytesToTransfer(), progress.started());
        } else {
            created.push_back({{"driveId", driveId}, {"path", progress.path()}});
            scheduled.push_back(std::move(progress));
        }
    }
    // Sent for every report that names a drive, even when both arrays are empty.
    publish(std::string(OVUploadEvent::status), {{"created", created}, {"finished", finished}});
    auto recentCopy = recent;
    auto scheduledCopy = scheduled;
    auto failuresCopy = failures;
    {
        MutexLock lock(m_recentMutex);
        m_recentlyUploaded[driveId] = std::move(recent);
    }
    {
        MutexLock lock(m_failureMutex);
        m_uploadFailures[driveId] = std::move(failures);
    }
    {
        MutexLock lock(m_scheduledMutex);
        m_scheduledUploads[driveId] = std::move(scheduled);
    }
    // Told outside the locks: the recents list reads the tables again on these.
    if (m_collaborators.listenersDispatcher) {
        m_collaborators.listenersDispatcher->fireEvent(
            std::make_shared<DKUploadServiceDidUpdateRecentlyUploadedEvent>(std::move(recentCopy), driveId));
        m_collaborators.listenersDispatcher->fireEvent(
            std::make_shared<DKUploadServiceDidUpdateScheduledUploadsEvent>(std::move(scheduledCopy), driveId));
        m_collaborators.listenersDispatcher->fireEvent(
            std::make_shared<DKUploadServiceDidUpdateFailedUploadsEvent>(std::move(failuresCopy), driveId));
    }
    // Builds its rows from the tables, so it has to come after all three are stored.
    notifyWithDriveId(driveId);
}

std::vector<DKUploadResult> DKUploadService::recentlyUploadedForDriveId(const std::string& driveId) const
{
    MutexLock lock(m_recentMutex);
    // A lookup with find leaves the table unchanged for an unknown drive, which gives an empty
    // list. The result is a copy made under the lock, so callers can go through it freely; the two
    // getters below work the same way.
    auto found = m_recentlyUploaded.find(driveId);
    return found == m_recentlyUploaded.end() ? std::vector<DKUploadResult>() : found->second;
}

std::vector<DKUploadResult> DKUploadService::uploadFailuresForDriveId(const std::string& driveId) const
{
    MutexLock lock(m_failureMutex);
    auto found = m_uploadFailures.find(driveId);
    return found == m_uploadFailures.end() ? std::vector<DKUploadResult>() : found->second;
}

std::vector<DKFileTransferProgress> DKUploadService::scheduledUploadsForDriveId(const std::string& driveId) const
{
    MutexLock lock(m_scheduledMutex);
    auto found = m_scheduledUploads.find(driveId);
    return found == m_scheduledUploads.end() ? std::vector<DKFileTransferProgress>() : found->second;
}

std::vector<std::string>& DKUploadService::migratedLocked(const std::string& driveId)
{
    // The store is read once per drive. An empty list in the map counts as loaded too, so a drive
    // without migrated files does not cause another read.
    if (auto found = m_migratedFiles.find(driveId); found != m_migratedFiles.end())
        return found->second;
    std::vector<std::string> paths;
    if (m_collaborators.dataStorage) {
        if (auto stored = m_collaborators.dataStorage->loadObject(migratedFilesStorageKey(driveId))) {
            if (const auto* array = stored->arrayValue()) {
                // Values that are not strings are passed over; the rest keep their order.
                for (const auto& value : *array)
                    if (const auto* text = value.stringValue())
                        paths.push_back(*text);
            }
        }
        // Earlier versions' scheduled uploads are read but can never be written back: while they are in
        // the store no save would succeed, so they go at the first load, whatever the drive's list held.
        if (m_collaborators.dataStorage->loadObject(kScheduledUploadsKey))
            (void)m_collaborators.dataStorage->removeObjectForKey(kScheduledUploadsKey);
    }
    // The returned reference points into the map, so it may be used only while m_migratedMutex is
    // held. The callers here copy the list before they let the lock go.
    return m_migratedFiles[driveId] = std::move(paths);
}

std::vector<std::string> DKUploadService::migratedFilesForDriveId(const std::string& driveId)
{
    MutexLock lock(m_migratedMutex);
    return migratedLocked(driveId);
}

void DKUploadService::updateMigratedFilesLocked(std::vector<std::string> paths, const std::string& driveId)
{
    // The paths are copied into the archive first, because the move at the end empties the
    // argument. The result of the save is not looked at: the list in memory changes in either
    // case. An empty list is stored as an empty array.
    if (m_collaborators.dataStorage) {
        KeyedArchiveValue::Array array;
        for (const auto& path : paths)
            array.emplace_back(path);
        (void)m_collaborators.dataStorage->saveObject(KeyedArchiveValue(std::move(array)), migratedFilesStorageKey(driveId));
    }
    m_migratedFiles[driveId] = std::move(paths);
}

void DKUploadService::addMigratedFiles(const std::vector<std::string>& paths, const std::string& driveId)
{
    MutexLock lock(m_migratedMutex);
    // This is a copy of the list, handed back whole to be saved. Paths are compared exactly,
    // letter case included: adding "a" and "b" to a list with "a" gives "a", "b".
    auto list = migratedLocked(driveId);
    for (const auto& path : paths)
        if (std::find(list.begin(), list.end(), path) == list.end())
            list.push_back(path);
    updateMigratedFilesLocked(std::move(list), driveId);
}

void DKUploadService::removeMigratedFiles(const std::vector<std::string>& paths, const std::string& driveId)
{
    MutexLock lock(m_migratedMutex);
    auto list = migratedLocked(driveId);
    const auto before = list.size();
    for (const auto& path : paths)
        list.erase(std::remove(list.begin(), list.end(), path), list.end());
    // Every progress report of an upload that ended passes here: a list that lost nothing is the one
    // stored already, and is not written (and synced) to the disk again.
    if (list.size() == before)
        return;
    updateMigratedFilesLocked(std::move(list), driveId);
}

void DKUploadService::sendMigratedFilesDriveId(const std::string& driveId)
{
    // Sends the whole list, even an empty one, and clears nothing; that is left to
    // handleInitialProgress. The list is fetched, and its lock released, before the publishing
    // starts.
    publish(std::string(OVUploadEvent::migratedFiles), {{"driveId", driveId}, {"paths", migratedFilesForDriveId(driveId)}});
}

void DKUploadService::updateSkipsWithSubscribedPath(const std::string& path, const std::string& driveId)
{
    std::vector<std::string> below;
    {
        // The lock covers only the collecting. addMigratedFiles takes its own lock and writes to
        // the store, which should not hold up readers of the failures.
        MutexLock lock(m_failureMutex);
        if (auto found = m_uploadFailures.find(driveId); found != m_uploadFailures.end())
            for (const auto& failure : found->second)
                if (hasPrefixPath(failure.path(), path))
                    below.push_back(failure.path());
    }
    addMigratedFiles(below, driveId);
    // The daemon gets the drive's full list, with the paths added earlier, and not just those
    // found now.
    sendMigratedFilesDriveId(driveId);
}

void DKUploadService::retryUploads(const std::vector<std::string>& paths, const std::string& driveId)
{
    // Changes no list here: the failures stay until the daemon reports a new outcome through
    // handleProgress.
    publish(std::string(OVUploadEvent::retryUpload), {{"driveId", driveId}, {"paths", paths}});
}

void DKUploadService::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    // An event is one of the three types registered in create; each branch tries its type, and any
    // other event falls through without effect.
    if (auto mounted = std::dynamic_pointer_cast<const DrivesServiceMountedDriveEvent>(event)) {
        if (!mounted->drive)
            return;
        auto driveId = mounted->drive->driveID();
        // The migrated files stay until the daemon has reported again after the mount (its snapshot
        // follows "upload_fetchInitialState"); a daemon that missed them gets them then.
        sendMigratedFilesDriveId(driveId);
        publish(std::string(OVUploadEvent::fetchInitialState), {{"driveId", driveId}});
        return;
    }
    if (auto subscribed = std::dynamic_pointer_cast<const DKOfflineServiceSubscribtionAddedEvent>(event)) {
        updateSkipsWithSubscribedPath(subscribed->path, subscribed->driveId);
        return;
    }
    if (auto removed = std::dynamic_pointer_cast<const DrivesServiceRemovedDriveEvent>(event)) {
        if (!removed->drive)
            return;
        auto driveId = removed->drive->driveID();
        {
            // Only the failures and scheduled uploads go with the drive; its recent uploads and
            // migrated files stay, as they do in stop. Neither an event nor the observers are told
            // of this.
            MutexLock lock(m_failureMutex);
            m_uploadFailures.erase(driveId);
        }
        MutexLock lock(m_scheduledMutex);
        m_scheduledUploads.erase(driveId);
    }
}
