#include "Services/SyncStatusService/DKSyncStatusService.h"
#include "Services/UploadService/DKUploadReasonCodes.h"

#include <algorithm>
#include <set>

#include "Common/CloudPath/CloudPath.h"
#include "Common/IPCNames/OVUploadEvent.h"
#include "Common/Logger/Logger.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Services/CloudConfigurationService/CloudConfigurationUpdatedEvent.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/SyncStatusService/DKSyncStatusServiceEvents.h"
#include "Services/UploadService/DKUploadService.h"
#include "Services/UploadService/DKUploadServiceEvents.h"

namespace {

std::string lowered(const std::string& text)
{
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

// A set of results: one per path without regard to case, the first kept, in the given order.
DKSyncStatusService::Results asSet(std::vector<DKUploadResult> results)
{
    DKSyncStatusService::Results unique;
    std::set<std::string> seen;
    for (auto& result : results)
        if (seen.insert(lowered(result.path())).second)
            unique.push_back(std::move(result));
    return unique;
}

std::vector<DKFileTransferProgress> asSet(std::vector<DKFileTransferProgress> uploads)
{
    std::vector<DKFileTransferProgress> unique;
    std::set<std::string> seen;
    for (auto& upload : uploads)
        if (seen.insert(lowered(upload.path())).second)
            unique.push_back(std::move(upload));
    return unique;
}

const DKUploadResult* findByPath(const DKSyncStatusService::Results& results, const std::string& path)
{
    auto key = lowered(path);
    for (const auto& result : results)
        if (lowered(result.path()) == key)
            return &result;
    return nullptr;
}

int64_t statusOf(const DKSyncStatusService::Statuses& statuses, const std::string& path)
{
    auto found = statuses.find(path);
    return found == statuses.end() ? DKSyncStatusService::kNew : found->second;
}

}  // namespace

std::shared_ptr<DKSyncStatusService> DKSyncStatusService::create(Collaborators collaborators)
{
    auto service = std::shared_ptr<DKSyncStatusService>(new DKSyncStatusService(std::move(collaborators)));
    service->setUp();
    return service;
}

DKSyncStatusService::DKSyncStatusService(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

std::shared_ptr<Logger> DKSyncStatusService::logger() const
{
    return m_collaborators.logger ? m_collaborators.logger : Logger::sharedLogger();
}

void DKSyncStatusService::setUp()
{
    std::weak_ptr<DKSyncStatusService> weakSelf = weak_from_this();
    if (m_collaborators.connectionMonitor)
        m_connectionObservationToken = m_collaborators.connectionMonitor->observeAll([weakSelf](const ConnectionStatus& status) {
            if (auto self = weakSelf.lock())
                self->connectionChanged(status.hasInternetConnection());
        });
    scheduleRetryTimer();
    if (const auto& bus = m_collaborators.listenersDispatcher) {
        auto self = shared_from_this();
        bus->addListener(self, OVEventType::of<DrivesServiceMountedDriveEvent>());
        bus->addListener(self, OVEventType::of<DrivesServiceUnmountedDriveEvent>());
        bus->addListener(self, OVEventType::of<DKUploadServiceDidUpdateFailedUploadsEvent>());
        bus->addListener(self, OVEventType::of<DKUploadServiceDidUpdateScheduledUploadsEvent>());
        bus->addListener(self, OVEventType::of<DKSyncStatusServiceStatusUpdatedEvent>());
        bus->addListener(self, OVEventType::of<DKOfflineServiceSyncOperationStatusEvent>());
        bus->setThrottle(kStatusThrottle, OVEventType::of<DKSyncStatusServiceStatusUpdatedEvent>());
        bus->addListener(self, OVEventType::of<CloudConfigurationUpdatedEvent>());
        bus->addListener(self, OVEventType::of<DKOfflineServicePathsIgnoredEvent>());
    }
}

void DKSyncStatusService::scheduleRetryTimer()
{
    auto queue = m_collaborators.timerQueue ? m_collaborators.timerQueue : DispatchQueue::main();
    std::weak_ptr<DKSyncStatusService> weakSelf = weak_from_this();
    queue->after(m_collaborators.retryInterval, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;  // the timer ends with the service
        self->retryFailedUploads();
        self->scheduleRetryTimer();
    });
}

// ---- Queries ---------------------------------------------------------------------------------------

bool DKSyncStatusService::shouldUploadFailureCountAsSkip(const DKUploadResult& failure, int64_t state)
{
    return failure.reason() != kNoConnectionReason && (state == kOpened || state < kRetryRequested);
}

DKSyncStatusService::Statuses DKSyncStatusService::skippedStatusesForDrive(const std::string& driveId)
{
    RecursiveMutexLock lock(m_statusesMutex);
    auto found = m_syncResultStates.find(driveId);
    if (found != m_syncResultStates.end())
        return found->second;
    if (!m_collaborators.dataStorage)
        return {};
    auto stored = m_collaborators.dataStorage->loadObject(skippedStatusesStorageKeyForDrive(driveId));
    if (!stored || !stored->dictionaryValue())
        return {};  // nothing stored, or not a dictionary: no statuses
    Statuses statuses;
    for (const auto& [path, value] : *stored->dictionaryValue())
        if (auto number = value.integerValue())
            statuses[path] = *number;
    m_syncResultStates[driveId] = statuses;
    return statuses;
}

DKSyncStatusService::Results DKSyncStatusService::countedFailuresLocked(RecursiveMutex& mutex,
                                                                        const std::map<std::string, Results>& table,
                                                                        const std::string& driveId)
{
    auto found = table.find(driveId);
    if (found == table.end())
        return {};
    auto statuses = skippedStatusesForDrive(driveId);
    Results counted;
    for (const auto& failure : found->second)
        if (shouldUploadFailureCountAsSkip(failure, statusOf(statuses, failure.path())))
            counted.push_back(failure);
    return counted;
}

DKSyncStatusService::Results DKSyncStatusService::uploadFailuresForDriveId(const std::string& driveId)
{
    RecursiveMutexLock lock(m_uploadFailuresMutex);
    return countedFailuresLocked(m_uploadFailuresMutex, m_uploadFailures, driveId);
}

DKSyncStatusService::Results DKSyncStatusService::reportedUploadFailuresForDriveId(const std::string& driveId)
{
    if (isConnected(driveId) || !m_collaborators.uploadService)
        return uploadFailuresForDriveId(driveId);
    return asSet(m_collaborators.uploadService->uploadFailuresForDriveId(driveId));
}

DKSyncStatusService::Results DKSyncStatusService::syncFailuresForDriveId(const std::string& driveId)
{
    RecursiveMutexLock lock(m_syncFailuresMutex);
    return countedFailuresLocked(m_syncFailuresMutex, m_syncFailures, driveId);
}

DKSyncStatusService::Results DKSyncStatusService::syncRecentlyUploadedForDriveId(const std::string& driveId) const
{
    RecursiveMutexLock lock(m_syncUploadedMutex);
    auto found = m_syncUploaded.find(driveId);
    return found == m_syncUploaded.end() ? Results() : found->second;
}

DKSyncStatusService::Results DKSyncStatusService::recentlyUploadedForDriveId(const std::string& driveId) const
{
    if (!m_collaborators.uploadService)
        return {};
    return asSet(m_collaborators.uploadService->recentlyUploadedForDriveId(driveId));
}

std::vector<std::string> DKSyncStatusService::connectedDriveIds() const
{
    RecursiveMutexLock lock(m_accountsMutex);
    std::vector<std::string> ids;
    for (const auto& [driveId, account] : m_connectedAccounts)
        ids.push_back(driveId);
    return ids;
}

bool DKSyncStatusService::isConnected(const std::string& driveId) const
{
    RecursiveMutexLock lock(m_accountsMutex);
    return m_connectedAccounts.contains(driveId);
}

int64_t DKSyncStatusService::numberOfSkippedFiles()
{
    int64_t count = 0;
    for (const auto& driveId : connectedDriveIds())
        count += static_cast<int64_t>(uploadFailuresForDriveId(driveId).size() + syncFailuresForDriveId(driveId).size());
    return count;
}

int64_t DKSyncStatusService::numberOfNewSkippedFiles()
{
    int64_t count = 0;
    for (const auto& driveId : connectedDriveIds()) {
        auto statuses = skippedStatusesForDrive(driveId);
        for (const auto& failure : uploadFailuresForDriveId(driveId))
            count += statusOf(statuses, failure.path()) == kNew;
        for (const auto& failure : syncFailuresForDriveId(driveId))
            count += statusOf(statuses, failure.path()) == kNew;
    }
    return count;
}

int64_t DKSyncStatusService::numberOfUploadingFiles() const
{
    int64_t count = 0;
    for (const auto& driveId : connectedDriveIds()) {
        {
            RecursiveMutexLock lock(m_scheduledMutex);
            if (auto found = m_scheduledUploads.find(driveId); found != m_scheduledUploads.end())
                count += static_cast<int64_t>(found->second.size());
        }
        RecursiveMutexLock lock(m_operationStatusesMutex);
        if (auto found = m_syncOperationStatuses.find(driveId); found != m_syncOperationStatuses.end() && !found->second.isFinished)
            count += found->second.remainingUploads + found->second.remainingDownloads;
    }
    return count;
}

int64_t DKSyncStatusService::remainingBytesToUpload() const
{
    int64_t bytes = 0;
    for (const auto& driveId : connectedDriveIds()) {
        {
            RecursiveMutexLock lock(m_scheduledMutex);
            if (auto found = m_scheduledUploads.find(driveId); found != m_scheduledUploads.end())
                for (const auto& upload : found->second)
                    bytes += upload.bytesToTransfer() - upload.bytesTransfered();
        }
        RecursiveMutexLock lock(m_operationStatusesMutex);
        if (auto found = m_syncOperationStatuses.find(driveId); found != m_syncOperationStatuses.end())
            bytes += found->second.remainingBytes;
    }
    return bytes;
}

SyncError DKSyncStatusService::currentSyncError() const
{
    auto worst = SyncError::none;
    for (const auto& driveId : connectedDriveIds()) {
        RecursiveMutexLock lock(m_operationStatusesMutex);
        if (auto found = m_syncOperationStatuses.find(driveId); found != m_syncOperationStatuses.end())
            worst = std::max(worst, found->second.error);
    }
    return worst;
}

bool DKSyncStatusService::isSyncInProgress() const
{
    for (const auto& driveId : connectedDriveIds()) {
        RecursiveMutexLock lock(m_operationStatusesMutex);
        if (auto found = m_syncOperationStatuses.find(driveId); found != m_syncOperationStatuses.end() && !found->second.isFinished)
            return true;
    }
    return false;
}

OVSyncStatusInfo DKSyncStatusService::currentStatusInfo()
{
    auto skipped = numberOfSkippedFiles();
    auto fresh = numberOfNewSkippedFiles();
    auto uploading = numberOfUploadingFiles();
    auto bytes = remainingBytesToUpload();
    auto error = currentSyncError();
    auto syncing = isSyncInProgress();
    const auto& monitor = m_collaborators.connectionMonitor;
    bool interfaceEnabled = monitor ? monitor->isInterfaceEnabled() : true;
    bool syncEnabled = monitor ? monitor->isSyncEnabled() : true;
    auto drives = connectedDriveIds();
    bool connected = interfaceEnabled;
    bool limited = false;
    if (!drives.empty()) {
        connected = false;
        for (const auto& driveId : drives) {
            connected = connected || !monitor || monitor->hasAnyConnectionForDriveId(driveId);
            limited = limited || (monitor && monitor->hasLimitedConnectionForDriveId(driveId));
        }
    }
    return OVSyncStatusInfo(uploading, bytes, error, skipped, fresh, connected, limited, !syncEnabled, syncing);
}

int64_t DKSyncStatusService::numberOfSkippedFiles(const std::string& driveId)
{
    if (!isConnected(driveId))
        return 0;
    return static_cast<int64_t>(uploadFailuresForDriveId(driveId).size() + syncFailuresForDriveId(driveId).size());
}

int64_t DKSyncStatusService::numberOfUploadingFiles(const std::string& driveId) const
{
    if (!isConnected(driveId))
        return 0;
    int64_t count = 0;
    {
        RecursiveMutexLock lock(m_scheduledMutex);
        if (auto found = m_scheduledUploads.find(driveId); found != m_scheduledUploads.end())
            count += static_cast<int64_t>(found->second.size());
    }
    RecursiveMutexLock lock(m_operationStatusesMutex);
    if (auto found = m_syncOperationStatuses.find(driveId); found != m_syncOperationStatuses.end())
        count += found->second.remainingUploads + found->second.remainingDownloads;
    return count;
}

int64_t DKSyncStatusService::numberOfUnsyncedFiles(const std::string& driveId)
{
    return numberOfSkippedFiles(driveId) + numberOfUploadingFiles(driveId);
}

// ---- Updates ---------------------------------------------------------------------------------------

void DKSyncStatusService::updateFailuresLocked(RecursiveMutex& mutex, std::map<std::string, Results>& table,
                                               Results failures, const std::string& driveId, bool includingStatuses)
{
    failures = asSet(std::move(failures));
    if (includingStatuses) {
        auto found = table.find(driveId);
        updateStatusesOfUploadFailures(failures, found == table.end() ? std::nullopt : std::optional<Results>(found->second),
                                       driveId);
    }
    table[driveId] = std::move(failures);
}

void DKSyncStatusService::updateUploadFailures(Results failures, const std::string& driveId, bool includingStatuses)
{
    {
        RecursiveMutexLock lock(m_uploadFailuresMutex);
        updateFailuresLocked(m_uploadFailuresMutex, m_uploadFailures, std::move(failures), driveId, includingStatuses);
    }
    updateSyncStatus();
}

void DKSyncStatusService::updateSyncFailures(Results failures, const std::string& driveId, bool includingStatuses)
{
    {
        RecursiveMutexLock lock(m_syncFailuresMutex);
        updateFailuresLocked(m_syncFailuresMutex, m_syncFailures, std::move(failures), driveId, includingStatuses);
    }
    updateSyncStatus();
}

void DKSyncStatusService::updateScheduledUploads(std::vector<DKFileTransferProgress> uploads, const std::string& driveId)
{
    {
        RecursiveMutexLock lock(m_scheduledMutex);
        m_scheduledUploads[driveId] = asSet(std::move(uploads));
    }
    updateSyncStatus();
}

void DKSyncStatusService::updateSyncRecentlyUploaded(Results uploaded, const std::string& driveId)
{
    {
        RecursiveMutexLock lock(m_syncUploadedMutex);
        m_syncUploaded[driveId] = asSet(std::move(uploaded));
    }
    updateSyncStatus();
    if (m_collaborators.listenersDispatcher)
        m_collaborators.listenersDispatcher->fireEvent(std::make_shared<DKSyncStatusServiceRecentlyUploadedChangedEvent>());
}

void DKSyncStatusService::updateSyncOperationStatus(std::optional<DKOfflineServiceSyncOperationStatus> status,
                                                    const std::string& driveId)
{
    {
        RecursiveMutexLock lock(m_operationStatusesMutex);
        if (status)
            m_syncOperationStatuses[driveId] = std::move(*status);
        else
            m_syncOperationStatuses.erase(driveId);
    }
    updateSyncStatus();
}

void DKSyncStatusService::updateSkippedStatuses(Statuses statuses, const std::string& driveId)
{
    RecursiveMutexLock lock(m_statusesMutex);
    m_syncResultStates[driveId] = statuses;
    if (!m_collaborators.dataStorage)
        return;
    KeyedArchiveValue::Dictionary stored;
    for (const auto& [path, value] : statuses)
        stored[path] = KeyedArchiveValue(value);
    // A failed save leaves the statuses right in memory (the store logs it).
    (void)m_collaborators.dataStorage->saveObject(KeyedArchiveValue(std::move(stored)), skippedStatusesStorageKeyForDrive(driveId));
}

void DKSyncStatusService::updateSyncStatus()
{
    if (m_collaborators.listenersDispatcher)
        m_collaborators.listenersDispatcher->fireEvent(std::make_shared<DKSyncStatusServiceStatusUpdatedEvent>());
}

void DKSyncStatusService::updateStatusesOfUploadFailures(const Results& failures, const std::optional<Results>& oldFailures,
                                                         const std::string& driveId)
{
    // Read, changed and stored under one hold: a mark or retry on another thread is not lost.
    RecursiveMutexLock lock(m_statusesMutex);
    auto statuses = skippedStatusesForDrive(driveId);
    if (oldFailures) {
        for (const auto& previous : *oldFailures) {
            const auto* current = findByPath(failures, previous.path());
            if (!current) {
                statuses.erase(previous.path());  // no longer reported: the status goes
                continue;
            }
            auto status = statusOf(statuses, current->path());
            if (previous.originalTimestamp() < current->originalTimestamp()) {
                // A new failure episode of the file.
                if (status != kMigrated)
                    statuses[current->path()] = kNew;
            } else if (previous.originalTimestamp() == current->originalTimestamp()) {
                bool offline = previous.origin() == DKUploadResult::kOriginOffline;
                // A retried (or dismissed offline) file that failed again for the same reason is an earlier one.
                if ((status == kRetryRequested || (status == kMigrated && offline)) && current->reason() == previous.reason() &&
                    (offline || previous.timestamp() < current->timestamp()))
                    statuses[current->path()] = kViewed;
            }
        }
    }
    updateSkippedStatuses(std::move(statuses), driveId);
}

// ---- Fetches ---------------------------------------------------------------------------------------

void DKSyncStatusService::fetchUploadFailuresForDriveId(const std::string& driveId)
{
    if (!m_collaborators.uploadService) {
        logger()->error("Fetching upload failues failed", {{"error", "no upload service"}});
        return;
    }
    updateUploadFailures(m_collaborators.uploadService->uploadFailuresForDriveId(driveId), driveId, true);
}

void DKSyncStatusService::fetchScheduledUploadsForDriveId(const std::string& driveId)
{
    if (!m_collaborators.uploadService) {
        logger()->error("Fetching current uploads failed", {{"error", "no upload service"}});
        return;
    }
    updateScheduledUploads(m_collaborators.uploadService->scheduledUploadsForDriveId(driveId), driveId);
}

void DKSyncStatusService::fetchFromEngineLog(const std::string& driveId, EngineLogFetch fetch, int64_t limit,
                                             const char* failureMessage, EngineLogResults apply)
{
    if (!m_collaborators.desktopSyncLogFetcher)
        return;
    std::weak_ptr<DKSyncStatusService> weakSelf = weak_from_this();
    ((*m_collaborators.desktopSyncLogFetcher).*fetch)(
        driveId, limit, [weakSelf, driveId, failureMessage, apply](Expected<std::vector<DKUploadResult>> results) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (!results) {
                self->logger()->error(failureMessage, {{"error", results.error().message}});
                return;
            }
            apply(*self, std::move(*results), driveId);
        });
}

