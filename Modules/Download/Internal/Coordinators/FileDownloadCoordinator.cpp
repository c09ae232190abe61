#include "Modules/Download/Internal/Coordinators/FileDownloadCoordinator.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Collections/CaseInsensitiveKey.h"
#include "Common/Logger/Logger.h"

namespace download {

namespace {
constexpr const char* kDownloadFunction = "download(path:groupId:entryId:attributes:progress:completion:)";

std::string folded(const std::string& text)
{
    return CaseInsensitiveKey::fold(text, CanonicalEquivalence::distinct);
}

}  // namespace

bool isPathInside(const std::string& path, const std::string& directory)
{
    return CloudPath::isWithin(path, directory,
                               [](const std::string& a, const std::string& b) { return folded(a) == folded(b); });
}

std::shared_ptr<FileDownloadCoordinator> FileDownloadCoordinator::create(std::shared_ptr<FileDownloader> fileDownloader,
                                                                         std::shared_ptr<DownloadedFilesStorage> fileStorage,
                                                                         std::shared_ptr<DownloadLogger> logger,
                                                                         std::shared_ptr<MetricsAggregator> metricsAggregator)
{
    auto coordinator = std::shared_ptr<FileDownloadCoordinator>(new FileDownloadCoordinator());
    coordinator->m_fileDownloader = std::move(fileDownloader);
    coordinator->m_fileStorage = std::move(fileStorage);
    coordinator->m_logger = std::move(logger);
    coordinator->m_metricsAggregator = std::move(metricsAggregator);
    return coordinator;
}

std::string FileDownloadCoordinator::taskKey(const std::string& path, const std::string& entryId)
{
    return folded(path) + ":" + entryId;
}

std::string FileDownloadCoordinator::download(const std::string& path, const std::optional<std::string>& groupId,
                                              const std::string& entryId, const Attributes& attributes, Progress progress,
                                              Completion completion)
{
    auto key = taskKey(path, entryId);
    ActionScope prepare(m_metricsAggregator.get(), {DownloadAction::Kind::prepare, key, path});
    auto record = std::make_shared<const DownloadInfo>(key, groupId, entryId, path, attributes);
    bool running;
    std::uint64_t generation = 0;
    {
        MutexLock lock(m_mutex);
        running = !m_downloadTasks.try_emplace(key, record).second;
        if (!running)
            m_generations[key] = generation = ++m_lastGeneration;
    }
    if (running) {
        // The request still gets its completion: an error, so its caller does not wait for ever.
        m_logger->debug("Download task already running, cancelling.",
                        {{"downloadId", key}, {"path", path}, {"entryId", entryId}}, __FILE__, kDownloadFunction,
                        __LINE__);
        auto error = FileDownloadError::make(FileDownloadError::alreadyDownloading);
        prepare.collect(ActionStatus::failure(error));
        completion(makeUnexpected(error));
        return key;
    }
    if (auto prepared = m_fileStorage->prepareStorage(*record); !prepared) {
        m_logger->error("Failed to prepare storage for download.", {{"path", path}, {"entryId", entryId}}, __FILE__,
                        kDownloadFunction, __LINE__);
        {
            MutexLock lock(m_mutex);
            eraseLocked(key, generation);
        }
        completion(makeUnexpected(prepared.error()));
        prepare.collect(ActionStatus::failure(prepared.error()));
        return key;
    }
    prepare.collect(ActionStatus::success());

    std::weak_ptr<FileDownloadCoordinator> weak = shared_from_this();
    auto task = m_fileDownloader->download(
        path, entryId,
        [weak, key, generation, path, entryId, progress, completion](const std::string& data) {
            if (auto self = weak.lock())
                self->handleData(key, generation, path, entryId, data, progress, completion);
        },
        [weak, key, generation, path, entryId, completion](Status result) {
            if (auto self = weak.lock())
                self->handleEnd(key, generation, path, entryId, result, completion);
        });
    MutexLock lock(m_mutex);
    if (recordLocked(key, generation))
        m_downloadTasks[key] = m_downloadTasks[key]->withTask(task);
    return key;
}

DownloadInfoPtr FileDownloadCoordinator::recordLocked(const std::string& key, std::uint64_t generation)
{
    auto it = m_downloadTasks.find(key);
    auto current = m_generations.find(key);
    if (it == m_downloadTasks.end() || current == m_generations.end() || current->second != generation)
        return nullptr;
    return it->second;
}

void FileDownloadCoordinator::eraseLocked(const std::string& key, std::uint64_t generation)
{
    if (!recordLocked(key, generation))
        return;
    m_downloadTasks.erase(key);
    m_generations.erase(key);
}

void FileDownloadCoordinator::handleData(const std::string& key, std::uint64_t generation, const std::string& path,
                                         const std::string& entryId, const std::string& data, const Progress& progress,
                                         const Completion& completion)
{
    ActionScope store(m_metricsAggregator.get(), {DownloadAction::Kind::store, key, path});
    DownloadInfoPtr record;
    {
        MutexLock lock(m_mutex);
        record = recordLocked(key, generation);
    }
    if (!record) {
        m_logger->error("Missing download info.", {{"path", path}, {"entryId", entryId}}, __FILE__, kDownloadFunction,
                        __LINE__);
        store.collect(ActionStatus::failure());
        return;
    }
    // The bytes are counted once they are in the storage: a read of the running download that the
    // count lets through finds all of them there.
    if (auto saved = m_fileStorage->save(data, *record); !saved) {
        m_logger->error("Failed to save downloaded file.", {{"path", path}, {"entryId", entryId}}, __FILE__,
                        kDownloadFunction, __LINE__);
        if (auto finalUpdate = m_fileStorage->updateStorage(*record->finished(false)); !finalUpdate)
            m_logger->error("Failed to update storage after failed save.", asLoggingParams(finalUpdate.error()), __FILE__,
                            kDownloadFunction, __LINE__);
        {
            MutexLock lock(m_mutex);
            eraseLocked(key, generation);
        }
        if (record->task())
            record->task()->cancel();
        completion(makeUnexpected(saved.error()));
        store.collect(ActionStatus::failure(saved.error()));
        return;
    }
    DownloadInfoPtr updated;
    {
        MutexLock lock(m_mutex);
        if (auto current = recordLocked(key, generation)) {
            updated = DownloadInfo::addingDownloadedBytes(current, data.size());
            m_downloadTasks[key] = updated;
        }
    }
    if (!updated) {
        store.collect(ActionStatus::success());
        return;  // cancelled or ended meanwhile
    }
    if (auto bytes = updated->status().bytesDownloaded())
        progress(*bytes);
    store.collect(ActionStatus::success());
}

void FileDownloadCoordinator::handleEnd(const std::string& key, std::uint64_t generation, const std::string& path,
                                        const std::string& entryId, const Status& result, const Completion& completion)
{
    auto* metrics = m_metricsAggregator.get();
    DownloadInfoPtr record;
    {
        MutexLock lock(m_mutex);
        record = recordLocked(key, generation);
    }
    if (!record) {
        m_logger->error("Missing download info.", {{"path", path}, {"entryId", entryId}}, __FILE__, kDownloadFunction,
                        __LINE__);
        return;
    }
    ActionScope finalize(metrics, {DownloadAction::Kind::finalize, key, path});
    // Taken out of the table before the caller hears of the end, so a new request for the version is
    // accepted from the completion on.
    auto removeRecord = [&] {
        MutexLock lock(m_mutex);
        eraseLocked(key, generation);
    };
    auto fail = [&](const Error& error) {
        removeRecord();
        completion(makeUnexpected(error));
        finalize.collect(ActionStatus::failure(error));
        reportEvent(metrics, {DownloadEvent::Kind::downloadFailed, error});
    };
    if (!result) {
        if (auto updated = m_fileStorage->updateStorage(*record->finished(false)); !updated) {
            m_logger->error("Failed to update storage after unsuccessful download.", asLoggingParams(updated.error()),
                            __FILE__, kDownloadFunction, __LINE__);
            fail(updated.error());
        } else {
            fail(result.error());
        }
        return;
    }
    auto final = record->finished(true);
    if (auto updated = m_fileStorage->updateStorage(*final); !updated) {
        m_logger->error("Failed to update storage after successful download.", asLoggingParams(updated.error()),
                        __FILE__, kDownloadFunction, __LINE__);
        fail(updated.error());
        return;
    }
    removeRecord();
    completion(final);
    finalize.collect(ActionStatus::success());
}

std::optional<std::string> FileDownloadCoordinator::read(const std::string& path, const std::string& entryId,
                                                         std::int64_t offset, std::int64_t size)
{
    auto* metrics = m_metricsAggregator.get();
    // Without an aggregator no action is built: every chunked read passes here first.
    auto readScope = ActionScope::startIf(metrics, [&] {
        DownloadAction action{DownloadAction::Kind::read, {}, path};
        action.offset = offset;
        action.size = size;
        return action;
    });
    DownloadInfoPtr record;
    {
        MutexLock lock(m_mutex);
        if (auto it = m_downloadTasks.find(taskKey(path, entryId)); it != m_downloadTasks.end())
            record = it->second;
    }
    if (!record) {
        m_logger->error("Missing download info.", {{"path", path}, {"entryId", entryId}}, __FILE__,
                        "read(path:entryId:offset:size:)", __LINE__);
        readScope.collect(ActionStatus::failure());
        return std::nullopt;
    }
    auto data = m_fileStorage->readData(*record, offset, size);
    readScope.collect(ActionStatus::success());
    reportEvent(metrics, {data ? DownloadEvent::Kind::downloadStorageHit : DownloadEvent::Kind::downloadStorageMiss, {}});
    return data;
}

std::optional<std::string> FileDownloadCoordinator::readRunning(const std::string& path, const std::string& entryId,
                                                                std::int64_t offset, std::int64_t size)
{
    DownloadInfoPtr record;
    {
        MutexLock lock(m_mutex);
        if (auto it = m_downloadTasks.find(taskKey(path, entryId)); it != m_downloadTasks.end())
            record = it->second;
    }
    if (!record)
        return std::nullopt;
    return m_fileStorage->readData(*record, offset, size);
}

void FileDownloadCoordinator::cancel(const std::string& path, const std::optional<std::string>& entryId)
{
    std::vector<std::shared_ptr<TransferTask>> tasks;
    {
        MutexLock lock(m_mutex);
        auto wanted = folded(path);
        for (const auto& [key, record] : m_downloadTasks) {
            if (folded(record->cloudPath()) != wanted || (entryId && record->entryId() != *entryId))
                continue;
            if (record->task())
                tasks.push_back(record->task());
        }
    }
    for (auto& task : tasks)
        task->cancel();
}

bool FileDownloadCoordinator::isDownloadInProgress(const std::string& path, const std::optional<std::string>& entryId)
{
    MutexLock lock(m_mutex);
    if (entryId)
        return m_downloadTasks.contains(taskKey(path, *entryId));
    auto wanted = folded(path);
    for (const auto& [key, record] : m_downloadTasks)
        if (folded(record->cloudPath()) == wanted)
            return true;
    return false;
}

bool FileDownloadCoordinator::isDownloadInProgressInDirectory(const std::string& directory)
{
    MutexLock lock(m_mutex);
    for (const auto& [key, record] : m_downloadTasks)
        if (isPathInside(record->cloudPath(), directory))
            return true;
    return false;
}

void FileDownloadCoordinator::moveDownload(const std::string& from, const std::string& to)
{
    MutexLock lock(m_mutex);
    for (auto& [key, record] : m_downloadTasks) {
        const auto& cloudPath = record->cloudPath();
        if (!isPathInside(cloudPath, from))
            continue;
        // By components: the moved folder may be spelled in another letter case or with a trailing slash.
        auto moved = CloudPath::replacingPrefix(cloudPath, from, to,
                                                [](const std::string& a, const std::string& b) { return folded(a) == folded(b); });
        record = record->withCloudPath(moved.value_or(cloudPath));
    }
}

}  // namespace download
