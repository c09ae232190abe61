#include "Services/SyncStatusService/DKUploadingFilesMigrator.h"

#include <pwd.h>
#include <unistd.h>

#include <set>

#include "Common/FileManager/PathPredicates.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/SyncStatusService/NoReplaceMove.h"
#include "Services/UploadService/DKUploadReasonCodes.h"

namespace {

std::string processLoginName()
{
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return entry->pw_name;
    return std::to_string(::geteuid());
}

nlohmann::json failuresJSON(const DKUploadingFilesMigrator::PathFailures& failures)
{
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [path, text] : failures)
        json[path] = text;
    return json;
}

DKUploadingFilesMigrator::PathFailures startFailure(const Error& error)
{
    return {{"error", error.message}};
}

}  // namespace

std::shared_ptr<DKUploadingFilesMigrator> DKUploadingFilesMigrator::create(Collaborators collaborators)
{
    auto migrator = std::shared_ptr<DKUploadingFilesMigrator>(new DKUploadingFilesMigrator(std::move(collaborators)));
    if (migrator->m_collaborators.listenersDispatcher)
        migrator->m_collaborators.listenersDispatcher->addListener(migrator,
                                                                   OVEventType::of<DrivesServiceCloudStartPathUpdatedEvent>());
    return migrator;
}

DKUploadingFilesMigrator::DKUploadingFilesMigrator(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)), m_queue(DispatchQueue::createSerial(kQueueLabel))
{
}

std::shared_ptr<Logger> DKUploadingFilesMigrator::logger() const
{
    return m_collaborators.logger ? m_collaborators.logger : Logger::sharedLogger();
}

Expected<std::shared_ptr<Drive>> DKUploadingFilesMigrator::prepareMigration(const std::string& driveId)
{
    std::error_code error;
    if (!std::filesystem::is_directory(m_collaborators.migrationPath, error)) {
        std::filesystem::create_directories(m_collaborators.migrationPath, error);
        if (error)
            return makeUnexpected(Error::make(kErrorDomain, error.value(),
                                              "Cannot create " + m_collaborators.migrationPath.string() + ": " + error.message()));
    }
    auto drive = m_collaborators.drivesService ? m_collaborators.drivesService->loadedDrive(driveId) : nullptr;
    if (!drive)
        return makeUnexpected(Error::make(kErrorDomain, -1, kNoDriveMessage));
    return drive;
}

Status DKUploadingFilesMigrator::moveCachedCopy(const Drive& drive, const std::string& path) const
{
    if (!m_collaborators.workingDirectory)
        return makeUnexpected(Error::make(kErrorDomain, -1, "No cache folder"));
    auto cache = m_collaborators.workingDirectory->cacheFolderDirectory(
        drive.driveName, drive.driveUUID, m_collaborators.userName.empty() ? processLoginName() : m_collaborators.userName);
    if (!cache)
        return makeUnexpected(Error::make(kErrorDomain, -1, "No cache folder for the drive " + drive.driveName));
    auto relative = NoReplaceMove::components(path);
    if (!relative)
        return makeUnexpected(relative.error());
    // The drive's name is one folder on the desktop; drives of the same name share it.
    auto driveFolder = NoReplaceMove::components(drive.driveName);
    if (!driveFolder || driveFolder->size() != 1)
        return makeUnexpected(Error::make(kErrorDomain, -1, "The drive's name cannot name a folder: " + drive.driveName));
    auto destination = *driveFolder;
    destination.insert(destination.end(), relative->begin(), relative->end());
    auto moved = NoReplaceMove::move(*cache, *relative, m_collaborators.migrationPath, destination);
    if (!moved)
        return makeUnexpected(moved.error());
    return {};
}