void DKSyncStatusService::fetchSyncRecentUploadsForDriveId(const std::string& driveId)
{
    fetchFromEngineLog(driveId, &DKDesktopSyncLogFetcher::fetchRecentlyUploadedForDriveId, kRecentLimit,
                       "Fetching recently uploaded files failed",
                       [](DKSyncStatusService& self, std::vector<DKUploadResult> results, const std::string& drive) {
                           self.updateSyncRecentlyUploaded(std::move(results), drive);
                       });
}

void DKSyncStatusService::fetchSyncFailuresForDriveId(const std::string& driveId)
{
    fetchFromEngineLog(driveId, &DKDesktopSyncLogFetcher::fetchSyncFailuresForDriveId, kSkippedLimit,
                       "Fetching skipped files failed",
                       [](DKSyncStatusService& self, std::vector<DKUploadResult> results, const std::string& drive) {
                           self.fireSkippedFileEvents(results, drive);
                           self.updateSyncFailures(std::move(results), drive, true);
                       });
}

void DKSyncStatusService::fireSkippedFileEvents(const Results& failures, const std::string& driveId)
{
    if (!m_collaborators.fireFileSkippedEvent)
        return;
    for (const auto& failure : failures)
        m_collaborators.fireFileSkippedEvent(std::make_shared<FileSkippedAnalyticsEvent>(FileSkippedAnalyticsEvent::make(
            driveId, failure.path(), DKUploadReasonCodes::analyticsSkipCodeForCode(failure.reason()),
            failure.origin() == DKUploadResult::kOriginOnline ? "online" : "offline")));
}

