#include "Services/SyncStatusService/SyncStatusCommandLineTransfers.h"

#include <algorithm>
#include <future>
#include <map>

#include "Common/Logger/Logger.h"

namespace {

using Clock = std::chrono::system_clock;

std::unexpected<Error> failure(const std::string& text)
{
    return makeUnexpected(Error::make(SyncStatusCommandLineTransfers::kErrorDomain, -1, text));
}

Clock::time_point secondsSince1970(int64_t seconds)
{
    return seconds > 0 ? Clock::time_point(std::chrono::seconds(seconds)) : Clock::now();
}

CommandLineSkippedFile commandLineFile(const SkippedFilesEntry& entry)
{
    return {entry.reason, entry.path, entry.timestamp, entry.driveId, entry.driveName, entry.origin.isOnline};
}

CommandLineRecentFile commandLineFile(const RecentsEntry& entry)
{
    return {entry.path(), entry.modifiedAt(), entry.drive() ? entry.drive()->driveName : std::string(), entry.isOnline(),
            entry.isTransfering(), std::clamp(entry.progress(), 0.0, 1.0)};
}

}  // namespace

Expected<nlohmann::json> SyncStatusCommandLineTransfers::askEngine(
    const std::function<void(DKDesktopSyncManager::Success, DKDesktopSyncManager::Failure)>& send) const
{
    if (!m_collaborators.desktopSyncManager)
        return failure("The sync engine is not available");
    auto promise = std::make_shared<std::promise<Expected<nlohmann::json>>>();
    auto answered = std::make_shared<std::atomic<bool>>(false);
    send(
        [promise, answered](const std::optional<nlohmann::json>& result) {
            if (!answered->exchange(true))
                promise->set_value(result.value_or(nlohmann::json::object()));
        },
        [promise, answered](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
            if (!answered->exchange(true))
                promise->set_value(makeUnexpected(error.value_or(Error::make(kErrorDomain, -1, "No reply from the sync engine."))));
        });
    auto future = promise->get_future();
    if (future.wait_for(m_collaborators.engineTimeout) != std::future_status::ready)
        return failure("No reply from the sync engine.");
    return future.get();
}

bool SyncStatusCommandLineTransfers::isEngineRunning() const
{
    // A request while the engine is down would wait for its relaunch.
    return m_collaborators.desktopSyncManager && m_collaborators.desktopSyncManager->lifecycleManager()->isUpAndRunning();
}

void SyncStatusCommandLineTransfers::refreshEngineSkips(const std::string& driveId) const
{
    if (!m_collaborators.desktopSyncLogFetcher || !m_collaborators.syncStatusService || !isEngineRunning())
        return;
    auto promise = std::make_shared<std::promise<Expected<std::vector<DKUploadResult>>>>();
    m_collaborators.desktopSyncLogFetcher->fetchSyncFailuresForDriveId(
        driveId, DKSyncStatusService::kSkippedLimit,
        [promise](Expected<std::vector<DKUploadResult>> results) { promise->set_value(std::move(results)); });
    auto future = promise->get_future();
    if (future.wait_for(m_collaborators.engineTimeout) != std::future_status::ready)
        return;  // the service keeps what it heard last
    auto results = future.get();
    if (results)
        m_collaborators.syncStatusService->updateSyncFailures(std::move(*results), driveId, true);
}

Expected<std::vector<std::vector<CommandLineSkippedFile>>> SyncStatusCommandLineTransfers::skippedFiles()
{
    if (!m_collaborators.skippedFilesProvider)
        return failure("The skipped files are not available");
    for (const auto& [id, drive] : m_collaborators.drivesService->loadedDrives())
        if (drive)
            refreshEngineSkips(drive->driveID());
    std::vector<std::vector<CommandLineSkippedFile>> groups;
    m_collaborators.skippedFilesProvider->load(ResultsPage{0, 0}, [&](DKSkippedFilesProvider::Sections sections, std::optional<Error>) {
        for (const auto& section : sections) {
            auto& group = groups.emplace_back();
            for (const auto& entry : section)
                group.push_back(commandLineFile(entry));
        }
    });
    groups.resize(2);  // "New", "Earlier"
    return groups;
}

std::vector<SkippedFilesEntry> SyncStatusCommandLineTransfers::entriesOf(const std::vector<CommandLineSkippedFile>& files) const
{
    // The engine takes its skips back by path and location.
    std::map<std::string, std::map<std::string, int64_t>> locations;
    std::vector<SkippedFilesEntry> entries;
    for (const auto& file : files) {
        auto origin = TransferOrigin::online();
        if (!file.isOnline) {
            if (!locations.contains(file.driveId)) {
                auto& drive = locations[file.driveId];
                if (m_collaborators.syncStatusService)
                    for (const auto& skip : m_collaborators.syncStatusService->syncFailuresForDriveId(file.driveId))
                        drive[skip.path()] = skip.locationId().value_or(0);
            }
            const auto& drive = locations[file.driveId];
            auto found = drive.find(file.path);
            origin = TransferOrigin::offlineWithLocationId(found == drive.end() ? 0 : found->second);
        }
        entries.push_back({static_cast<int>(file.reason), file.path, file.timestamp, file.driveId, file.driveName, origin});
    }
    return entries;
}

