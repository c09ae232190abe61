#include "FileSystem/ReadPath/Cache/OrvaneFileReadManager.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <unistd.h>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"
#include "Modules/Networking/APIClient/BackendService/BackendError.h"
#include "Platform/FileSystem/PositionalIO.h"
#include "Platform/FileSystem/PosixError.h"

namespace {

constexpr int kNotFound = 404;

}  // namespace

OrvaneFileReadManager::OrvaneFileReadManager(std::shared_ptr<download::DownloadGateway> gateway,
                                             MetadataStorage& metadataDb, InMemoryDownloadedFilesDataProvider& downloadedFiles,
                                             CacheCopyPath cacheCopyPath)
    : m_gateway(std::move(gateway)),
      m_rangeRequests(DispatchQueue::createConcurrent("com.orvane.orvanedrivefs.readpath.rangeRequests", kRangeRequestsWidth)),
      m_cacheCopyPath(std::move(cacheCopyPath)), m_metadataDb(metadataDb),
      m_downloadedFiles(downloadedFiles)
{
}

download::Attributes OrvaneFileReadManager::attributesFor(const FileSystemItem& item)
{
    const auto seconds = std::chrono::duration<double>(item.modificationDate().value_or(0));
    return download::Attributes(static_cast<std::int64_t>(item.size().value_or(0)),
                                std::chrono::system_clock::time_point(
                                    std::chrono::duration_cast<std::chrono::system_clock::duration>(seconds)));
}

std::string OrvaneFileReadManager::keyFor(const std::string& path, const std::string& entryId)
{
    return Unicode::lowercased(path) + ":" + entryId;
}

bool OrvaneFileReadManager::isKeptOutOfCache(const Error& error)
{
    return error.domain == "FileSystemDownloadedFilesStorageError" && error.code == EBUSY;
}

std::shared_ptr<OrvaneFileReadManager::FullDownload> OrvaneFileReadManager::joinOrStart(const std::string& path,
                                                                                     const FileSystemItem& item)
{
    const std::string entryId = item.entryID();
    auto download = std::make_shared<FullDownload>();
    download->path = path;
    download->entryId = entryId;
    download->done = download->promise.get_future().share();
    {
        MutexLock lock(m_downloadsMutex);
        auto found = m_fullDownloads.find(keyFor(path, entryId));
        if (found != m_fullDownloads.end())
            return found->second;
        // A download that just ended recorded its copy before it left the table.
        if (auto recorded = m_downloadedFiles.downloadedFileAtPath(path); recorded && recorded->entryId == entryId)
            return nullptr;
        m_fullDownloads.emplace(keyFor(path, entryId), download);
    }
    std::weak_ptr<OrvaneFileReadManager> weakSelf = weak_from_this();
    // The engine calls the completion once: at the end of the transfer, or at once (possibly before
    // download() returns) when it refuses the request.
    // Progress counts the bytes already in the download's file: reads that follow it wait for that count.
    auto progress = [download](std::uint64_t bytes) {
        {
            MutexLock lock(download->progressMutex);
            download->received = std::max(download->received, static_cast<std::int64_t>(bytes));
        }
        download->progressed.notify_all();
    };
    m_gateway->download(path, item.groupID(), entryId, attributesFor(item), std::move(progress),
                        [weakSelf, download](download::DownloadInfoPtr info, std::optional<Error> error) {
                            if (auto self = weakSelf.lock()) {
                                self->fullDownloadFinished(self->currentPath(*download), download->entryId,
                                                           std::move(info), error);
                                self->endFullDownload(download);
                            }
                            if (error)
                                download->promise.set_value(makeUnexpected(*error));
                            else
                                download->promise.set_value({});
                            {
                                MutexLock lock(download->progressMutex);
                                download->ended = true;
                            }
                            download->progressed.notify_all();
                            // The engine forgets the download when this returns: joined reads first hand
                            // their requests over.
                            std::unique_lock wait(download->handingOver);
                        });
    return download;
}

std::shared_future<Status> OrvaneFileReadManager::fullDownload(const std::string& path, const FileSystemItem& item)
{
    if (auto download = joinOrStart(path, item))
        return download->done;
    std::promise<Status> recorded;
    recorded.set_value({});
    return recorded.get_future().share();
}

std::string OrvaneFileReadManager::currentPath(const FullDownload& download)
{
    MutexLock lock(m_downloadsMutex);
    return download.path;
}