// ---- Events ----------------------------------------------------------------------------------------

void DKSyncStatusService::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (auto mounted = std::dynamic_pointer_cast<const DrivesServiceMountedDriveEvent>(event)) {
        if (!mounted->drive)
            return;
        auto driveId = mounted->drive->driveID();
        {
            RecursiveMutexLock lock(m_accountsMutex);
            m_connectedAccounts[driveId] = Account{mounted->drive, mounted->token};
        }
        fetchUploadFailuresForDriveId(driveId);
        fetchSyncFailuresForDriveId(driveId);
        fetchSyncRecentUploadsForDriveId(driveId);
        fetchScheduledUploadsForDriveId(driveId);
    } else if (auto unmounted = std::dynamic_pointer_cast<const DrivesServiceUnmountedDriveEvent>(event)) {
        if (!unmounted->drive)
            return;
        auto driveId = unmounted->drive->driveID();
        {
            RecursiveMutexLock lock(m_accountsMutex);
            m_connectedAccounts.erase(driveId);
        }
        // The stored statuses stay for a remount.
        updateUploadFailures({}, driveId, false);
        updateSyncFailures({}, driveId, false);
        updateScheduledUploads({}, driveId);
        updateSyncRecentlyUploaded({}, driveId);
        updateSyncOperationStatus(std::nullopt, driveId);
    } else if (auto failed = std::dynamic_pointer_cast<const DKUploadServiceDidUpdateFailedUploadsEvent>(event)) {
        if (isConnected(failed->driveId)) {
            fireSkippedFileEvents(failed->uploadFailures, failed->driveId);
            updateUploadFailures(failed->uploadFailures, failed->driveId, true);
        }
    } else if (auto scheduled = std::dynamic_pointer_cast<const DKUploadServiceDidUpdateScheduledUploadsEvent>(event)) {
        if (isConnected(scheduled->driveId))
            updateScheduledUploads(scheduled->uploads, scheduled->driveId);
    } else if (std::dynamic_pointer_cast<const DKSyncStatusServiceStatusUpdatedEvent>(event)) {
        if (m_collaborators.syncStatusNotifier)
            m_collaborators.syncStatusNotifier->notifyWithStatus(currentStatusInfo());
    } else if (auto ignored = std::dynamic_pointer_cast<const DKOfflineServicePathsIgnoredEvent>(event)) {
        // While sync is on, the skipped paths come with the end of the drive's batch.
        if (m_collaborators.connectionMonitor && !m_collaborators.connectionMonitor->isSyncEnabled())
            fetchSyncFailuresForDriveId(ignored->driveId);
    } else if (auto batch = std::dynamic_pointer_cast<const DKOfflineServiceSyncOperationStatusEvent>(event)) {
        const auto& driveId = batch->status.driveId;
        {
            RecursiveMutexLock lock(m_accountsMutex);
            auto found = m_connectedAccounts.find(driveId);
            if (found == m_connectedAccounts.end() || !found->second.drive)
                return;
        }
        updateSyncOperationStatus(batch->status, driveId);
        fetchSyncRecentUploadsForDriveId(driveId);
        if (batch->status.isFinished)
            fetchSyncFailuresForDriveId(driveId);
    } else if (auto configuration = std::dynamic_pointer_cast<const CloudConfigurationUpdatedEvent>(event)) {
        const auto& values = configuration->values();
        nlohmann::json dictionary = nlohmann::json::object();
        if (values.maxFileSize)
            dictionary["maxFileSize"] = *values.maxFileSize;
        if (values.syncIntervalForFileExtensions)
            dictionary["syncIntervalForFileExtensions"] = *values.syncIntervalForFileExtensions;
        cloudConfigurationUpdated(values.domain, values.userID, dictionary);
    }
}