Status SyncStatusCommandLineTransfers::retryUploads(const std::vector<CommandLineSkippedFile>& files)
{
    if (!m_collaborators.syncStatusService)
        return failure("The skipped files are not available");
    m_collaborators.syncStatusService->retryUploads(entriesOf(files));
    return {};
}

Status SyncStatusCommandLineTransfers::migrateSkippedFiles(const std::vector<CommandLineSkippedFile>& files)
{
    if (!m_collaborators.uploadingFilesMigrator)
        return failure("The skipped files are not available");
    // One group per drive and origin, the online ones first, as the skipped-files window moves them.
    std::vector<std::pair<std::string, DKUploadingFilesMigrator::Origin>> order;
    std::map<std::pair<std::string, DKUploadingFilesMigrator::Origin>, std::vector<SkippedFilesEntry>> groups;
    for (auto& entry : entriesOf(files)) {
        std::pair key{entry.driveId, entry.origin.isOnline ? DKUploadingFilesMigrator::kOnline : DKUploadingFilesMigrator::kOffline};
        if (!groups.contains(key))
            order.push_back(key);
        groups[key].push_back(std::move(entry));
    }
    std::stable_partition(order.begin(), order.end(), [](const auto& key) { return key.second == DKUploadingFilesMigrator::kOnline; });
    std::optional<std::string> firstError;
    for (const auto& key : order) {
        // An offline group is done once the engine has taken its files back; until then nothing moved.
        auto accepted = std::make_shared<std::promise<bool>>();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        std::function<void(bool)> engineAnswered;
        if (key.second == DKUploadingFilesMigrator::kOffline)
            engineAnswered = [accepted, answered](bool taken) {
                if (!answered->exchange(true))
                    accepted->set_value(taken);
            };
        m_collaborators.uploadingFilesMigrator->migrateSkippedFilesForDrive(
            groups[key], key.first, key.second,
            [&](std::optional<DKUploadingFilesMigrator::PathFailures> failures) {
                if (!failures || failures->empty() || firstError)
                    return;
                auto& [path, text] = *failures->begin();
                firstError = path == "error" ? text : "Cannot move " + path + (text.empty() ? std::string() : ": " + text);
            },
            engineAnswered);
        if (!engineAnswered || firstError)
            continue;
        auto future = accepted->get_future();
        if (future.wait_for(m_collaborators.engineTimeout) != std::future_status::ready || !future.get())
            firstError = "The sync engine did not take the skipped files back.";
    }
    if (firstError)
        return failure(*firstError);
    return {};
}

Expected<std::vector<std::vector<CommandLineRecentFile>>> SyncStatusCommandLineTransfers::recentFiles()
{
    std::vector<CommandLineRecentFile> scheduled, recent;
    for (const auto& [id, drive] : m_collaborators.drivesService->loadedDrives()) {
        if (!drive)
            continue;
        if (auto entries = scheduledUploads(drive->driveID()))
            scheduled.insert(scheduled.end(), entries->begin(), entries->end());
        for (const auto& result : m_collaborators.uploadService->recentlyUploadedForDriveId(drive->driveID()))
            recent.push_back({result.path(), result.timestamp(), drive->driveName, true, false, 1});
        if (!isEngineRunning())
            continue;
        auto driveId = drive->driveID();
        auto reply = askEngine([&](auto success, auto fail) {
            m_collaborators.desktopSyncManager->fetchSyncFilesForDriveId(driveId, 17, -1, success, fail);
        });
        if (reply && reply->is_object() && reply->contains(driveId) && (*reply)[driveId].is_array())
            for (const auto& entry : (*reply)[driveId])
                if (entry.is_object())
                    recent.push_back({entry.value("path", std::string()), secondsSince1970(entry.value("synctime", int64_t(0))),
                                      drive->driveName, false, false, 1});
    }
    std::stable_sort(recent.begin(), recent.end(), [](const auto& a, const auto& b) { return a.modifiedAt > b.modifiedAt; });
    return std::vector<std::vector<CommandLineRecentFile>>{std::move(scheduled), std::move(recent)};
}

Expected<std::vector<CommandLineRecentFile>> SyncStatusCommandLineTransfers::scheduledUploads(const std::string& driveId)
{
    std::vector<CommandLineRecentFile> entries;
    auto drive = m_collaborators.drivesService->loadedDrive(driveId);
    if (!drive)
        return entries;
    if (m_collaborators.scheduledTransfersProvider) {
        for (const auto& entry : m_collaborators.scheduledTransfersProvider->scheduledUploadsWithDrive(drive))
            entries.push_back(commandLineFile(entry));
        return entries;
    }
    for (const auto& upload : m_collaborators.uploadService->scheduledUploadsForDriveId(driveId))
        entries.push_back({upload.path(), upload.timestamp(), drive->driveName, true, upload.started(),
                           std::clamp(upload.progress(), 0.0, 1.0)});
    return entries;
}
