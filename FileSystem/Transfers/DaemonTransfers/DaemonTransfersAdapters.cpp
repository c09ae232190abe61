#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfersAdapters.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <condition_variable>
#include <mutex>

#include "Common/Unicode/Unicode.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/Transfers/DaemonTransfers/UploadHandOffJournal.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Platform/FileSystem/PosixError.h"
#include "Platform/FileSystem/RemoveTree.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Upload/UploadPaths.h"

namespace {

Error fileError(const std::error_code& code, const std::string& path)
{
    return Error::make(kPOSIXErrorDomain, code.value(), code.message() + ": " + path);
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// How long a removal waits for the engine to drop the file from the record of uploads in progress: the
// hand-overs queued before it copy their files first.
constexpr auto kRemovalRecordedTimeout = std::chrono::seconds(5);

}  // namespace

// File manager.

bool DaemonUploadFileManager::fileExists(const std::string& path)
{
    std::error_code code;
    return std::filesystem::exists(std::filesystem::symlink_status(path, code));
}

Status DaemonUploadFileManager::createDirectory(const std::string& path)
{
    // The upload engine's folders hold copies of the user's files: private to the user. Each upload's
    // folder is new inside a folder that is normally there: one mkdir, not one per component of the path.
    if (!path.empty()) {
        if (::mkdir(path.c_str(), static_cast<mode_t>(ApplicationSupportPaths::kFolderMode)) == 0)
            return {};
        struct stat info {};
        if (errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return {};
    }
    if (auto made = ApplicationSupportPaths::createDirectories(path); !made)
        return makeUnexpected(fileError(std::error_code(made.error().code, std::generic_category()), path));
    return {};
}

Status DaemonUploadFileManager::removeItem(const std::string& path)
{
    // The chunking worker may be deleting spare chunk files inside a version folder as it goes.
    if (auto code = removeTree(path))
        return makeUnexpected(fileError(code, path));
    return {};
}

Expected<upload::FileItemAttributes> DaemonUploadFileManager::attributesOfItem(const std::string& path)
{
    // One look at the item (following a link, as the engine reads the file it names) answers all of it.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return makeUnexpected(fileError(std::error_code(errno, std::generic_category()), path));
    const bool folder = S_ISDIR(status.st_mode);
    if (!folder && !S_ISREG(status.st_mode))  // no size to tell: a device, a pipe, a socket
        return makeUnexpected(fileError(std::make_error_code(std::errc::not_supported), path));
    upload::FileItemAttributes attributes;
    attributes.fileType = folder ? upload::kFileTypeDirectory : upload::kFileTypeRegular;
    attributes.fileSize = folder ? 0 : static_cast<std::uint64_t>(status.st_size);
    attributes.modificationDate = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::system_clock::time_point(std::chrono::seconds(status.st_mtim.tv_sec)) +
        std::chrono::nanoseconds(status.st_mtim.tv_nsec));
    attributes.creationDate = attributes.modificationDate;
    return attributes;
}

Status DaemonUploadFileManager::copyItem(const std::string& source, const std::string& destination)
{
    // The version copy is made by the file system where it can share the blocks (a reflink: no bytes
    // move), else by the kernel (copy_file_range: no bytes pass through this process), else through the
    // standard library. Either way it is a file of its own: later writes to the source do not reach it.
    auto fallback = [&]() -> Status {
        std::error_code code;
        std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing, code);
        if (code)
            return makeUnexpected(fileError(code, source));
        return {};
    };
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fallback();
    struct stat st{};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return fallback();
    }
    const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return makeUnexpected(fileError(std::error_code(error, std::generic_category()), destination));
    }
    auto finish = [&](int error) -> Status {
        if (::fchmod(out, st.st_mode & 07777) != 0 && error == 0)
            error = errno;
        if (::close(out) != 0 && error == 0)
            error = errno;
        ::close(in);
        if (error != 0)
            return makeUnexpected(fileError(std::error_code(error, std::generic_category()), destination));
        return {};
    };
    if (::ioctl(out, FICLONE, in) == 0)
        return finish(0);
    // The copy's blocks are reserved at once, beyond its end (the size grows as the bytes come, as
    // without this): writing into reserved blocks costs the kernel less than reserving them page by
    // page. Where the file system cannot, the copy goes on without.
    const bool reserved = st.st_size > 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, st.st_size) == 0;
    off_t copied = 0;
    // A copy left shorter than the source gives back the blocks reserved past its end.
    auto release = [&] {
        if (reserved && copied < st.st_size)
            (void)::ftruncate(out, copied);
    };
    while (copied < st.st_size) {
        ssize_t step = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(st.st_size - copied), 0);
        if (step < 0 && errno == EINTR)
            continue;
        if (step > 0) {
            copied += step;
            continue;
        }
        if (step == 0)
            break;  // made shorter meanwhile: the copy holds what is there (its close hands it over again)
        const int error = errno;
        const bool unsupported =
            copied == 0 && (error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS || error == EBADF);
        release();
        if (!unsupported)
            return finish(error);
        (void)finish(0);
        return fallback();
    }
    release();
    return finish(0);
}