void DKSyncStatusService::cloudConfigurationUpdated(const std::string& domain, int64_t userID, const nlohmann::json& configuration)
{
    if (!configuration.is_object())
        return;
    bool raised = false;
    {
        RecursiveMutexLock lock(m_configurationsMutex);
        auto& accounts = m_configurations[domain];
        auto previous = accounts.find(userID);
        if (previous != accounts.end()) {
            auto maximum = [](const nlohmann::json& values) {
                auto found = values.find("maxFileSize");
                return found != values.end() && found->is_number() ? static_cast<int64_t>(found->get<double>()) : int64_t(0);
            };
            raised = maximum(previous->second) < maximum(configuration);
        }
        accounts[userID] = configuration;
    }
    if (raised)
        retryUploadsFailedDueToReason(kFileTooLargeReason, domain, userID);
}

// ---- Skipped-files manager ------------------------------------------------------------------------

void DKSyncStatusService::changeStatuses(const std::vector<SkippedFileSelection>& entries,
                                         const std::function<bool(int64_t&)>& change)
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<const SkippedFileSelection*>> byDrive;
    for (const auto& entry : entries) {
        if (!byDrive.contains(entry.driveId))
            order.push_back(entry.driveId);
        byDrive[entry.driveId].push_back(&entry);
    }
    bool changed = false;
    for (const auto& driveId : order) {
        // Read, changed and stored under one hold: marks, retries and reports on other threads are not lost.
        RecursiveMutexLock lock(m_statusesMutex);
        auto statuses = skippedStatusesForDrive(driveId);
        for (const auto* entry : byDrive[driveId]) {
            int64_t status = statusOf(statuses, entry->path);
            if (change(status)) {
                statuses[entry->path] = status;
                changed = true;
            }
        }
        updateSkippedStatuses(std::move(statuses), driveId);  // stored also when unchanged
    }
    if (changed)
        updateSyncStatus();
}

