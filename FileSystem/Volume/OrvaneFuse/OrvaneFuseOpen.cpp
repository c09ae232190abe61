// Open, release, read, write and creation of files and folders of the cloud file system. A file opened
// for writing gets a complete local copy first (only the kept part when it is truncated), so that every
// write is a positional write on that copy and a read of it never falls back to the cloud. The complete
// copy is the file version's one whole-file download (joined when a read started it already): fetched
// once, written once, and waited for on its completion.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/Metadata/Providers/OVFileMetadata.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/Volume/OrvaneFuse/DKOpenFileStrategyUserData.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuse.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFusePaths.h"
#include "FileSystem/Volume/VFS/DKCallerApplication.h"
#include "Platform/FUSE/GMUserFileSystem.h"
#include "Platform/FileSystem/PositionalIO.h"

using namespace orvanefuse;

namespace {

constexpr std::int64_t kMaterializeChunk = 4 * 1024 * 1024;  // bytes asked of the read path at once
constexpr mode_t kCacheFileMode = 0600;                       // local copies are the owner's only

std::shared_ptr<DKVFSUserData> recordOf(const DKFuseDelegateProtocol::UserData& userData)
{
    return std::dynamic_pointer_cast<DKVFSUserData>(userData);
}

DKOpenFileStrategyUserData* strategyOf(const DKFuseDelegateProtocol::UserData& userData)
{
    return dynamic_cast<DKOpenFileStrategyUserData*>(userData.get());
}

nlohmann::json describe(const std::optional<DKApplicationInformation>& application)
{
    if (!application)
        return nullptr;
    return nlohmann::json{{"name", application->name.value_or("")}, {"path", application->applicationPath}};
}

// The error a download that could not make a local copy answers: ENOSPC when the local disk had no room
// for its bytes (the program can tell a full disk from a broken service), else EIO.
int downloadFailureCode(const Error& error)
{
    const bool full = error.domain == kPOSIXErrorDomain && (error.code == ENOSPC || error.code == EDQUOT);
    return full ? ENOSPC : EIO;
}

}  // namespace

void OrvaneFuse::addWriterHandle(const std::string& handleId, const std::string& path)
{
    addWriter(path);
    MutexLock lock(m_mutex);
    m_writerHandles[handleId] = path;
}

std::optional<std::string> OrvaneFuse::removeWriterHandle(const std::string& handleId)
{
    std::optional<std::string> path;
    {
        MutexLock lock(m_mutex);
        auto found = m_writerHandles.find(handleId);
        if (found == m_writerHandles.end())
            return std::nullopt;
        path = found->second;
        m_writerHandles.erase(found);
    }
    removeWriter(*path);
    return path;
}

bool OrvaneFuse::hasCurrentLocalCopy(const std::string& path, const FileSystemItem& item)
{
    auto local = localCacheFolderPathFor(path);
    std::error_code code;
    if (!local || !std::filesystem::is_regular_file(*local, code))
        return false;
    if (isFileToBeCreated(path) || m_uploading->isUploadInProgressAtPath(path))
        return true;
    auto downloaded = m_c.downloadedFilesDataProvider.downloadedFileAtPath(path);
    return downloaded && !downloaded->entryId.empty() && downloaded->entryId == item.entryID();
}

std::chrono::duration<double> OrvaneFuse::versionCheckWait(const std::string& path)
{
    using Seconds = std::chrono::duration<double>;
    // The service left an earlier check unanswered, or the file's folder a request of an earlier call: the
    // answer would not come in time either.
    if (m_lateVersionChecks.checks()->unanswered.load(std::memory_order_acquire) > 0)
        return Seconds::zero();
    if (StorageCallDeadline::isInCall() && m_c.filesystemManager.isStalledFolder(CloudPath::parent(path)))
        return Seconds::zero();
    // The kernel waits for the open: never longer than what is left of the call's request time-out.
    const auto left = StorageCallDeadline::timeoutForNextRequest(m_c.filesystemManager.requestTimeout());
    return left ? std::min<Seconds>(*left, kVersionCheckWait) : Seconds::zero();
}

std::optional<FileSystemItem> OrvaneFuse::newerCloudVersionOnce(const std::string& path, const FileSystemItem& item,
                                                               DKVFSUserData& record)
{
    const auto key = Unicode::lowercased(path);
    auto finished = std::make_shared<std::promise<void>>();
    std::optional<std::shared_future<void>> underWay;
    {
        MutexLock lock(m_mutex);
        if (auto found = m_versionChecks.find(key); found != m_versionChecks.end())
            underWay = found->second;
        else
            m_versionChecks.emplace(key, finished->get_future().share());
    }
    if (!underWay)
        return newerCloudVersion(path, item, record, std::move(finished));
    // Another open's question is unanswered: its answer is this open's too, and it is waited for as long
    // as this open's own would be.
    if (underWay->wait_for(versionCheckWait(path)) != std::future_status::ready) {
        DKLogWarning("The cloud did not tell the file's version in time; opening the local copy", (nlohmann::json{{"path", path}}));
        if (StorageCallDeadline::isInCall())
            StorageCallDeadline::requestWentUnanswered();
        return std::nullopt;
    }
    auto stored = storedItem(path, MetadataUsageContext::opening);
    if (!stored || stored->entryID() == item.entryID())
        return std::nullopt;
    record.setGroupId(stored->groupID());
    record.setEntryId(stored->entryID());
    record.setKeepsKernelCache(false);
    return stored;
}

void OrvaneFuse::finishVersionCheck(const std::string& path, const std::shared_ptr<std::promise<void>>& finished)
{
    {
        MutexLock lock(m_mutex);
        m_versionChecks.erase(Unicode::lowercased(path));
    }
    finished->set_value();
}