Status DaemonUploadFileManager::setAttributes(const upload::FileItemAttributes& attributes, const std::string& path)
{
    if (!attributes.modificationDate)
        return {};
    std::error_code code;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::from_sys(*attributes.modificationDate), code);
    if (code)
        return makeUnexpected(fileError(code, path));
    return {};
}

// Cloud configuration.

nlohmann::json DaemonCloudConfigurationProvider::cloudConfiguration()
{
    auto configuration = m_userInfo ? m_userInfo->cloudConfiguration() : std::nullopt;
    return configuration && configuration->is_object() ? *configuration : nlohmann::json::object();
}

// Uploads of the cloud file system.

DaemonFuseUploading::DaemonFuseUploading(upload::UploadGateway& gateway, std::shared_ptr<DKUploadDataProvider> dataProvider,
                                         std::filesystem::path cacheFolder, std::shared_ptr<Logger> logger,
                                         std::shared_ptr<UploadHandOffJournal> handOffs, RemovedUploads removedUploads)
    : m_gateway(gateway), m_dataProvider(std::move(dataProvider)), m_cacheFolder(std::move(cacheFolder)),
      m_logger(std::move(logger)), m_handOffs(std::move(handOffs)), m_removedUploads(std::move(removedUploads)),
      m_queue(DispatchQueue::createSerial("com.orvane.uploadHandOff")),
      m_notesQueue(DispatchQueue::createSerial("com.orvane.uploadHandOffNotes"))
{
}

upload::UploadCommander* DaemonFuseUploading::commander()
{
    return m_stopped ? nullptr : &m_gateway.commander();
}

std::string DaemonFuseUploading::queuedKey(const std::string& path)
{
    return Unicode::lowercased(upload::precomposedPath(path));
}

void DaemonFuseUploading::enqueue(std::function<void(upload::UploadCommander&)> work)
{
    std::weak_ptr<DaemonFuseUploading> weak = weak_from_this();
    m_queue->async([weak, work = std::move(work)] {
        auto self = weak.lock();
        if (!self)
            return;
        MutexLock lock(self->m_mutex);
        if (auto* commander = self->commander())
            work(*commander);
    });
}