void DKSyncStatusService::markOpenedWithSkipped(const std::vector<SkippedFileSelection>& entries)
{
    changeStatuses(entries, [](int64_t& status) {
        if (status != kNew)
            return false;
        status = kOpened;
        return true;
    });
}

void DKSyncStatusService::markViewedWithSkipped(const std::vector<SkippedFileSelection>& entries)
{
    changeStatuses(entries, [](int64_t& status) {
        if (status != kNew && status != kOpened)
            return false;
        status = kViewed;
        return true;
    });
}

std::vector<DKSyncStatusService::SkippedFileSelection> DKSyncStatusService::selectionsOf(
    const std::vector<SkippedFilesEntry>& entries)
{
    std::vector<SkippedFileSelection> selections;
    selections.reserve(entries.size());
    for (const auto& entry : entries)
        selections.push_back({entry.driveId, entry.path, entry.origin.isOnline});
    return selections;
}

void DKSyncStatusService::markOpened(const std::vector<SkippedFilesEntry>& entries)
{
    markOpenedWithSkipped(selectionsOf(entries));
}

void DKSyncStatusService::markViewed(const std::vector<SkippedFilesEntry>& entries)
{
    markViewedWithSkipped(selectionsOf(entries));
}

void DKSyncStatusService::retryUploads(const std::vector<SkippedFilesEntry>& entries)
{
    retryUploadsWithSkipped(selectionsOf(entries));
}