void DKUploadingFilesMigrator::migrateUploadingFilesForDrive(const Drive& drive, const PathCompletion& completion)
{
    std::vector<std::string> paths;
    std::set<std::string> seen;
    auto add = [&](const std::string& path) {
        if (seen.insert(path).second)
            paths.push_back(path);
    };
    if (m_collaborators.uploadService) {
        for (const auto& upload : m_collaborators.uploadService->scheduledUploadsForDriveId(drive.driveID()))
            add(upload.path());
        for (const auto& failure : m_collaborators.uploadService->uploadFailuresForDriveId(drive.driveID()))
            add(failure.path());
    }
    if (paths.empty()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    auto prepared = prepareMigration(drive.driveID());
    if (!prepared) {
        if (completion)
            completion(startFailure(prepared.error()));
        return;
    }
    PathFailures failures;
    std::vector<std::string> moved;
    for (const auto& path : paths) {
        if (auto done = moveCachedCopy(**prepared, path); !done)
            failures[path] = done.error().message;
        else
            moved.push_back(path);
    }
    if (!failures.empty())
        logger()->error("Failed migrating some skips", failuresJSON(failures));
    m_collaborators.uploadService->addMigratedFiles(moved, drive.driveID());
    m_collaborators.uploadService->sendMigratedFilesDriveId(drive.driveID());
    if (completion)
        completion(failures.empty() ? std::nullopt : std::optional(std::move(failures)));
}

void DKUploadingFilesMigrator::migrateSkippedFilesForDrive(const std::vector<SkippedFilesEntry>& entries,
                                                           const std::string& driveId, Origin origin,
                                                           const PathCompletion& completion,
                                                           std::function<void(bool accepted)> engineAnswered)
{
    auto prepared = prepareMigration(driveId);
    if (!prepared) {
        if (completion)
            completion(startFailure(prepared.error()));
        if (origin == kOffline && engineAnswered)
            engineAnswered(false);
        return;
    }
    const auto& drive = **prepared;
    const auto statuses = m_collaborators.syncStatusService ? m_collaborators.syncStatusService->skippedStatusesForDrive(driveId)
                                                            : DKSyncStatusService::Statuses();
    PathFailures failures;
    std::vector<std::string> moved;
    nlohmann::json ignoreList = nlohmann::json::array();
    std::vector<DKSyncStatusService::SkippedFileSelection> handedToEngine, movedSelections;
    for (const auto& entry : entries) {
        auto found = statuses.find(entry.path);
        if (found != statuses.end() && found->second == DKSyncStatusService::kMigrated)
            continue;
        if (origin == kOffline) {
            // Marked only once the engine has accepted the request (below).
            ignoreList.push_back({{"path", entry.path}, {"location_id", entry.origin.locationId}});
            handedToEngine.push_back({driveId, entry.path, false});
            continue;
        }
        if (auto done = moveCachedCopy(drive, entry.path); !done) {
            failures[entry.path] = done.error().message;
        } else {
            moved.push_back(entry.path);
            movedSelections.push_back({driveId, entry.path, true});
        }
    }
    if (!failures.empty())
        logger()->error("Failed migrating some skips", failuresJSON(failures));
    // Marked in one step of the service (the moves took a while; other marks may have come meanwhile).
    if (m_collaborators.syncStatusService && !movedSelections.empty())
        m_collaborators.syncStatusService->markMigratedWithSkipped(movedSelections);

    if (origin == kOffline) {
        auto engine = m_collaborators.syncStatusService ? m_collaborators.syncStatusService->desktopSyncManager() : nullptr;
        if (!engine) {
            logger()->error("Error initiating migration of offline skips", {{"driveId", driveId}, {"error", "no sync engine"}});
            if (engineAnswered)
                engineAnswered(false);
        } else {
            std::weak_ptr<DKSyncStatusService> weakStatus = m_collaborators.syncStatusService;
            auto log = logger();
            engine->ignoreSkippedFiles(
                driveId, std::move(ignoreList),
                [weakStatus, handedToEngine, log, driveId, engineAnswered](const std::optional<nlohmann::json>&) {
                    log->info("Successfully initiated migration of offline skips", {{"driveId", driveId}});
                    if (auto status = weakStatus.lock(); status && !handedToEngine.empty())
                        status->markMigratedWithSkipped(handedToEngine);
                    if (engineAnswered)
                        engineAnswered(true);
                },
                [log, driveId, engineAnswered](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
                    log->error("Error initiating migration of offline skips",
                               {{"driveId", driveId}, {"error", error ? error->message : std::string()}});
                    if (engineAnswered)
                        engineAnswered(false);
                });
        }
    } else if (m_collaborators.uploadService) {
        m_collaborators.uploadService->addMigratedFiles(moved, driveId);
        m_collaborators.uploadService->sendMigratedFilesDriveId(driveId);
    }
    if (completion)
        completion(failures.empty() ? std::nullopt : std::optional(std::move(failures)));
}

void DKUploadingFilesMigrator::migrateSkippedFiles(const std::vector<SkippedFilesEntry>& entries,
                                                   std::function<void(std::optional<Failures>)> completion)
{
    std::vector<std::string> onlineOrder, offlineOrder;
    std::map<std::string, std::vector<SkippedFilesEntry>> online, offline;
    for (const auto& entry : entries) {
        auto& order = entry.origin.isOnline ? onlineOrder : offlineOrder;
        auto& groups = entry.origin.isOnline ? online : offline;
        if (!groups.contains(entry.driveId))
            order.push_back(entry.driveId);
        groups[entry.driveId].push_back(entry);
    }
    auto collected = std::make_shared<Failures>();
    auto runGroups = [&](const std::vector<std::string>& order, std::map<std::string, std::vector<SkippedFilesEntry>>& groups,
                         Origin origin) {
        for (const auto& driveId : order)
            migrateSkippedFilesForDrive(groups[driveId], driveId, origin, [&](std::optional<PathFailures> failures) {
                if (!failures)
                    return;
                // A later group of the same drive replaces an earlier one's.
                m_queue->sync([&] { (*collected)[driveId] = std::move(*failures); });
            });
    };
    runGroups(onlineOrder, online, kOnline);
    runGroups(offlineOrder, offline, kOffline);
    auto mainQueue = m_collaborators.mainQueue ? m_collaborators.mainQueue : DispatchQueue::main();
    mainQueue->async([collected, completion = std::move(completion)] {
        if (completion)
            completion(collected->empty() ? std::nullopt : std::optional(std::move(*collected)));
    });
}

void DKUploadingFilesMigrator::migrateSkippedFilesForDrive(const Drive& drive)
{
    if (!m_collaborators.uploadService)
        return;
    auto failures = m_collaborators.uploadService->uploadFailuresForDriveId(drive.driveID());
    std::vector<SkippedFilesEntry> entries;
    nlohmann::json allPaths = nlohmann::json::array();
    for (const auto& failure : failures) {
        allPaths.push_back(failure.path());
        if (hasPrefixPath(failure.path(), drive.cloudStartPath))
            continue;
        entries.push_back({static_cast<int>(DKUploadReasonCodes::skipReasonForCode(failure.reason())), failure.path(),
                           failure.originalTimestamp(), drive.driveID(), drive.driveName, TransferOrigin::online()});
    }
    if (entries.empty())
        return;
    auto count = entries.size();
    auto notify = m_collaborators.notifyUnsyncedContentMoved;
    auto log = logger();
    auto driveId = drive.driveID();
    migrateSkippedFiles(entries, [notify, log, count, allPaths, driveId](std::optional<Failures> failed) {
        if (!failed) {
            if (notify)
                notify(count);
        } else {
            log->info("Error while moving skipped files", {{"paths", allPaths}, {"driveId", driveId}});
        }
    });
}

void DKUploadingFilesMigrator::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (auto updated = std::dynamic_pointer_cast<const DrivesServiceCloudStartPathUpdatedEvent>(event); updated && updated->drive)
        migrateSkippedFilesForDrive(*updated->drive);
}