std::optional<FileSystemItem> OrvaneFuse::newerCloudVersion(const std::string& path, const FileSystemItem& item,
                                                           DKVFSUserData& record, std::shared_ptr<std::promise<void>> finished)
{
    if (!m_c.requesterFactory || item.type() != FileSystemItemType::file || item.entryID().empty()) {
        finishVersionCheck(path, finished);
        return std::nullopt;
    }
    const auto downloaded = m_c.downloadedFilesDataProvider.downloadedFileAtPath(path);
    DKLogDebug("Checking for the new version",
               (nlohmann::json{{"path", path}, {"entryID", downloaded ? downloaded->entryId : std::string()}}));
    // Nothing downloaded: the reads fetch the version the metadata store names.
    if (!downloaded || downloaded->entryId.empty()) {
        finishVersionCheck(path, finished);
        return std::nullopt;
    }
    // The answer comes on the requester's threads: to this open while it waits, else (late) it is taken
    // there, by the same rule, for as long as the file system lives.
    struct Answer {
        Mutex mutex;
        std::condition_variable_any came;
        std::optional<OVFileMetadata::Lookup> lookup GUARDED_BY(mutex);
        bool late GUARDED_BY(mutex) = false;  // the open went on without it
    };
    auto answer = std::make_shared<Answer>();
    auto checks = m_lateVersionChecks.checks();
    const auto wait = versionCheckWait(path);
    OVFileMetadata(m_c.requesterFactory)
        .fileFromMetadataForPath(path, m_c.filesystemManager.requestTimeout(),
                                 [answer, checks, path, item, downloadedEntryId = downloaded->entryId,
                                  finished](const OVFileMetadata::Lookup& lookup) {
                                     {
                                         MutexLock lock(answer->mutex);
                                         if (!answer->late) {
                                             answer->lookup = lookup;
                                             answer->came.notify_all();
                                             return;
                                         }
                                     }
                                     // Taken while the file system lives; it waits for this to end before it goes.
                                     MutexLock lock(checks->mutex);
                                     checks->unanswered.fetch_sub(1, std::memory_order_acq_rel);
                                     if (checks->fuse)
                                         checks->fuse->takeLateVersionAnswer(path, item, lookup, downloadedEntryId, finished);
                                     else
                                         finished->set_value();
                                 });
    std::optional<OVFileMetadata::Lookup> lookup;
    {
        MutexLock lock(answer->mutex);
        answer->came.wait_for(lock, wait, [&]() NO_THREAD_SAFETY_ANALYSIS { return answer->lookup.has_value(); });
        lookup = answer->lookup;
        if (!lookup) {
            // Counted before the answer can come, which takes it back.
            answer->late = true;
            checks->unanswered.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    if (!lookup) {
        DKLogWarning("The cloud did not tell the file's version in time; opening the local copy",
                     (nlohmann::json{{"path", path}, {"waitedSeconds", wait.count()}}));
        // What else the call would ask would wait for the same service.
        if (StorageCallDeadline::isInCall())
            StorageCallDeadline::requestWentUnanswered();
        return std::nullopt;
    }
    // The cloud refused or does not have the file: the local copy serves.
    std::optional<FileSystemItem> updated;
    if (lookup->file && lookup->file->m_entryID && !lookup->file->m_entryID->empty())
        updated = takeNewerVersion(path, item, *lookup->file, downloaded->entryId);
    finishVersionCheck(path, finished);
    if (!updated)
        return std::nullopt;
    record.setGroupId(updated->groupID());
    record.setEntryId(updated->entryID());
    // What the kernel keeps of the old version (pages, size) goes as well.
    record.setKeepsKernelCache(false);
    return updated;
}

void OrvaneFuse::takeLateVersionAnswer(const std::string& path, const FileSystemItem& item, const OVFileMetadata::Lookup& lookup,
                                       const std::string& downloadedEntryId, const std::shared_ptr<std::promise<void>>& finished)
{
    const std::string entryId = lookup.file ? lookup.file->m_entryID.value_or("") : "";
    // Only while the store still names the version the open had: a listing or an upload may have told
    // of a newer one meanwhile.
    bool taken = false;
    if (!entryId.empty())
        if (auto stored = storedItem(path, MetadataUsageContext::opening); stored && stored->entryID() == item.entryID())
            taken = takeNewerVersion(path, *stored, *lookup.file, downloadedEntryId).has_value();
    DKLogInfo("The cloud told the file's version after its open went on",
              (nlohmann::json{{"path", path}, {"entryId", entryId}, {"taken", taken}}));
    finishVersionCheck(path, finished);
}

std::optional<FileSystemItem> OrvaneFuse::takeNewerVersion(const std::string& path, const FileSystemItem& item,
                                                          const OrvaneDriveFile& cloud, const std::string& downloadedEntryId)
{
    const std::string cloudEntryId = cloud.m_entryID.value_or("");
    DKLogDebug("Checking versions", (nlohmann::json{{"path", path},
                                                    {"cfsEntryID", cloudEntryId},
                                                    {"dbEntryID", item.entryID()},
                                                    {"downloadEntryID", downloadedEntryId}}));
    if (cloudEntryId.empty() || cloudEntryId == downloadedEntryId)
        return std::nullopt;
    // The copy may have become the newest content while the cloud was asked (an open for writing, a
    // created file, a save handed to upload, an upload): it stays, and so does the version the store
    // names for it. Otherwise it goes, before an open for writing can take it (it counts as a writer
    // under the same lock).
    const bool removed = removeUnusedCacheCopy(path, [&] {
        // A copy replaced or dropped since the question went out is not the one the answer is about.
        const auto current = m_c.downloadedFilesDataProvider.downloadedFileAtPath(path);
        if (!current || current->entryId != downloadedEntryId)
            return false;
        m_c.downloadedFilesDataProvider.removeDownloadedFileWithPath(path);
        std::error_code missing;
        if (auto local = localCacheFolderPathFor(path);
            local && std::filesystem::exists(std::filesystem::symlink_status(*local, missing)))
            if (auto gone = m_localCache->removeItemAtPath(path); !gone)
                DKLogWarning("Removing the local copy of the old version failed",
                             (nlohmann::json{{"path", path}, {"error", gone.error().message}}));
        return true;
    });
    if (!removed)
        return std::nullopt;
    auto updated = item.updatingWithNewEntryId(cloudEntryId, cloud.m_groupID ? cloud.m_groupID : item.groupID());
    if (cloud.m_modifiedDate)
        updated.setModificationDate(*cloud.m_modifiedDate);
    if (cloud.m_size && *cloud.m_size >= 0)
        updated.setSize(static_cast<std::uint64_t>(*cloud.m_size));
    if (auto stored = m_c.metadataDb.insertItem(updated, true, MetadataUsageContext::opening); !stored)
        DKLogError("Storing the file's new version failed", (nlohmann::json{{"path", path}, {"error", stored.error().message}}));
    // The folder's listing in memory, when it is there, shows the new version too.
    m_c.listingDataProvider.insertFileSystemItem(updated, CloudPath::parent(path));
    m_c.attributesDataProvider.clearComposedAttributesForPath(path);
    // What the kernel keeps of the old version (pages, size) goes.
    if (m_c.dropKernelCache)
        m_c.dropKernelCache(path);
    DKLogInfo("Opening the cloud's newer version of the file",
              (nlohmann::json{{"path", path}, {"entryId", cloudEntryId}, {"previousEntryId", downloadedEntryId}}));
    return updated;
}

bool OrvaneFuse::removeUnusedCacheCopy(const std::string& path, const std::function<bool()>& removeLocked)
{
    const auto key = Unicode::lowercased(path);
    std::function<void(const std::string&)> hook;
    {
        MutexLock lock(m_mutex);
        auto& removal = m_copyRemovals[key];
        ++removal.count;
        // A release handing the path over now may reach the upload engine only after it is asked below,
        // and end its hand-over before the decision: it marks the removal as one that begins from now on.
        if (m_handingOver.contains(key))
            removal.handedOver = true;
        hook = m_beforeCopyRemovalDecided;
    }
    // Asked without the lock: the upload engine takes its own. A release that hands the path over from
    // now on marks this removal, as one under way did above; one that ended before is known to the engine.
    const bool uploading = m_uploading->isUploadInProgressAtPath(path);
    if (hook && !uploading)
        hook(path);
    // An open for writing counts as a writer under this lock before it looks at the copy, and a release
    // hands its file over under it: from the decision to the removal no open can take the copy, and one
    // that comes meanwhile finds it gone and fetches the file again.
    MutexLock lock(m_mutex);
    auto removal = m_copyRemovals.find(key);
    const bool handedOver = removal->second.handedOver;
    if (--removal->second.count <= 0)
        m_copyRemovals.erase(removal);
    if (uploading || handedOver || isCacheCopyInUseLocked(key))
        return false;
    return removeLocked();
}

void OrvaneFuse::setBeforeCopyRemovalDecided(std::function<void(const std::string& path)> hook)
{
    MutexLock lock(m_mutex);
    m_beforeCopyRemovalDecided = std::move(hook);
}

bool OrvaneFuse::giveUpCacheCopy(const std::string& path, const std::function<bool()>& remove)
{
    return removeUnusedCacheCopy(path, [&] {
        // A copy an open reads stays while it is open.
        if (m_c.fileHandleProvider && m_c.fileHandleProvider->isFileOpenedWithPath(path))
            return false;
        return remove();
    });
}

bool OrvaneFuse::replaceUnusedCacheCopy(const std::string& path, const std::function<bool()>& replace)
{
    return removeUnusedCacheCopy(path, replace);
}

Status OrvaneFuse::materializeLocalCopy(const std::string& path, const FileSystemItem& item,
                                        std::optional<std::uint64_t> keep)
{
    auto local = localCacheFolderPathFor(path);
    if (!local)
        return fail(EINVAL, "Refused a path that is not plain");
    const std::uint64_t cloudSize = item.size().value_or(0);
    const std::uint64_t wanted = keep ? std::min(*keep, cloudSize) : cloudSize;
    if (auto made = CachePaths::ensureFolder(m_c.cacheFolder, local->parent_path()); !made)
        return made;
    // A record without its copy would send the reads to the missing copy.
    std::error_code code;
    if (!std::filesystem::exists(*local, code))
        m_c.downloadedFilesDataProvider.removeDownloadedFileWithPath(path);
    if (wanted > 0 && wanted == cloudSize) {
        // The whole file: the version's one whole-file download places it as the cache copy. The caller
        // counts as a writer of the path, which would keep that download out of the cache; it waits for
        // exactly this copy, so it steps aside until the download ended.
        removeWriter(path);
        auto downloaded = m_c.filesystemManager.downloadWholeFile(path, item);
        addWriter(path);
        if (hasCurrentLocalCopy(path, item))
            return {};
        if (!downloaded && !OrvaneFileReadManager::isKeptOutOfCache(downloaded.error())) {
            DKLogError("Downloading the local copy failed", (nlohmann::json{{"path", path}, {"error", downloaded.error().message}}));
            return fail(downloadFailureCode(downloaded.error()), "Cannot download " + path);
        }
        // Kept out of the cache (another writer or an upload took the path meanwhile): a copy in ranges.
    }
    // A download that runs now could still replace the copy made here: let it end first (a download
    // that ends later is kept out of the cache, the path having a writer).
    if (!m_c.filesystemManager.waitForWholeFileDownloads(path))
        DKLogWarning("A download of the file still runs; making its local copy all the same", (nlohmann::json{{"path", path}}));
    auto temporary = local->parent_path() / (".orvane-partial-" + local->filename().string());
    int fd = ::open(temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, kCacheFileMode);
    if (fd < 0)
        return fail(errno, "Cannot create the local copy of " + path);
    std::uint64_t done = 0;
    while (done < wanted) {
        auto chunk = static_cast<std::int64_t>(std::min<std::uint64_t>(kMaterializeChunk, wanted - done));
        auto bytes = m_c.filesystemManager.downloadRange(path, item, static_cast<std::int64_t>(done), chunk);
        if (!bytes || bytes->empty()) {
            ::close(fd);
            ::unlink(temporary.c_str());
            DKLogError("Downloading the local copy failed",
                       (nlohmann::json{{"path", path}, {"error", bytes ? "short read" : bytes.error().message}}));
            return fail(bytes ? EIO : downloadFailureCode(bytes.error()), "Cannot download " + path);
        }
        if (writeAllAt(fd, bytes->data(), bytes->size(), static_cast<off_t>(done)) < 0) {
            int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return fail(error ? error : EIO, "Cannot write the local copy of " + path);
        }
        done += bytes->size();
    }
    ::close(fd);
    if (::rename(temporary.c_str(), local->c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return fail(error, "Cannot place the local copy of " + path);
    }
    if (!keep || *keep >= cloudSize)
        m_c.downloadedFilesDataProvider.setDownloadedFileWithFile(
            {item.groupID(), item.entryID(), static_cast<std::int64_t>(cloudSize), item.modificationDate().value_or(0)}, path);
    return {};
}

void OrvaneFuse::handOverToUpload(const std::string& path, const std::optional<std::string>& replacedEntryId)
{
    auto local = localCacheFolderPathFor(path);
    if (!local)
        return;
    if (auto item = storedItem(path, MetadataUsageContext::other)) {
        // The local copy is now the newest content of the item: reads take it, not the cloud's version.
        std::error_code code;
        auto size = std::filesystem::file_size(*local, code);
        m_c.downloadedFilesDataProvider.setDownloadedFileWithFile(
            {item->groupID(), item->entryID(), code ? 0 : static_cast<std::int64_t>(size), item->modificationDate().value_or(0)}, path);
    }
    DKLogInfo("Handing file to upload", (nlohmann::json{{"path", path}}));
    m_uploading->uploadFileAtPath(path, *local, replacedEntryId);
}

void OrvaneFuse::uploadFinished(const std::string& path, const std::string& entryId)
{
    NameChange change(*this);
    setFileToBeCreated(path, false);
    auto local = localCacheFolderPathFor(path);
    std::error_code code;
    auto size = local ? std::filesystem::file_size(*local, code) : 0;
    m_c.downloadedFilesDataProvider.setDownloadedFileWithFile({std::nullopt, entryId, code ? 0 : static_cast<std::int64_t>(size), 0}, path);
    m_c.listingDataProvider.updateEntryIDForPath(path, entryId);
    if (m_c.fileHandleProvider)
        m_c.fileHandleProvider->updateEntryIdFor(path, entryId);
    // A listing the cloud answered before this version reached it lacks the file, and takes the stored
    // item as lost by the cloud: the drive shows the uploaded item until a listing that has it comes (which
    // takes the placeholder), and its copy counts as used a moment ago, so that neither the lost files nor
    // the refresh of changed files remove the copy of what was just uploaded.
    if (auto parent = storedItem(CloudPath::parent(path), MetadataUsageContext::other)) {
        auto uploaded = parent->childItemWithName(CloudPath::lastComponent(path), parent->groupID(), entryId,
                                                  FileSystemItemType::file, m_c.userName);
        uploaded.setSize(code ? 0 : static_cast<std::uint64_t>(size));
        uploaded.setModificationDate(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        m_c.listingDataProvider.insertUploadFileSystemItem(uploaded, parent->path());
    }
    if (m_c.fileSynchronizationTimeProvider)
        m_c.fileSynchronizationTimeProvider->updateSynchronizationTimeForPath(path);
}

std::optional<DKApplicationInformation> OrvaneFuse::callerInformation()
{
    return callerApplication(m_c.applicationProvider.get(), m_c.currentProcess);
}

pid_t OrvaneFuse::callerProcess() const
{
    return m_c.currentProcess ? m_c.currentProcess() : GMUserFileSystem::currentContext().processID;
}

std::optional<DKApplicationInformation> OrvaneFuse::callerInformationOf(const DKVFSUserData& record)
{
    // Every write and close of an open asks who makes it: nearly always the process that opened it.
    if (const pid_t process = callerProcess(); process > 0 && process == record.applicationProcess())
        return record.applicationInformation();
    return callerInformation();
}

bool OrvaneFuse::isRejectedToLock(const std::optional<DKApplicationInformation>& caller)
{
    return m_c.applicationPolicies && m_c.applicationPolicies->isApplicationRejectedToLock(caller);
}

void OrvaneFuse::lockForOpen(DKVFSUserData& record, const std::optional<DKApplicationInformation>& caller)
{
    const std::string filePath = record.filePath();
    if (!record.entryId() || record.entryId()->empty() || !m_locking->isLockingEnabledForPath(filePath))
        return;
    if (isUnwantedItem(filePath) || isRejectedToLock(caller))
        return;
    // What the engine has answers at once. Not known in time: the lock is asked for all the same (the
    // engine tells when another user has it).
    std::optional<bool> lockedByOther;
    if (auto known = m_locking->knownLockStateWithPath(filePath))
        lockedByOther = known->owner.has_value();
    else
        lockedByOther = askLockingWithinCall<bool>(filePath,
            [filePath](OrvaneFuseLocking& locking) { return locking.isFileLockedByOtherUserWithPath(filePath); });
    if (lockedByOther.value_or(false))
        return;
    {
        MutexLock lock(m_mutex);
        if (!m_lockingHandles.emplace(record.handleId(), Unicode::lowercased(filePath)).second)
            return;  // this open holds the lock already
    }
    record.setLockFileName(filePath);
    DKLogDebug("Locking file", (nlohmann::json{{"path", filePath}, {"handleId", record.handleId()}, {"application", describe(caller)}}));
    m_locking->lockFileWithPath(filePath);
}

bool OrvaneFuse::releaseLockOfOpen(const DKVFSUserData& record)
{
    MutexLock lock(m_mutex);
    auto found = m_lockingHandles.find(record.handleId());
    if (found == m_lockingHandles.end())
        return false;
    const std::string lockedPath = found->second;
    m_lockingHandles.erase(found);
    // Another open of a locking program keeps the lock.
    return std::none_of(m_lockingHandles.begin(), m_lockingHandles.end(),
                        [&](const auto& entry) { return entry.second == lockedPath; });
}

Expected<DKFuseDelegateProtocol::UserData> OrvaneFuse::openFileAtPath(const std::string& givenPath, int mode)
{
    NameChange change(*this);
    const std::string path = knownSpelling(givenPath);
    const int access = mode & O_ACCMODE;
    const auto caller = callerInformation();
    if (auto strategy = openStrategyFor(path, mode, caller)) {
        DKLogDebug("Opening file - opening via strategy",
                   (nlohmann::json{{"path", path}, {"mode", mode}, {"application", describe(caller)}}));
        if (!strategy->openFile(path))
            return fail(EIO, "The open strategy could not open " + path);
        return std::static_pointer_cast<FuseUserData>(std::make_shared<DKOpenFileStrategyUserData>(std::move(strategy)));
    }
    if (m_c.applicationPolicies && m_c.applicationPolicies->isApplicationRejectedToOpen(caller)) {
        DKLogDebug("Opening file - application is rejected to open",
                   (nlohmann::json{{"path", path}, {"mode", mode}, {"application", describe(caller)}}));
        return fail(EACCES, "The drive does not open files for this application");
    }
    const bool unwanted = isUnwantedItem(path);
    std::optional<FileSystemItem> item;
    if (!unwanted)
        item = recentFileSystemItemForPath(path);
    const std::string filePath = item ? item->path() : path;
    auto local = localCacheFolderPathFor(filePath);
    if (!local)
        return fail(EINVAL, "Refused a path that is not plain");
    if (item && item->type() == FileSystemItemType::folder)
        return fail(EISDIR, "A folder cannot be opened as a file");

    auto record = std::make_shared<DKVFSUserData>();
    record->setFilePath(filePath);
    record->setVfsType(DKVFSType::cloud);
    record->setApplicationInformation(caller);
    record->setApplicationProcess(callerProcess());
    if (item) {
        if (item->groupID() && !item->groupID()->empty())
            record->setGroupId(item->groupID());
        if (!item->entryID().empty())
            record->setEntryId(item->entryID());
    }
    DKLogDebug("Opening file", (nlohmann::json{{"path", filePath}, {"mode", mode}}));

    std::error_code code;
    bool localExists = std::filesystem::is_regular_file(*local, code);
    if (!item && !localExists)
        return fail(ENOENT, "No file at " + path);
    // The first open of a file that was closed for a while may tell again that the file is locked, and
    // reads the cloud's newer version when there is one.
    if (!unwanted && !(m_c.fileHandleProvider && m_c.fileHandleProvider->isFileOpenedWithPath(filePath))) {
        const bool closed =
            !m_c.fileSynchronizationTimeProvider || m_c.fileSynchronizationTimeProvider->isFileClosedAtPath(filePath);
        DKLogDebug("Checking if the file is closed longer than file synchronization period",
                   (nlohmann::json{{"path", filePath}, {"isFileClosed", closed}}));
        if (closed && m_c.lockingAlertsManager)
            m_c.lockingAlertsManager->enableAlert(filePath);
        if (closed && item && !isCacheCopyInUse(filePath)) {
            if (auto newer = newerCloudVersionOnce(filePath, *item, *record)) {
                item = std::move(newer);
                localExists = false;
            }
        }
    }

    if (access == O_RDONLY) {
        // A local-only file, and a cloud file whose local copy is the current version, are read from the
        // copy through the open's own descriptor (the host answers from it directly); any other cloud
        // file in ranges through the file-system manager.
        const bool fromCopy = !item || (item->entryID().empty() && localExists) ||
                              (localExists && hasCurrentLocalCopy(filePath, *item));
        if (fromCopy) {
            auto handle = FileHandle::fileHandleForMode(0, *local);
            // A cloud file's copy that the read cache gave up a moment ago: its reads fetch the file again.
            if (!handle && !(errno == ENOENT && item && !item->entryID().empty()))
                return fail(errno, "Opening file at path failed");
            if (handle) {
                record->setFileDescriptor(handle->fileDescriptor());
                record->setFileHandle(std::move(handle));
                record->setServesReadsFromHandle(true);
            }
        }
        lockForOpen(*record, caller);
        registerOpen(*record, !unwanted);
        return std::static_pointer_cast<FuseUserData>(record);
    }

    // Opened for writing: a complete local copy (or just the kept part when truncated), then one handle.
    addWriterHandle(record->handleId(), filePath);
    const bool truncate = (mode & O_TRUNC) != 0;
    if (item && !hasCurrentLocalCopy(filePath, *item)) {
        auto made = materializeLocalCopy(filePath, *item, truncate ? std::optional<std::uint64_t>(0) : std::nullopt);
        if (!made) {
            removeWriterHandle(record->handleId());
            return makeUnexpected(made.error());
        }
    }
    int fd = ::open(local->c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        removeWriterHandle(record->handleId());
        return fail(error, "Opening file at path failed");
    }
    auto handle = std::make_shared<FileHandle>(fd);
    if (truncate && ::ftruncate(fd, 0) == 0 && !unwanted) {
        record->setFileWritten(true);
        (void)noteUnreleasedWrite(filePath, *record);  // a note refused shows at the close
    }
    record->setFileDescriptor(fd);
    record->setFileHandle(std::move(handle));
    record->setServesReadsFromHandle(true);
    record->setReadWrite(access == O_RDWR);
    lockForOpen(*record, caller);
    registerOpen(*record, !unwanted);
    return std::static_pointer_cast<FuseUserData>(record);
}

void OrvaneFuse::releaseFileAtPath(const std::string& path, const UserData& userData)
{
    if (auto* strategy = strategyOf(userData)) {
        strategy->strategy().releaseFile(path);
        return;
    }
    auto record = recordOf(userData);
    if (!record)
        return;
    const bool written = record->fileWritten() || record->fileCreated();
    // The note begun at the creation is kept before the hand-over replaces it.
    record->awaitPendingWriteNote();
    record->setFileHandle(nullptr);
    // A rename of the file at this moment goes before or after the whole hand-over, never into it.
    const std::string filePath = beginReleaseHandOver(*record, path);
    DKLogInfo("Closing file", (nlohmann::json{{"path", filePath}, {"handleId", record->handleId()}}));
    const bool wanted = !isUnwantedItem(filePath);
    if (written && wanted && record->abandoned()) {
        // The session ended under the open (the daemon is going): its program may still have been writing,
        // so the copy is no finished file and never replaces the cloud's version. The note of the unreleased
        // write stays, and the next start keeps the copy aside for the user.
        DKLogInfo("Keeping a file whose open never ended from upload", (nlohmann::json{{"path", filePath}}));
        (void)noteUnreleasedWrite(filePath, *record);
    } else if (written && wanted) {
        if (shouldUploadReleasedFile(filePath, releasingCaller(*record)))
            handOverToUpload(filePath, record->fileCreated() ? std::nullopt : record->entryId());
        else
            m_uploading->forgetWrittenFileAtPath(filePath);  // what the close noted for a restart goes too
    } else if (written) {
        // A name that is never uploaded: the file was renamed to it while open (the kernel's hidden name of a
        // file removed while open, a temporary name), and the note of its writes moved with it. Kept, the
        // next start would keep the copy aside for the user as if the open had never ended.
        m_uploading->forgetWrittenFileAtPath(filePath);
    }
    endReleaseHandOver(filePath);
    // After the hand-over: from the release on the file counts as waiting for upload, never as unused.
    unregisterOpen(*record, filePath, wanted);
    if (releaseLockOfOpen(*record))
        m_locking->unlockFileWithPath(filePath);
}

Status OrvaneFuse::flushFileAtPath(const std::string& path, const UserData& userData)
{
    // Opens that wrote nothing cost a cast and two flags.
    auto record = recordOf(userData);
    if (!record || !(record->fileWritten() || record->fileCreated()))
        return {};
    // A close answers success only once the file's change outlasts the daemon's end: a note the journal's
    // full disk refused makes it answer ENOSPC (the release still hands the file over).
    return noteUnreleasedWrite(path, *record);
}

Status OrvaneFuse::noteUnreleasedWrite(const std::string& path, DKVFSUserData& record)
{
    record.awaitPendingWriteNote();
    std::string filePath = record.filePath();
    if (!path.empty() && !Unicode::equalIgnoringCase(path, filePath))
        filePath = path;
    // What the release would hand over, noted before the call returns: a daemon that ends before the
    // release arrives finds that this open never ended, and keeps its copy from the cloud.
    if (isUnwantedItem(filePath) || !localCacheFolderPathFor(filePath) ||
        !shouldUploadReleasedFile(filePath, releasingCaller(record)))
        return {};
    return m_uploading->keepWrittenFileAtPath(filePath, record.fileCreated() ? std::nullopt : record.entryId());
}

Expected<std::size_t> OrvaneFuse::readFileAtPath(const std::string& path, const UserData& userData, char* buffer,
                                                 std::size_t size, off_t offset)
{
    if (auto* strategy = strategyOf(userData))
        return strategy->strategy().readFile(path, buffer, size, offset);
    auto record = recordOf(userData);
    // A read by a locking program tells when another user has the file, or takes the lock that was not
    // taken at its open (the opener does not lock, or another user held the lock then).
    if (record && record->entryId() && m_c.applicationProvider)
        lockOnRead(*record, callerInformation());
    if (record) {
        if (auto handle = record->fileHandle()) {
            auto count = handle->atomicReadDataOfLength(size, offset, buffer);
            if (count < 0) {
                int error = errno;
                DKLogError("Reading file at path error while reading locally", (nlohmann::json{{"path", path}, {"error", error}}));
                return fail(error, "Reading locally failed");
            }
            return static_cast<std::size_t>(count);
        }
    }
    const std::string filePath = record ? record->filePath() : path;
    const bool toBeCreated = isFileToBeCreated(filePath) || m_uploading->isUploadInProgressAtPath(filePath);
    const bool firstRead = record && record->firstRead();
    auto bytes = m_c.filesystemManager.downloadFile(filePath, offset, static_cast<std::int64_t>(size), firstRead, toBeCreated);
    if (!bytes) {
        // The file exists (it was opened); what failed is the way to its contents.
        DKLogWarning("Reading file at path error",
                     (nlohmann::json{{"path", filePath}, {"offset", offset}, {"size", size}, {"error", bytes.error().message}}));
        return fail(EIO, "Reading from the cloud failed");
    }
    if (bytes->empty())
        return std::size_t{0};
    const auto count = std::min(bytes->size(), size);
    std::memcpy(buffer, bytes->data(), count);
    if (record)
        record->setFirstRead(false);
    return count;
}

Expected<std::size_t> OrvaneFuse::writeFileAtPath(const std::string& path, const UserData& userData, const char* buffer,
                                                  std::size_t size, off_t offset)
{
    if (strategyOf(userData))
        return fail(EBADF, "The open was made for reading");
    auto record = recordOf(userData);
    auto handle = record ? record->fileHandle() : nullptr;
    if (!handle) {
        DKLogError("Writing file at path failed with invalid file descriptor", (nlohmann::json{{"path", path}}));
        m_c.attributesDataProvider.clearComposedAttributesForPath(path);
        return fail(EBADF, "The open has no local copy");
    }
    // A large write request (up to 1 MiB) goes to the local copy in pieces that its new pages are cheap for.
    if (writeAllAt(handle->fileDescriptor(), buffer, size, offset, kCheapPageCacheWrite) < 0) {
        int error = errno;
        DKLogError("Writing file at path failed", (nlohmann::json{{"path", path}, {"error", error}}));
        return fail(error, "Writing failed");
    }
    if (!record->fileWritten() && !isUnwantedItem(record->filePath())) {
        record->setFileWritten(true);
        (void)noteUnreleasedWrite(path, *record);  // a note refused shows at the close
        if (m_uploading->isUploadInProgressAtPath(record->filePath()))
            m_uploading->cancelUploadWithPath(record->filePath());
    }
    return size;
}

Expected<DKFuseDelegateProtocol::UserData> OrvaneFuse::createFileAtPath(const std::string& givenPath,
                                                                        const FuseSetAttributes&, int flags)
{
    // Another spelling of a known name is that item: it exists. A name this program's look-ups found
    // nowhere a moment ago, with nothing changed since, is as they found it.
    bool known = false;
    LocalCopyCheck seen;
    auto missing = recentMissingName(givenPath);
    NameChange change(*this);
    const std::string path = missing ? givenPath : knownSpelling(givenPath, &known, &seen);
    if (missing)
        seen = std::move(missing->checked);
    DKLogInfo("Creating file at path", (nlohmann::json{{"path", path}, {"flags", flags}}));
    const std::string parent = CloudPath::parent(path);
    const bool unwanted = isUnwantedItem(path);
    std::optional<FileSystemItem> parentItem;  // the stored parent folder (wanted items only)
    if (!unwanted &&
        (CloudPath::isRoot(parent) || Unicode::equalIgnoringCase(parent, "/Shared") ||
         Unicode::equalIgnoringCase(parent, "/Private"))) {
        showAlert(Alert::lackOfPermissions, path);
        DKLogError("Creating file at path failed with permission error", (nlohmann::json{{"path", path}}));
        return fail(EACCES, "Files cannot be created in the top folders");
    }
    if (!unwanted) {
        if (!m_validation->isValidName(CloudPath::lastComponent(path))) {
            showAlert(Alert::itemNameCannotContain, path);
            DKLogError("Creating file at path failed because name cannot contain special characters.", (nlohmann::json{{"path", path}}));
            return fail(EPERM, "The service does not accept the name");
        }
        std::string description;
        parentItem = storedItem(parent, MetadataUsageContext::other);
        const auto right = folderRight(kWritePermission, parent, parentItem, description);
        if (right != FolderRight::granted) {
            DKLogError("Creating file at path failed with permission error",
                       (nlohmann::json{{"path", path},
                                       {"permissionError", description.empty() ? "You don't have permission to create file at path" : description},
                                       {"right", toString(right)}}));
            // A check that ended in an error (no answer, a time-out, a connection that failed) says that
            // the service could not be reached, as every call it left unanswered does: an input/output
            // error, not a refused right.
            if (right == FolderRight::unknown) {
                showAlert(Alert::unableToCreate, path, DKPermissionDataProvider::kCouldNotConnectMessage);
                return fail(EIO, "The service could not tell the rights in the folder");
            }
            showAlert(Alert::lackOfPermissions, path, description);
            return fail(EACCES, "No permission to create a file here");
        }
    }
    // A removed folder whose batched delete waits still holds the name in the cloud.
    bool freedName = false;
    if (auto pending = pendingDeletedItem(path); pending && pending->type() == FileSystemItemType::folder) {
        if (auto freed = deletePendingCloudItem(*pending); !freed)
            return makeUnexpected(freed.error());
        known = false;  // the name was the removed folder's, and is free now
        freedName = true;
    }
    auto local = seen.local ? seen.local : localCacheFolderPathFor(path);
    if (!local)
        return fail(EINVAL, "Refused a path that is not plain");
    const bool deleted = isMarkedDeleted(path);
    // An unknown name was looked for a moment ago: no local copy, no stored item (the kernel holds the
    // folder while it creates in it). Only a name freed just now is looked for again.
    const bool lookAgain = freedName || !seen.local;
    std::error_code code;
    if (!deleted && (known || (lookAgain && (std::filesystem::exists(std::filesystem::symlink_status(*local, code)) ||
                                             m_c.metadataDb.itemExistsAtPath(path, MetadataUsageContext::other))))) {
        DKLogError("Creating file at path failed because file exists", (nlohmann::json{{"path", path}}));
        return fail(EEXIST, "The item exists");
    }
    std::string filePath = path;
    if (!unwanted) {
        if (parentItem) {
            auto child = parentItem->childItemWithName(CloudPath::lastComponent(path), parentItem->groupID(), "",
                                                       FileSystemItemType::file, m_c.userName);
            child.setSize(0);
            child.setModificationDate(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
            filePath = child.path();
            m_c.listingDataProvider.insertUploadFileSystemItem(child, parentItem->path());
        }
        setFileToBeCreated(filePath, true);
    }
    // A created file is written next, nearly always: its note of an unreleased write, which its first
    // change waits for, is begun before the local copy is made, and kept while that is made and the
    // kernel sends the change.
    auto caller = callerInformation();
    OrvaneFuseUploading::KeptNote pendingNote;
    if (!unwanted && shouldUploadReleasedFile(filePath, caller))
        pendingNote = m_uploading->beginKeepingWrittenFileAtPath(filePath, std::nullopt);
    if (filePath != path)
        local = localCacheFolderPathFor(filePath);
    // The folder of the copy exists nearly always (its parent was listed or made through the drive): it is
    // made, or what stands in its way removed, only when the copy cannot be made without.
    int fd = ::open(local->c_str(), O_CREAT | O_RDWR | O_TRUNC | O_CLOEXEC, kCacheFileMode);
    int folderError = 0;
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        if (auto made = CachePaths::ensureFolder(localRootFor(filePath), local->parent_path()); !made)
            folderError = made.error().code;
        fd = ::open(local->c_str(), O_CREAT | O_RDWR | O_TRUNC | O_CLOEXEC, kCacheFileMode);
    }
    if (fd < 0) {
        // A folder the copy needed and could not get (a full disk) says why, not the missing folder.
        int error = (errno == ENOENT || errno == ENOTDIR) && folderError > 0 ? folderError : errno;
        DKLogError("Creating file at path failed because one or more required items can’t be found",
                   (nlohmann::json{{"path", path}, {"error", error}}));
        setFileToBeCreated(filePath, false);
        m_c.listingDataProvider.removeUploadForPath(filePath);
        if (pendingNote) {
            // No copy, nothing written: the note goes once it is kept.
            pendingNote();
            m_uploading->forgetWrittenFileAtPath(filePath);
        }
        return fail(error, "Cannot create the local file");
    }
    auto record = std::make_shared<DKVFSUserData>(std::make_shared<FileHandle>(fd), filePath, DKVFSType::cloud);
    record->setApplicationInformation(std::move(caller));
    record->setApplicationProcess(callerProcess());
    record->setFileDescriptor(fd);
    record->setFileCreated(true);
    record->setReadWrite(true);
    record->setServesReadsFromHandle(true);
    if (pendingNote)
        record->setPendingWriteNote(std::move(pendingNote));
    addWriterHandle(record->handleId(), filePath);
    registerOpen(*record, !unwanted);
    if (m_c.pathDeleteContainer)
        m_c.pathDeleteContainer->unmarkPathDeleted(path);
    nameTaken(path);
    return std::static_pointer_cast<FuseUserData>(record);
}

Status OrvaneFuse::createDirectoryAtPath(const std::string& givenPath, const FuseSetAttributes&)
{
    NameChange change(*this);
    // Another spelling of a known name is that item: it exists.
    bool known = false;
    const std::string path = knownSpelling(givenPath, &known);
    auto local = localCacheFolderPathFor(path);
    if (!local)
        return fail(EINVAL, "Refused a path that is not plain");
    // A cache folder a removed cloud folder left is no item: the folder is made in the cloud over it.
    struct stat status {};
    const bool leftOver = ::lstat(local->c_str(), &status) == 0 && isLeftOverCacheFolder(path, *local, status);
    std::error_code code;
    if (!isMarkedDeleted(path) && !leftOver &&
        (known || std::filesystem::exists(std::filesystem::symlink_status(*local, code)) ||
         m_c.metadataDb.itemExistsAtPath(path, MetadataUsageContext::other)))
        return fail(EEXIST, "The item exists");
    DKLogInfo("[FUSE] Creating directory at path", (nlohmann::json{{"path", path}}));
    // A removed file whose batched delete waits still holds the name in the cloud (a removed folder is
    // taken over as it is: the cloud answers that it exists).
    if (auto pending = pendingDeletedItem(path); pending && pending->type() == FileSystemItemType::file)
        if (auto freed = deletePendingCloudItem(*pending); !freed)
            return freed;
    if (m_c.pathDeleteContainer)
        m_c.pathDeleteContainer->unmarkPathDeleted(path);
    nameTaken(path);
    const bool unwanted = isUnwantedItem(path);
    if (!unwanted && !m_validation->isValidName(CloudPath::lastComponent(path))) {
        showAlert(Alert::itemNameCannotContain, path);
        DKLogError("Creating directory at path failed because name cannot contain special characters.", (nlohmann::json{{"path", path}}));
        return fail(EPERM, "The service does not accept the name");
    }
    std::optional<FileSystemItem> parentItem;
    if (!unwanted)
        parentItem = storedItem(CloudPath::parent(path), MetadataUsageContext::other);
    std::filesystem::path localFolder = *local;
    if (parentItem) {
        if (Unicode::equalIgnoringCase(parentItem->path(), "/Private")) {
            showAlert(Alert::unableToCreate, path);
            DKLogError("Creating directory at path failed because it tried to create under /Private", (nlohmann::json{{"path", path}}));
            return fail(EPERM, "Folders cannot be created in /Private");
        }
        std::string description;
        if (!hasPermission(kWritePermission, parentItem->path(), description)) {
            showAlert(Alert::lackOfPermissions, path, description);
            DKLogError("Creating directory at path failed with permission error",
                       (nlohmann::json{{"path", path}, {"permissionError", description.empty() ? "You don't have permission to create folder at path" : description}}));
            return fail(EACCES, "No permission to create a folder here");
        }
        auto created = m_c.filesystemManager.createDirectoryAtPath(path);
        if (!created) {
            showAlert(Alert::unableToCreate, path, created.error().localizedDescription());
            DKLogError("Creating directory at path failed", (nlohmann::json{{"path", path}}));
            return fail(EIO, "The cloud did not create the folder");
        }
        auto child =
            parentItem->childItemWithName(CloudPath::lastComponent(path), parentItem->groupID(),
                                          created->entryID.value_or(""), FileSystemItemType::folder, m_c.userName);
        child.setModificationDate(created->modificationDate.value_or(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()));
        if (auto stored = m_c.metadataDb.insertItem(child, true, MetadataUsageContext::other); !stored)
            DKLogError("Storing the created folder failed", (nlohmann::json{{"path", path}, {"error", stored.error().message}}));
        m_c.listingDataProvider.insertFileSystemItem(child, parentItem->path());
        // A folder the service made now is empty and has the rights of the folder it was made in: its
        // first listing and its rights come from the creation, not from two more requests in this call.
        if (created->madeNow) {
            m_c.listingDataProvider.insertCreatedFolderListing(child.path());
            if (m_c.permissionDataProvider)
                m_c.permissionDataProvider->noteCreatedFolder(child.path(), parentItem->path());
        }
        if (auto childLocal = localCacheFolderPathFor(child.path()))
            localFolder = *childLocal;
        (void)CachePaths::ensureFolder(m_c.cacheFolder, localFolder);
        return {};
    }
    return CachePaths::ensureFolder(localRootFor(path), localFolder);
}