void DaemonFuseUploading::uploadFileAtPath(const std::string& path, const std::filesystem::path& localPath,
                                           const std::optional<std::string>& replacedEntryId)
{
    if (m_stopped)
        return;
    // The engine takes the file from the cache folder at its cloud path.
    auto expected = CachePaths::join(m_cacheFolder, path);
    if (!expected) {
        if (m_logger)
            m_logger->error("Refused to upload a path that is not plain", {{"path", path}});
        return;
    }
    // A new file under a name another file left by a rename on this computer: the answers to its uploads
    // are its own.
    m_dataProvider->fileHandedOver(path);
    // Durable before the request is answered: the engine's prepare of the path replaces this note, which
    // replaces the note of the open's unreleased write.
    if (m_handOffs)
        if (auto noted = m_handOffs->noteReleasedFile(upload::precomposedPath(path), replacedEntryId); !noted && m_logger)
            m_logger->error("Unable to record the upload hand-off", {{"path", path}, {"error", noted.error().message}});
    const auto key = queuedKey(path);
    {
        MutexLock lock(m_queuedMutex);
        ++m_queued[key];
    }
    // The file released, as it is now: the hand-over below comes later, by when a rename may have taken
    // it away and another file its name (git renames HEAD.lock over HEAD and makes HEAD.lock again at once).
    auto released = upload::localFileIdentity(localPath.empty() ? expected->string() : localPath.string());
    // One task hands the file over; its count as in progress ends once the engine has told the data
    // provider what became of it (at once when the adapter stopped meanwhile). A rename in between would
    // otherwise find the file neither queued nor known to be uploading, and upload it anew under the new
    // name while the prepared copy went up under the old one.
    std::weak_ptr<DaemonFuseUploading> weak = weak_from_this();
    m_queue->async([weak, path, localPath, expected = *expected, replacedEntryId, key, released]() mutable {
        auto self = weak.lock();
        if (!self)
            return;
        auto release = [weak, key] {
            auto self = weak.lock();
            if (!self)
                return;
            MutexLock lock(self->m_queuedMutex);
            if (auto found = self->m_queued.find(key); found != self->m_queued.end() && --found->second <= 0)
                self->m_queued.erase(found);
        };
        {
            MutexLock lock(self->m_mutex);
            if (auto* commander = self->commander()) {
                std::error_code code;
                // The copy is nearly always the one the engine takes (the same path): nothing to look at.
                if (!localPath.empty() && localPath.native() != expected.native() &&
                    !std::filesystem::equivalent(localPath, expected, code)) {
                    (void)CachePaths::ensureFolder(self->m_cacheFolder, expected.parent_path());
                    std::filesystem::copy_file(localPath, expected, std::filesystem::copy_options::overwrite_existing, code);
                    if (code && self->m_logger)
                        self->m_logger->error("Unable to place the file for upload", {{"path", path}, {"error", code.message()}});
                    released = code ? std::nullopt : upload::localFileIdentity(expected.string());
                }
                commander->upload(path, std::nullopt, replacedEntryId, released);
                self->m_gateway.afterUploadDataProviderIsTold(std::move(release));
                return;
            }
        }
        release();
    });
}

Status DaemonFuseUploading::keepWrittenFileAtPath(const std::string& path, const std::optional<std::string>& replacedEntryId)
{
    // Called by every close of a written file before it returns: no lock of the adapter's is taken, the
    // hand-overs of released files (which hold it) do not delay closes. A note made while stop() runs is
    // harmless: the journal outlives the adapter's use and hands the file over at the next start.
    if (!m_handOffs || m_stopped)
        return {};
    // Spelled as the engine spells the path of its prepare command, which replaces this note.
    auto noted = m_handOffs->noteWrittenFile(upload::precomposedPath(path), replacedEntryId);
    if (!noted && m_logger)
        m_logger->error("Unable to record the upload hand-off", {{"path", path}, {"error", noted.error().message}});
    return noted;
}