void OrvaneFileReadManager::endFullDownload(const std::shared_ptr<FullDownload>& download)
{
    MutexLock lock(m_downloadsMutex);
    for (auto it = m_fullDownloads.begin(); it != m_fullDownloads.end(); ++it)
        if (it->second == download) {
            m_fullDownloads.erase(it);
            return;
        }
}

bool OrvaneFileReadManager::waitForFullDownloadsOfPath(const std::string& path, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto wanted = Unicode::lowercased(path);
    std::vector<std::shared_future<Status>> running;
    {
        MutexLock lock(m_downloadsMutex);
        for (const auto& [key, download] : m_fullDownloads)
            if (Unicode::lowercased(download->path) == wanted)
                running.push_back(download->done);
    }
    for (auto& done : running)
        if (done.wait_until(deadline) != std::future_status::ready)
            return false;
    return true;
}

std::optional<std::chrono::duration<double>> OrvaneFileReadManager::callTimeLeft() const
{
    if (!StorageCallDeadline::isInCall())
        return std::chrono::duration<double>(std::chrono::hours(24 * 365));
    return StorageCallDeadline::timeoutForNextRequest(m_requestTimeout.value_or(kDefaultRequestTimeout));
}

bool OrvaneFileReadManager::isStalledVersion(const std::string& key)
{
    const auto now = std::chrono::steady_clock::now();
    MutexLock lock(m_stalledMutex);
    std::erase_if(m_stalledVersions, [&](const auto& entry) { return entry.second <= now; });
    return m_stalledVersions.contains(key);
}

void OrvaneFileReadManager::noteStalledVersion(const std::string& key)
{
    MutexLock lock(m_stalledMutex);
    m_stalledVersions.insert_or_assign(key, std::chrono::steady_clock::now() + kStalledVersionRetryAfter);
}

Error OrvaneFileReadManager::callTimedOutError()
{
    return Error::make(OVBackendError::domain, OVBackendError::timedOut, "The service did not answer in time");
}

Expected<std::string> OrvaneFileReadManager::readFileAtPath(const std::string& path, const FileSystemItem& item,
                                                            std::int64_t offset, std::int64_t size)
{
    // The call's time for the service counts from here: following the full download is waiting for it too.
    if (!callTimeLeft()) {
        // The service did not answer what the call asked before (a lock's state): the kernel asks again at
        // once, and that read is not made to wait for the same stalled service.
        noteStalledVersion(keyFor(path, item.entryID()));
        return makeUnexpected(callTimedOutError());
    }
    auto download = joinOrStart(path, item);
    std::shared_lock<std::shared_mutex> handingOver;
    if (download) {
        handingOver = std::shared_lock(download->handingOver);
        const auto fileSize = static_cast<std::int64_t>(item.size().value_or(0));
        const auto end = std::min(offset + std::max<std::int64_t>(size, 0), fileSize);
        // A version whose service stalled a moment ago is not waited for.
        const bool stalled = StorageCallDeadline::isInCall() && isStalledVersion(keyFor(path, item.entryID()));
        bool followed = false;
        if (offset < end && !stalled && followDownload(*download, offset, end, fileSize)) {
            size = end - offset;  // the download's file holds nothing past the file's end
            followed = true;
        }
        bool ended = download->done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (!ended && followed && holdsBytesTo(*download, end)) {
            // The bytes are in the download's file: read there, on this thread (nothing is asked of the
            // service, so nothing waits for it).
            if (auto data = m_gateway->readFromFullDownload(path, item.entryID(), offset, size))
                return std::move(*data);
            // The engine has just handed its file over to become the cache copy and reports the end right
            // after: the read waits for that end (the end takes the hand-over lock) and reads the copy,
            // rather than asking the service again for bytes that are on the disk.
            handingOver.unlock();
            ended = waitForEnd(*download);
        }
        if (!ended || !download->done.get())
            return randomOffsetRead(path, offset, size, item.entryID(), attributesFor(item),
                                    handingOver.owns_lock() ? &handingOver : nullptr);
        if (handingOver.owns_lock())
            handingOver.unlock();
    }
    // The version is the cache copy now: read it there (the engine no longer knows the download).
    if (auto copy = m_cacheCopyPath ? m_cacheCopyPath(path) : std::nullopt)
        return readFromFile(*copy, offset, size);
    return randomOffsetRead(path, offset, size, item.entryID(), attributesFor(item));
}