void DKSyncStatusService::markMigratedWithSkipped(const std::vector<SkippedFileSelection>& entries)
{
    changeStatuses(entries, [](int64_t& status) {
        if (status == kMigrated)
            return false;
        status = kMigrated;
        return true;
    });
}

void DKSyncStatusService::retryUploadsWithSkipped(const std::vector<SkippedFileSelection>& entries)
{
    std::vector<std::string> onlineOrder;
    std::map<std::string, std::vector<std::string>> online;
    std::vector<std::string> offlineDrives;
    for (const auto& entry : entries) {
        if (entry.isOnline) {
            if (!online.contains(entry.driveId))
                onlineOrder.push_back(entry.driveId);
            online[entry.driveId].push_back(entry.path);
        } else if (std::find(offlineDrives.begin(), offlineDrives.end(), entry.driveId) == offlineDrives.end()) {
            offlineDrives.push_back(entry.driveId);
        }
    }
    changeStatuses(entries, [](int64_t& status) {
        if (status == kRetryRequested || status == kMigrated)
            return false;
        status = kRetryRequested;
        return true;
    });
    for (const auto& driveId : onlineOrder)
        publishRetry(driveId, online[driveId]);
    if (!m_collaborators.desktopSyncManager)
        return;
    std::vector<std::string> mounted;
    {
        RecursiveMutexLock lock(m_accountsMutex);
        for (const auto& driveId : offlineDrives)
            if (auto found = m_connectedAccounts.find(driveId); found != m_connectedAccounts.end() && found->second.drive)
                mounted.push_back(found->second.drive->driveID());
    }
    auto log = logger();
    for (const auto& driveId : mounted)
        m_collaborators.desktopSyncManager->triggerSync(
            driveId, [log](const std::optional<nlohmann::json>&) { log->debug("Trigger sync to reupload skipped files"); },
            [log](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
                log->error("Error triggering sync to reupload skipped files", {{"error", error ? error->message : std::string()}});
            });
}