OrvaneFuseUploading::KeptNote DaemonFuseUploading::beginKeepingWrittenFileAtPath(const std::string& path,
                                                                                 const std::optional<std::string>& replacedEntryId)
{
    if (!m_handOffs || m_stopped)
        return [] {};
    struct Pending {
        Mutex mutex;
        std::condition_variable_any kept;
        bool done GUARDED_BY(mutex) = false;
    };
    auto pending = std::make_shared<Pending>();
    // The journal outlives the queue's work (it is held here), whatever becomes of the adapter.
    m_notesQueue->async([handOffs = m_handOffs, logger = m_logger, pending, path, replacedEntryId] {
        if (auto noted = handOffs->noteWrittenFile(upload::precomposedPath(path), replacedEntryId); !noted && logger)
            logger->error("Unable to record the upload hand-off", {{"path", path}, {"error", noted.error().message}});
        MutexLock lock(pending->mutex);
        pending->done = true;
        pending->kept.notify_all();
    });
    return [pending] {
        MutexLock lock(pending->mutex);
        pending->kept.wait(lock, [&]() REQUIRES(pending->mutex) { return pending->done; });
    };
}

void DaemonFuseUploading::forgetWrittenFileAtPath(const std::string& path)
{
    if (m_handOffs)
        m_handOffs->forget(UploadHandOffJournal::writtenFileId(upload::precomposedPath(path)));
}

void DaemonFuseUploading::forgetHandOffNotesAtPath(const std::string& path)
{
    if (!m_handOffs)
        return;
    // Notes begun before are kept first, so that none is written after it was forgotten.
    m_notesQueue->sync([] {});
    const auto cloudPath = upload::precomposedPath(path);
    m_handOffs->forget(UploadHandOffJournal::writtenFileId(cloudPath));
    m_handOffs->forget(UploadHandOffJournal::releasedFileId(cloudPath));
}

void DaemonFuseUploading::keepRemoval(const std::string& cloudPath)
{
    if (!m_handOffs || m_stopped)
        return;
    if (auto noted = m_handOffs->noteRemoval(cloudPath); !noted && m_logger)
        m_logger->error("Unable to record the removal of an open file", {{"path", cloudPath}, {"error", noted.error().message}});
}

void DaemonFuseUploading::forgetRemoval(const std::string& cloudPath)
{
    if (m_handOffs)
        m_handOffs->forgetRemoval(cloudPath);
}

std::vector<std::string> DaemonFuseUploading::removals()
{
    return m_handOffs ? m_handOffs->removals() : std::vector<std::string>{};
}

bool DaemonFuseUploading::isUploadInProgressAtPath(const std::string& path)
{
    {
        MutexLock lock(m_queuedMutex);
        if (m_queued.contains(queuedKey(path)))
            return true;
    }
    return m_dataProvider->isUploadInProgressAtPath(path);
}

std::optional<DKListing> DaemonFuseUploading::uploadsListingForPath(const std::string& folder, const std::string& userName)
{
    return m_dataProvider->uploadsListingForPath(folder, userName);
}

bool DaemonFuseUploading::isUploadInProgressAtOrBelowPath(const std::string& path)
{
    const auto folder = queuedKey(path);
    {
        MutexLock lock(m_queuedMutex);
        for (auto it = m_queued.lower_bound(folder); it != m_queued.end() && it->first.starts_with(folder); ++it)
            if (it->first.size() == folder.size() || it->first[folder.size()] == '/' || folder == "/")
                return true;
    }
    return m_dataProvider->isUploadInProgressAtRootPath(path);
}

void DaemonFuseUploading::cancelUploadWithPath(const std::string& path)
{
    enqueue([path](upload::UploadCommander& commander) { commander.cancelUpload(path, upload::CancelUploadOptions::all()); });
}

void DaemonFuseUploading::removeUploadWithPath(const std::string& path) { removeUpload(path, false); }

void DaemonFuseUploading::hideUploadWithPath(const std::string& path) { removeUpload(path, true); }

