#include "Services/SyncStatusService/SyncStatusCommandLineTransfers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <map>
#include <set>

#include "Common/Logger/Logger.h"
#include "Services/UploadService/DKUploadReasonCodes.h"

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

// A cloud path that stays below whatever folder it is joined to.
std::optional<std::filesystem::path> relativeBelow(const std::string& path)
{
    std::filesystem::path relative = path.starts_with("/") ? path.substr(1) : path;
    if (relative.empty() || relative.is_absolute())
        return std::nullopt;
    for (const auto& part : relative)
        if (part == ".." || part == "." || part.empty())
            return std::nullopt;
    return relative;
}

// Copies the file (never through a link, never over an existing file), with its parent folders.
Status copyWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& target)
{
    int input = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (input < 0)
        return failure("Cannot read " + source.filename().string());
    struct stat info {};
    if (::fstat(input, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(input);
        return failure("Not a file: " + source.filename().string());
    }
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    int output = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (output < 0) {
        ::close(input);
        return failure(errno == EEXIST ? "A file of that name is in the cancelled uploads already: " + target.string()
                                       : "Cannot write " + target.string());
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        auto count = ::read(input, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t written = 0; written < count;) {
            auto step = ::write(output, buffer + written, static_cast<size_t>(count - written));
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0) {
                ok = false;
                break;
            }
            written += step;
        }
        if (!ok)
            break;
    }
    ok = ::fsync(output) == 0 && ok;
    ::close(output);
    ::close(input);
    if (!ok) {
        std::filesystem::remove(target, error);  // nothing half-copied is left
        return failure("Cannot copy " + source.filename().string());
    }
    return {};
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

std::vector<nlohmann::json> SyncStatusCommandLineTransfers::engineSkips(const std::string& driveId) const
{
    std::vector<nlohmann::json> skips;
    if (!m_collaborators.desktopSyncManager || !m_collaborators.desktopSyncManager->lifecycleManager()->isUpAndRunning())
        return skips;  // a request now would wait for the engine's relaunch
    auto reply = askEngine([&](auto success, auto fail) {
        m_collaborators.desktopSyncManager->fetchSkippedFilesForDriveId(driveId, 0, -1, success, fail);
    });
    if (!reply || !reply->is_object() || !reply->contains(driveId) || !(*reply)[driveId].is_array())
        return skips;
    for (const auto& entry : (*reply)[driveId])
        if (entry.is_object() && DKUploadReasonCodes::shouldIncludeEngineSkipCode(entry.value("skip_code", int64_t(0))))
            skips.push_back(entry);
    return skips;
}

Expected<std::vector<std::vector<CommandLineSkippedFile>>> SyncStatusCommandLineTransfers::skippedFiles()
{
    std::vector<CommandLineSkippedFile> all;
    for (const auto& [id, drive] : m_collaborators.drivesService->loadedDrives()) {
        for (const auto& failure : m_collaborators.uploadService->uploadFailuresForDriveId(drive->driveID()))
            all.push_back({DKUploadReasonCodes::skipReasonForCode(failure.reason()), failure.path(), failure.originalTimestamp(),
                           drive->driveID(), drive->driveName, true});
        for (const auto& entry : engineSkips(drive->driveID())) {
            auto code = DKUploadReasonCodes::codeForEngineSkipCode(entry.value("skip_code", int64_t(0)), entry.value("op_info", int64_t(0)));
            all.push_back({DKUploadReasonCodes::skipReasonForCode(code), entry.value("path", std::string()),
                           secondsSince1970(entry.value("skip_time", int64_t(0))), drive->driveID(), drive->driveName, false});
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.timestamp > b.timestamp; });
    return std::vector<std::vector<CommandLineSkippedFile>>{std::move(all), {}};
}

Status SyncStatusCommandLineTransfers::retryUploads(const std::vector<CommandLineSkippedFile>& files)
{
    std::map<std::string, std::vector<std::string>> online;
    std::set<std::string> offline;
    for (const auto& file : files) {
        if (file.isOnline)
            online[file.driveId].push_back(file.path);
        else
            offline.insert(file.driveId);
    }
    for (const auto& [driveId, paths] : online)
        m_collaborators.uploadService->retryUploads(paths, driveId);
    for (const auto& driveId : offline)
        if (m_collaborators.desktopSyncManager)
            m_collaborators.desktopSyncManager->triggerSync(driveId, nullptr, nullptr);  // the engine tries its skips again
    return {};
}

Status SyncStatusCommandLineTransfers::cancelOnlineUpload(const Drive& drive, const std::string& path) const
{
    auto relative = relativeBelow(path);
    if (!relative || drive.mountPoint.empty() || drive.driveName.empty() || drive.driveName.find('/') != std::string::npos)
        return failure("Cannot move " + path);
    return copyWithoutReplacing(std::filesystem::path(drive.mountPoint) / *relative,
                                m_collaborators.cancelledUploadsFolder / drive.driveName / *relative);
}

Status SyncStatusCommandLineTransfers::migrateSkippedFiles(const std::vector<CommandLineSkippedFile>& files)
{
    std::map<std::string, std::vector<std::string>> online, offline;
    for (const auto& file : files)
        (file.isOnline ? online : offline)[file.driveId].push_back(file.path);
    std::optional<Error> firstError;
    for (const auto& [driveId, paths] : online) {
        auto drive = m_collaborators.drivesService->loadedDrive(driveId);
        if (!drive) {
            firstError = firstError.value_or(Error::make(kErrorDomain, -1, "Drive not found"));
            continue;
        }
        std::vector<std::string> moved;
        for (const auto& path : paths) {
            if (auto copied = cancelOnlineUpload(*drive, path); !copied)
                firstError = firstError.value_or(copied.error());
            else
                moved.push_back(path);
        }
        if (moved.empty())
            continue;
        // The daemon gives up the uploads it is told of (and drops its copies).
        m_collaborators.uploadService->addMigratedFiles(moved, driveId);
        m_collaborators.uploadService->sendMigratedFilesDriveId(driveId);
    }
    for (const auto& [driveId, paths] : offline) {
        // The engine moves its skipped files itself; each entry carries the location the engine gave it.
        std::map<std::string, int64_t> locations;
        for (const auto& skip : engineSkips(driveId))
            locations[skip.value("path", std::string())] = skip.value("location_id", int64_t(0));
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& path : paths)
            entries.push_back({{"path", path}, {"location_id", locations.contains(path) ? locations[path] : 0}});
        auto accepted = askEngine([&](auto success, auto fail) {
            m_collaborators.desktopSyncManager->ignoreSkippedFiles(driveId, entries, success, fail);
        });
        if (!accepted)
            firstError = firstError.value_or(accepted.error());  // not accepted: the skips stay listed
    }
    if (firstError)
        return makeUnexpected(*firstError);
    return {};
}

Expected<std::vector<std::vector<CommandLineRecentFile>>> SyncStatusCommandLineTransfers::recentFiles()
{
    std::vector<CommandLineRecentFile> scheduled, recent;
    for (const auto& [id, drive] : m_collaborators.drivesService->loadedDrives()) {
        for (const auto& upload : m_collaborators.uploadService->scheduledUploadsForDriveId(drive->driveID()))
            scheduled.push_back({upload.path(), upload.timestamp(), drive->driveName, true, true, upload.progress()});
        for (const auto& result : m_collaborators.uploadService->recentlyUploadedForDriveId(drive->driveID()))
            recent.push_back({result.path(), result.timestamp(), drive->driveName, true, false, 1});
        if (!m_collaborators.desktopSyncManager || !m_collaborators.desktopSyncManager->lifecycleManager()->isUpAndRunning())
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
    auto drive = m_collaborators.drivesService->loadedDrive(driveId);
    std::vector<CommandLineRecentFile> entries;
    for (const auto& upload : m_collaborators.uploadService->scheduledUploadsForDriveId(driveId))
        entries.push_back({upload.path(), upload.timestamp(), drive ? drive->driveName : std::string(), true, upload.started(),
                           upload.progress()});
    return entries;
}