bool OrvaneFileReadManager::followDownload(FullDownload& download, std::int64_t offset, std::int64_t end,
                                           std::int64_t fileSize) const
{
    MutexLock lock(download.progressMutex);
    const auto reach = download.followedTo == 0 ? kFollowFromStart : kFollowAhead;
    if (offset > std::max(download.received, download.followedTo) + reach)
        return false;
    download.followedTo = std::max(download.followedTo, end);
    // Woken by every piece written and by the end; a download that delivers nothing for a while is left
    // to the ranged request. The download's file serves a range that ends before its last byte so far.
    // A download that has all its bytes becomes the cache copy: the read waits for that end and reads
    // the copy (the engine lets go of the download's file before it reports the end).
    while (!download.ended && (download.received <= end || download.received >= fileSize)) {
        const auto before = download.received;
        // The file-system call's time bounds the wait too: what is left goes to the ranged request.
        const auto left = callTimeLeft();
        if (!left)
            break;
        const auto deadline = std::chrono::steady_clock::now() +
                              std::min<std::chrono::steady_clock::duration>(
                                  kFollowStall, std::chrono::duration_cast<std::chrono::steady_clock::duration>(*left / 2));
        bool stalled = false;
        while (!download.ended && download.received <= before)
            if (download.progressed.wait_until(lock, deadline) == std::cv_status::timeout) {
                stalled = !download.ended && download.received <= before;
                break;
            }
        if (stalled)
            break;
    }
    return true;
}

bool OrvaneFileReadManager::holdsBytesTo(FullDownload& download, std::int64_t end)
{
    MutexLock lock(download.progressMutex);
    return download.received > end;
}

bool OrvaneFileReadManager::waitForEnd(FullDownload& download) const
{
    const auto left = callTimeLeft();
    if (!left)
        return false;
    const auto bound = std::min<std::chrono::steady_clock::duration>(
        kHandOverWait, std::chrono::duration_cast<std::chrono::steady_clock::duration>(*left / 2));
    return download.done.wait_for(bound) == std::future_status::ready;
}

void OrvaneFileReadManager::fullDownloadFinished(const std::string& path, const std::string& entryId,
                                                 download::DownloadInfoPtr info, std::optional<Error> error)
{
    if (error && error->domain == download::FileDownloadError::kDomain &&
        error->code == download::FileDownloadError::alreadyDownloading) {
        // The engine already runs this version's download (the one this manager started): nothing failed.
        DKLogDebug("Full download joined the running one", (nlohmann::json{{"path", path}, {"entryId", entryId}}));
        return;
    }
    if (error && isKeptOutOfCache(*error))
        return;  // the storage said why, at info level
    if (error) {
        DKLogError("Error downloading file", (nlohmann::json{{"path", path}, {"entryId", entryId}, {"error", error->message}}));
        if (error->code == kNotFound)
            handleMissingFile(path);
        reportErrorAsAnalyticsEvent(*error, path, entryId);
        return;
    }
    if (!info)
        return;
    m_downloadedFiles.setDownloadedFileWithFile(
        OVDownloadedFile{info->groupId(), info->entryId(), info->attributes().fileSize(),
                         std::chrono::duration<double>(info->attributes().modificationDate().time_since_epoch()).count()},
        info->cloudPath());
}

Expected<std::string> OrvaneFileReadManager::randomOffsetRead(const std::string& path, std::int64_t offset,
                                                              std::int64_t size, const std::string& entryId,
                                                              const download::Attributes& attributes,
                                                              std::shared_lock<std::shared_mutex>* held)
{
    auto promise = std::make_shared<std::promise<Expected<std::string>>>();
    auto answer = promise->get_future();
    auto answered = [promise](std::optional<std::string> data, std::optional<Error> error) {
        if (data)
            promise->set_value(std::move(*data));
        else
            promise->set_value(
                makeUnexpected(error.value_or(Error::make("com.orvane.orvanedrivefs.error", -1, "No data"))));
    };
    if (StorageCallDeadline::isInCall() && isStalledVersion(keyFor(path, entryId))) {
        if (held && held->owns_lock())
            held->unlock();
        return makeUnexpected(callTimedOutError());
    }
    if (!StorageCallDeadline::isInCall()) {
        m_gateway->download(path, entryId, offset, size, attributes, std::move(answered));
        if (held && held->owns_lock())
            held->unlock();
    } else {
        // A read made by a file-system call waits no longer than the call's time for the service (the kernel
        // waits for it). The engine may wait for the service before it takes the request, so the request is
        // handed over elsewhere; it goes on after a time-out, and its answer serves the reads after it.
        auto taken = std::make_shared<std::promise<void>>();
        auto handedOver = taken->get_future();
        m_rangeRequests->async([gateway = m_gateway, path, entryId, offset, size, attributes, answered, taken]() mutable {
            gateway->download(path, entryId, offset, size, attributes, std::move(answered));
            taken->set_value();
        });
        auto left = callTimeLeft();
        const bool inTime = left && handedOver.wait_for(*left) == std::future_status::ready;
        if (held && held->owns_lock())
            held->unlock();
        left = inTime ? callTimeLeft() : std::nullopt;
        if (!left || answer.wait_for(*left) != std::future_status::ready) {
            StorageCallDeadline::requestWentUnanswered();
            noteStalledVersion(keyFor(path, entryId));
            DKLogWarning("Reading file chunk: the service did not answer in time",
                         (nlohmann::json{{"path", path}, {"offset", offset}, {"size", size}, {"entryId", entryId}}));
            return makeUnexpected(callTimedOutError());
        }
    }
    auto result = answer.get();
    if (!result) {
        DKLogError("Unable to download file chunk",
                   (nlohmann::json{{"path", path}, {"error", result.error().message}, {"entryId", entryId}}));
        if (result.error().code == kNotFound)
            handleMissingFile(path);
        reportErrorAsAnalyticsEvent(result.error(), path, entryId);
    }
    return result;
}