void DaemonFuseUploading::removeUpload(const std::string& path, bool hidden)
{
    // The engine's removal of the file, not a cancel: its skipped file and failed item go too (a cancel
    // forgets the versions only, and the failure would be retried for ever). The removal answers once it
    // has taken effect: the record of uploads in progress no longer holds the file (a listing, or an
    // rmdir of its folder, right after it does not find it), and an upload the service answered just
    // before it is recorded, for the caller to delete. Bounded: a hand-over ahead of it copies a file.
    // Shared with the engine's queues: a removal recorded after the wait gave up still signals it.
    auto recorded = std::make_shared<DispatchSemaphore>();
    auto signal = [recorded] { recorded->signal(); };
    std::weak_ptr<DaemonFuseUploading> weak = weak_from_this();
    m_queue->async([weak, path, hidden, signal] {
        if (auto self = weak.lock()) {
            MutexLock lock(self->m_mutex);
            if (auto* commander = self->commander()) {
                if (hidden)
                    commander->hideFile(path);
                else
                    commander->removeFile(path);
                self->m_gateway.afterRemovalTakesEffect(signal);
                return;
            }
        }
        signal();
    });
    if (!recorded->wait(kRemovalRecordedTimeout) && m_logger)
        m_logger->warning("The removal of the file's uploads is not recorded yet", {{"path", path}});
}

bool DaemonFuseUploading::waitForRemovedUploadsAtOrBelowPath(const std::string& folder, std::chrono::duration<double> within)
{
    return !m_removedUploads || m_removedUploads(folder, within);
}

bool DaemonFuseUploading::hasRemovedUploadsAtOrBelowPath(const std::string& folder)
{
    return m_removedUploads && !m_removedUploads(folder, std::nullopt);
}

void DaemonFuseUploading::moveUpload(const std::string& source, const std::string& destination, FileSystemItemType type)
{
    // Chosen by what was moved, never by the record of uploads in progress: that one lags behind the
    // engine (a version prepared a moment ago), and a file's move sent as a folder's moves nothing.
    enqueue([source, destination, type](upload::UploadCommander& commander) {
        if (type == FileSystemItemType::folder)
            commander.moveDirectory(source, destination);
        else
            commander.moveFile(source, destination);
    });
}

void DaemonFuseUploading::noteLocalRename(const std::string& source, const std::string& destination)
{
    m_dataProvider->fileRenamedLocally(source, destination);
}

void DaemonFuseUploading::beginCloudMove(const std::string& source)
{
    m_dataProvider->cloudMoveBegun(source);
}

void DaemonFuseUploading::cloudMoveAbandoned(const std::string& source)
{
    m_dataProvider->cloudMoveReached(source);
}

void DaemonFuseUploading::movedInTheCloud(const std::string& source, const std::string& destination, bool folder,
                                          const std::function<void()>& moveRecords)
{
    m_dataProvider->movedInTheCloud(source, destination, folder, moveRecords);
}

void DaemonFuseUploading::moveHandOffs(const std::string& source, const std::string& destination)
{
    // Like the notes of closes, without the adapter's lock: a rename does not wait behind a hand-over.
    if (!m_handOffs || m_stopped)
        return;
    // Notes begun before the rename are kept first, so that they move with their file.
    m_notesQueue->sync([] {});
    if (auto moved = m_handOffs->moveEntries(upload::precomposedPath(source), upload::precomposedPath(destination));
        !moved && m_logger)
        m_logger->error("Unable to move the upload hand-off", {{"path", destination}, {"error", moved.error().message}});
}

void DaemonFuseUploading::pauseUploads()
{
    enqueue([](upload::UploadCommander& commander) { commander.pauseUploads(); });
}

void DaemonFuseUploading::resumeUploads()
{
    enqueue([](upload::UploadCommander& commander) { commander.resumeUploads(); });
}

void DaemonFuseUploading::stop()
{
    {
        MutexLock lock(m_mutex);
        m_stopped = true;
    }
    // Work already queued ends (it finds the adapter stopped); what it would have handed over stays noted
    // in the journal for the next start.
    m_queue->sync([] {});
}

// Locks of the cloud file system.

DaemonFuseLocking::DaemonFuseLocking(std::shared_ptr<OVLockingGateway> gateway, std::shared_ptr<OrvaneUserInfo> userInfo,
                                     std::shared_ptr<Logger> logger)
    : m_userInfo(std::move(userInfo)), m_logger(std::move(logger)), m_gateway(std::move(gateway))
{
}