void DKSyncStatusService::publishRetry(const std::string& driveId, const std::vector<std::string>& paths)
{
    if (m_collaborators.server)
        (void)m_collaborators.server->publishNotification(
            DKIPCTransportGenericNotification(std::string(OVUploadEvent::retryUpload), {{"driveId", driveId}, {"paths", paths}}));
}

// ---- Retries ---------------------------------------------------------------------------------------

void DKSyncStatusService::retryFailedUploads()
{
    retryUploadsFailedDueToConnectionIssues();
    retryUploadsFailedDueToActiveDatabaseFileIssue();
}

void DKSyncStatusService::retryUploadsFailedDueToConnectionIssues()
{
    if (!m_collaborators.connectionMonitor || !m_collaborators.connectionMonitor->hasInternetConnection())
        return;
    logger()->debug("[DKSyncStatusService] Retry upload with timer due to connection issue.");
    retryUploadsFailedWithBlock([](const DKUploadResult& failure, const std::string&) { return failure.reason() == kNoConnectionReason; });
}

void DKSyncStatusService::retryUploadsFailedDueToActiveDatabaseFileIssue()
{
    if (!m_collaborators.connectionMonitor || !m_collaborators.connectionMonitor->hasInternetConnection())
        return;
    logger()->debug("[DKSyncStatusService] Retry upload with timer due to database file issue");
    retryUploadsFailedWithBlock([this](const DKUploadResult& failure, const std::string& driveId) {
        return failure.reason() == kActiveDatabaseReason && passesDatabaseFileTest(failure, driveId);
    });
}

