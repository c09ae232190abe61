#include "FileSystem/ReadPath/Cache/FileSystemDownloadedFilesStorage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "Common/Logger/DKLogger.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "Platform/FileSystem/PositionalIO.h"
#include "Platform/FileSystem/PosixError.h"

namespace {

constexpr const char* kDomain = "FileSystemDownloadedFilesStorageError";

}  // namespace

FileSystemDownloadedFilesStorage::FileSystemDownloadedFilesStorage(std::filesystem::path cachePath,
                                                                   std::filesystem::path downloadCachePath,
                                                                   MetadataStorage& metadata,
                                                                   CacheCopyInUse cacheCopyInUse,
                                                                   std::shared_ptr<ChunkCacheSpace> space)
    : m_cachePath(std::move(cachePath)),
      m_downloadCachePath(std::move(downloadCachePath)),
      m_metadata(metadata),
      m_cacheCopyInUse(std::move(cacheCopyInUse)),
      m_space(std::move(space))
{
}

FileSystemDownloadedFilesStorage::~FileSystemDownloadedFilesStorage() = default;

FileSystemDownloadedFilesStorage::Running::~Running()
{
    if (writeDescriptor >= 0)
        ::close(writeDescriptor);
}

void FileSystemDownloadedFilesStorage::setReplaceCopy(ReplaceCopy replace)
{
    MutexLock lock(m_mutex);
    m_replaceCopy = std::move(replace);
}

Expected<std::filesystem::path> FileSystemDownloadedFilesStorage::cachePathFor(const std::string& cloudPath) const
{
    return CachePaths::join(m_cachePath, cloudPath);
}