std::shared_ptr<OVLockingGateway> DaemonFuseLocking::gateway()
{
    MutexLock lock(m_mutex);
    return m_gateway;
}

bool DaemonFuseLocking::isLockingEnabledForPath(const std::string& path)
{
    return m_userInfo && m_userInfo->isLockingEnabledForPath(path);
}

bool DaemonFuseLocking::isFileLockedByOtherUserWithPath(const std::string& path)
{
    auto gateway = this->gateway();
    return gateway && gateway->isFileLockedByOtherUser(path, MissingLockFallback::refreshAndFetch);
}

std::optional<OVFileLockOwner> DaemonFuseLocking::remoteFileLockOwnerWithPath(const std::string& path)
{
    auto gateway = this->gateway();
    if (!gateway)
        return std::nullopt;
    return gateway->remoteFileLockOwner(path, MissingLockFallback::refreshAndFetch);
}

bool DaemonFuseLocking::isFileCollaborationActiveWithPath(const std::string& path)
{
    auto gateway = this->gateway();
    return gateway && gateway->isFileCollaborationActive(path, MissingLockFallback::assumeUnlocked);
}

std::optional<OrvaneFuseLockState> DaemonFuseLocking::knownLockStateWithPath(const std::string& path)
{
    auto gateway = this->gateway();
    if (!gateway)
        return OrvaneFuseLockState{};
    auto known = gateway->knownLockState(path, MissingLockFallback::refreshAndFetch);
    if (!known)
        return std::nullopt;
    return OrvaneFuseLockState{std::move(known->otherUsersOwner), known->collaborationActive};
}

void DaemonFuseLocking::lockFileWithPath(const std::string& path)
{
    std::shared_ptr<OVLockingGateway> gateway;
    {
        MutexLock lock(m_mutex);
        gateway = m_gateway;
        if (gateway)
            m_lockedPaths[lowered(path)] = path;
    }
    if (!gateway)
        return;
    std::weak_ptr<Logger> weakLogger = m_logger;
    gateway->lockFile(
        path,
        [weakLogger](const std::string& expired) {
            if (auto logger = weakLogger.lock())
                logger->warning("Lock expired", {{"path", expired}});
        },
        [weakLogger, path](bool success, std::optional<OVFileLockOwner> owner, std::optional<Error> error) {
            auto logger = weakLogger.lock();
            if (!logger)
                return;
            if (success) {
                logger->debug("Locking file succeed", {{"path", path}});
                return;
            }
            nlohmann::json params{{"path", path}, {"error", error ? error->message : std::string()}};
            if (owner)
                params["lockOwnerId"] = owner->id;
            logger->warning("Locking file failed", params);
        });
}

void DaemonFuseLocking::unlockFileWithPath(const std::string& path)
{
    std::shared_ptr<OVLockingGateway> gateway;
    {
        MutexLock lock(m_mutex);
        gateway = m_gateway;
        m_lockedPaths.erase(lowered(path));
    }
    if (!gateway)
        return;
    std::weak_ptr<Logger> weakLogger = m_logger;
    gateway->unlockFile(path, [weakLogger, path](bool success, std::optional<Error> error) {
        if (auto logger = weakLogger.lock(); logger && !success)
            logger->warning("Unlocking file failed", {{"path", path}, {"error", error ? error->message : std::string()}});
    });
}

void DaemonFuseLocking::track(const std::string& path)
{
    MutexLock lock(m_mutex);
    if (m_gateway)
        m_lockedPaths[lowered(path)] = path;
}

std::vector<std::string> DaemonFuseLocking::stop()
{
    MutexLock lock(m_mutex);
    m_gateway.reset();
    std::vector<std::string> paths;
    for (auto& [key, path] : m_lockedPaths)
        paths.push_back(path);
    m_lockedPaths.clear();
    return paths;
}