bool DKSyncStatusService::passesDatabaseFileTest(const DKUploadResult& failure, const std::string& driveId) const
{
    std::string domain;
    std::optional<uint64_t> userId;
    {
        RecursiveMutexLock lock(m_accountsMutex);
        auto found = m_connectedAccounts.find(driveId);
        if (found == m_connectedAccounts.end() || !found->second.drive)
            return false;
        domain = found->second.drive->actualDomainURLString;
        userId = found->second.drive->userId;
    }
    if (domain.empty() || !userId)
        return false;
    nlohmann::json intervals;
    {
        RecursiveMutexLock lock(m_configurationsMutex);
        auto accounts = m_configurations.find(domain);
        if (accounts == m_configurations.end())
            return false;
        auto configuration = accounts->second.find(static_cast<int64_t>(*userId));
        if (configuration == accounts->second.end() || !configuration->second.contains("syncIntervalForFileExtensions"))
            return false;
        intervals = configuration->second["syncIntervalForFileExtensions"];
    }
    if (!intervals.is_array())
        return false;
    auto extension = lowered(CloudPath::pathExtension(failure.path()));
    auto elapsed = std::chrono::duration<double>(DKUploadResult::Clock::now() - failure.timestamp()).count();
    for (const auto& item : intervals) {
        if (!item.is_object() || !item.contains("fileExtension") || !item["fileExtension"].is_string() ||
            !item.contains("syncInterval") || !item["syncInterval"].is_number())
            continue;
        if (lowered(item["fileExtension"].get<std::string>()) == extension && item["syncInterval"].get<double>() < elapsed)
            return true;
    }
    return false;
}

void DKSyncStatusService::retryUploadsFailedDueToReason(int64_t reason, const std::string& domain, int64_t userID)
{
    std::vector<std::string> driveIds;
    {
        RecursiveMutexLock lock(m_accountsMutex);
        for (const auto& [driveId, account] : m_connectedAccounts)
            if (account.drive && account.drive->actualDomainURLString == domain && account.drive->userId &&
                static_cast<int64_t>(*account.drive->userId) == userID)
                driveIds.push_back(driveId);
    }
    retryFailuresOfDrives(driveIds, [reason](const DKUploadResult& failure, const std::string&) { return failure.reason() == reason; });
}

void DKSyncStatusService::retryUploadsFailedWithBlock(const std::function<bool(const DKUploadResult&, const std::string&)>& predicate)
{
    retryFailuresOfDrives(connectedDriveIds(), predicate);
}

void DKSyncStatusService::retryFailuresOfDrives(const std::vector<std::string>& driveIds,
                                                const std::function<bool(const DKUploadResult&, const std::string&)>& predicate)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> retries;
    {
        RecursiveMutexLock lock(m_uploadFailuresMutex);
        for (const auto& driveId : driveIds) {
            auto statuses = skippedStatusesForDrive(driveId);
            std::vector<std::string> paths;
            for (const auto& failure : m_uploadFailures[driveId])
                if (predicate(failure, driveId)) {
                    paths.push_back(failure.path());
                    statuses[failure.path()] = kRetryRequested;
                }
            if (!paths.empty()) {
                updateSkippedStatuses(std::move(statuses), driveId);
                retries.emplace_back(driveId, std::move(paths));
            }
        }
    }
    for (const auto& [driveId, paths] : retries) {
        publishRetry(driveId, paths);
        updateSyncStatus();
    }
}

void DKSyncStatusService::connectionChanged(bool hasInternetConnection)
{
    if (hasInternetConnection) {
        logger()->debug("[DKSyncStatusService] Network is reachable.");
        updateSyncStatus();
        retryUploadsFailedWithBlock([](const DKUploadResult& failure, const std::string&) { return failure.reason() == kNoConnectionReason; });
    } else {
        logger()->debug("[DKSyncStatusService] Network is not reachable.");
        updateSyncStatus();
    }
}