Status FileSystemDownloadedFilesStorage::prepareStorage(const download::DownloadInfo& info)
{
    auto temporary = TRY(CachePaths::join(m_downloadCachePath, info.id()));
    TRY(CachePaths::ensureFolder(m_downloadCachePath, temporary.parent_path()));
    TRY(CachePaths::writeFile(m_downloadCachePath, temporary, {}));
    auto running = std::make_shared<Running>(temporary);
    running->writeDescriptor = ::open(temporary.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (running->writeDescriptor < 0)
        return std::unexpected(Error::make(kDomain, errno, "Unable to open handle for " + temporary.string()));
    std::shared_ptr<Running> earlier;
    {
        MutexLock lock(m_mutex);
        auto& entry = m_running[info.id()];
        earlier = std::exchange(entry, running);
    }
    // An earlier download of the same id hands out no more reads; its readers finish on their own
    // descriptors.
    if (earlier)
        earlier->readHandles.close();
    return {};
}

Status FileSystemDownloadedFilesStorage::save(const std::string& data, const download::DownloadInfo& info)
{
    std::shared_ptr<Running> running;
    {
        MutexLock lock(m_mutex);
        auto found = m_running.find(info.id());
        if (found == m_running.end())
            return std::unexpected(Error::make(kDomain, ENOENT, "Unable to find handle for id " + info.id()));
        running = found->second;
    }
    // Pieces of one download arrive one at a time, in file order.
    size_t written = 0;
    while (written < data.size()) {
        ssize_t count = ::write(running->writeDescriptor, data.data() + written, data.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // Each turn gives up one unheld version or copy, so this ends once nothing more may go.
        if (count < 0 && (errno == ENOSPC || errno == EDQUOT) && m_space && m_space->makeRoomForDownload())
            continue;
        if (count < 0)
            return std::unexpected(posixError(errno, "Cannot write a download"));
        written += static_cast<size_t>(count);
    }
    return {};
}

std::optional<std::string> FileSystemDownloadedFilesStorage::readData(const download::DownloadInfo& info,
                                                                       std::int64_t offset, std::int64_t size)
{
    auto downloaded = info.status().bytesDownloaded();
    if (!downloaded || offset < 0 || size < 0 || offset + size >= static_cast<std::int64_t>(*downloaded))
        return std::nullopt;
    std::shared_ptr<Running> running;
    {
        MutexLock lock(m_mutex);
        auto found = m_running.find(info.id());
        if (found == m_running.end())
            return std::nullopt;
        running = found->second;
    }
    auto descriptor = running->readHandles.acquireHandle();
    if (!descriptor)
        return std::nullopt;
    // The bytes are read straight into the answer (never filled first).
    std::string data;
    ssize_t got = -1;
    data.resize_and_overwrite(static_cast<size_t>(size), [&](char* bytes, size_t length) {
        got = readAllAt(*descriptor, bytes, length, static_cast<off_t>(offset));
        return got < 0 ? size_t{0} : static_cast<size_t>(got);
    });
    running->readHandles.releaseHandle(*descriptor);
    if (got < 0)
        return std::nullopt;
    return data;
}

Status FileSystemDownloadedFilesStorage::updateStorage(const download::DownloadInfo& info)
{
    std::shared_ptr<Running> running;
    ReplaceCopy replaceCopy;
    {
        MutexLock lock(m_mutex);
        auto found = m_running.find(info.id());
        if (found == m_running.end())
            return {};
        running = found->second;
        m_running.erase(found);
        replaceCopy = m_replaceCopy;
    }
    // Readers that still hold a descriptor read on; the file itself moves or goes below. The write
    // descriptor closes with the last holder of the record (this call, as the engine's pieces come before
    // its end).
    running->readHandles.close();
    const auto& temporary = running->temporaryPath;
    if (!info.status().isSucceeded())
        return CachePaths::remove(m_downloadCachePath, temporary);  // failed: nothing becomes a cache copy
    auto keepOut = [&](const char* why) -> Status {
        DKLogInfo(std::string("Download kept out of the cache: ") + why, (nlohmann::json{{"path", info.cloudPath()}}));
        TRY(CachePaths::remove(m_downloadCachePath, temporary));
        // A failure, so that nobody records the copy as this version.
        return std::unexpected(Error::make(kDomain, EBUSY, "The download of " + info.cloudPath() + " is kept out of the cache: " + why));
    };
    // Deleted meanwhile, or known only to its folder's listing (a listing on a full disk stores no rows):
    // nothing becomes a cache copy, and the end is no success, else the version would be recorded as
    // downloaded with no copy and its reads would fail on the missing file. Its reads go in ranges.
    if (!m_metadata.itemAtPath(info.cloudPath(), MetadataUsageContext::reading))
        return keepOut("the file has no stored record");
    const char* inUse = "its copy is open for writing or waits for upload";
    // With a replacer, the replacement itself decides under the file system's lock whether the copy is in use.
    if (!replaceCopy && m_cacheCopyInUse && m_cacheCopyInUse(info.cloudPath()))
        return keepOut(inUse);
    // A download that does not become the cache copy leaves no temporary behind (it would hold the disk,
    // a full one mostly, until the next start).
    auto discard = [&](Error failure) -> Status {
        (void)CachePaths::remove(m_downloadCachePath, temporary);
        return std::unexpected(std::move(failure));
    };
    auto copy = cachePathFor(info.cloudPath());
    if (!copy)
        return discard(copy.error());
    if (auto made = CachePaths::ensureFolder(m_cachePath, copy->parent_path()); !made)
        return discard(made.error());
    const auto modified = info.attributes().modificationDate().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(modified);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(modified - seconds);
    struct timespec times[2] = {{seconds.count(), nanoseconds.count()}, {seconds.count(), nanoseconds.count()}};
    if (::utimensat(AT_FDCWD, temporary.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return discard(posixError(errno, "Cannot set the modification date of a download"));
    // rename() replaces an existing copy atomically; a folder in the way is removed first.
    std::error_code error;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(*copy, error)))
        if (auto removed = CachePaths::remove(m_cachePath, *copy); !removed)
            return discard(removed.error());
    // The copy is replaced where no open can take it meanwhile, and only while nothing uses it: a save
    // handed to upload since the question above keeps its copy.
    bool replaced = false;
    int renameError = 0;
    auto replace = [&] {
        replaced = true;
        if (::rename(temporary.c_str(), copy->c_str()) == 0)
            return true;
        renameError = errno;
        return false;
    };
    if (!(replaceCopy ? replaceCopy(info.cloudPath(), replace) : replace())) {
        if (!replaced)
            return keepOut(inUse);
        return discard(posixError(renameError, "Cannot move a download into the cache"));
    }
    if (m_space)
        m_space->copied(info.cloudPath(), *copy);
    return {};
}