void OrvaneFileReadManager::handleMissingFile(const std::string& path)
{
    (void)m_metadataDb.deleteItemAtPath(path, MetadataUsageContext::reading);
    if (auto* listing = m_listingDataProvider.load())
        listing->clearCacheForPath(CloudPath::parent(path));
}

std::optional<FileSystemItem> OrvaneFileReadManager::listedFileAtPath(const std::string& path)
{
    auto* listing = m_listingDataProvider.load();
    if (!listing)
        return std::nullopt;
    std::optional<Error> error;
    auto item = listing->fileSystemItemAtPath(path, error);
    if (!item || item->type() != FileSystemItemType::file || item->entryID().empty())
        return std::nullopt;
    return item;
}

void OrvaneFileReadManager::setAnalytics(OVAnalytics* analytics, std::string driveId)
{
    MutexLock lock(m_analyticsMutex);
    m_analytics = analytics;
    m_driveId = std::move(driveId);
}

void OrvaneFileReadManager::reportErrorAsAnalyticsEvent(const Error& error, const std::string& path,
                                                        const std::string& entryId)
{
    if (error.code != kNotFound)
        return;
    OVAnalytics* analytics = nullptr;
    std::string driveId;
    {
        MutexLock lock(m_analyticsMutex);
        analytics = m_analytics;
        driveId = m_driveId;
    }
    if (analytics)
        analytics->fireFileMissingEvent(FileMissingAnalyticsEvent::make(std::move(driveId), path, entryId, 1));
}

Expected<std::string> OrvaneFileReadManager::readFromFile(const std::filesystem::path& path, std::int64_t offset,
                                                          std::int64_t size)
{
    if (offset < 0 || size < 0)
        return makeUnexpected(Error::make(kPOSIXErrorDomain, EINVAL, "Invalid range"));
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return makeUnexpected(posixError(errno));
    std::string data;
    ssize_t got = -1;
    int code = 0;
    data.resize_and_overwrite(static_cast<size_t>(size), [&](char* bytes, size_t length) {
        got = readAllAt(descriptor, bytes, length, static_cast<off_t>(offset));
        code = errno;
        return got < 0 ? size_t{0} : static_cast<size_t>(got);
    });
    ::close(descriptor);
    if (got < 0)
        return makeUnexpected(posixError(code));
    return data;
}

bool OrvaneFileReadManager::isFileBeingDownload(const std::string& path)
{
    return m_gateway->isDownloadInProgress(path, std::nullopt);
}

void OrvaneFileReadManager::renameFileAtPath(const std::string& from, const std::string& to)
{
    {
        // Running full downloads follow the file (or folder) to its new path, so that reads there join them.
        MutexLock lock(m_downloadsMutex);
        const auto source = Unicode::lowercased(from);
        std::vector<std::shared_ptr<FullDownload>> moved;
        for (auto it = m_fullDownloads.begin(); it != m_fullDownloads.end();) {
            if (CloudPath::isAtOrBelowPlain(Unicode::lowercased(it->second->path), source)) {
                moved.push_back(it->second);
                it = m_fullDownloads.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& download : moved) {
            download->path = to + download->path.substr(std::min(from.size(), download->path.size()));
            m_fullDownloads.try_emplace(keyFor(download->path, download->entryId), download);
        }
    }
    m_gateway->moveDownload(from, to);
    m_downloadedFiles.moveDownloadedFileWithSource(from, to);
}
