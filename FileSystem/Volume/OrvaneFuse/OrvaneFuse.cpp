// Construction, shared steps, listing and attributes of the cloud file system.
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <fstream>

#include "Common/CloudPath/CloudPath.h"
#include "Common/FileManager/DKFileManager.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/Metadata/StoredCloudItem.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFusePaths.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseUnwantedItemValidator.h"
#include "Platform/FUSE/GMUserFileSystem.h"

using namespace orvanefuse;

namespace {

constexpr std::uint32_t kFilePermissions = 0644;    // what every file shows without a permissions provider
constexpr std::uint32_t kFolderPermissions = 0755;  // what every folder shows without one

std::chrono::system_clock::time_point localDate(const timespec& time)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

// The attributes of a cloud item that only a record shows (no local copy to ask): its modification date
// stands for all its dates.
FuseItemAttributes recordedItemAttributes(const FileSystemItem& item)
{
    const bool folder = item.type() == FileSystemItemType::folder;
    FuseItemAttributes result;
    result.type = folder ? FuseItemType::directory : FuseItemType::regular;
    result.permissions = folder ? kFolderPermissions : kFilePermissions;
    result.linkCount = folder ? 2 : 1;
    result.size = folder ? 0 : item.size().value_or(0);
    result.modificationDate = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(item.modificationDate().value_or(0))));
    result.changeDate = result.modificationDate;
    result.accessDate = result.modificationDate;
    result.creationDate = result.modificationDate;
    return result;
}

}  // namespace

OrvaneFuse::OrvaneFuse(Collaborators collaborators)
    : m_c(std::move(collaborators))
    , m_uploading(m_c.uploading ? m_c.uploading : std::make_shared<OrvaneFuseNullUploading>())
    , m_locking(m_c.locking ? m_c.locking : std::make_shared<OrvaneFuseNullLocking>())
    , m_validation(m_c.validation ? m_c.validation : std::make_shared<OrvaneFuseValidation>())
    , m_localCache(m_c.localCacheFolderManager)
{
    if (m_c.cloudStartPath.empty())
        m_c.cloudStartPath = "/";
    if (m_localCache) {
        // The manager's folders are the ones every step uses.
        m_c.cacheFolder = m_localCache->cacheFolderDirectory();
        const auto& unwanted = m_localCache->unwantedCacheFolderDirectory();
        m_c.unwantedFolder = unwanted == m_c.cacheFolder ? std::filesystem::path() : unwanted;
    } else {
        m_localCache = DKLocalCacheFolderManager::localCacheFolderManager(
            m_c.cacheFolder, m_c.unwantedFolder, std::make_shared<DKFileManager>(),
            std::make_shared<OrvaneFuseUnwantedItemValidator>(m_validation), nullptr);
        m_localCache->buildCache();
    }
    resumeRemovalsOfOpenFiles();
}

bool OrvaneFuse::isUnwantedItem(const std::string& path) const
{
    // A name of the rules is a program's own local item only while the cloud holds none under it; the
    // storage is asked for such names alone.
    return m_validation->isUnwantedItem(path) && !isStoredCloudItem(m_c.metadataDb, path, m_c.pathDeleteContainer);
}

const std::filesystem::path& OrvaneFuse::localRootFor(const std::string& path) const
{
    if (isCloudItemUnderUnwantedName(path))
        return m_c.cacheFolder;
    return m_localCache->localFolderDirectoryFor(path);
}

std::optional<std::filesystem::path> OrvaneFuse::localCacheFolderPathFor(const std::string& path) const
{
    // An item the cloud holds under a name of the unwanted-item rules keeps its copy in the cache folder,
    // where its downloads put it, not among the programs' own items in the unwanted-items folder.
    if (isCloudItemUnderUnwantedName(path)) {
        auto local = CachePaths::join(m_c.cacheFolder, path);
        return local ? std::optional<std::filesystem::path>(std::move(*local)) : std::nullopt;
    }
    return m_localCache->localCacheFolderPathFor(path);
}

bool OrvaneFuse::isCloudItemUnderUnwantedName(const std::string& path) const
{
    return !m_c.unwantedFolder.empty() && m_validation->isUnwantedItem(path) &&
        isStoredCloudItem(m_c.metadataDb, path, m_c.pathDeleteContainer);
}

void OrvaneFuse::showAlert(Alert alert, const std::string& path, const std::string& description)
{
    if (m_c.alertHandler)
        m_c.alertHandler(alert, path, description);
}

std::optional<FileSystemItem> OrvaneFuse::storedItem(const std::string& path, MetadataUsageContext context)
{
    if (auto item = m_c.metadataDb.itemAtPath(path, context))
        return *item;
    if (CloudPath::isRoot(path))
        return std::nullopt;
    // Not stored yet: the parent folder was never listed, or its listing is old.
    std::optional<Error> error;
    auto item = m_c.listingDataProvider.fileSystemItemAtPath(path, error);
    if (item && !item->entryID().empty())
        return item;
    return std::nullopt;
}

std::string OrvaneFuse::knownSpelling(const std::string& path, bool* known, LocalCopyCheck* checked)
{
    if (known)
        *known = false;
    if (CloudPath::isRoot(path) || path == m_c.cloudStartPath)
        return path;
    // A local copy under exactly this spelling is the item's own: local copies are made only under the
    // known spelling.
    LocalCopyCheck check;
    check.local = localCacheFolderPathFor(path);
    if (check.local) {
        check.exists = ::lstat(check.local->c_str(), &check.status) == 0;
        check.error = check.exists ? 0 : errno;
    }
    // What was found of the copy holds for the answer when it keeps the given spelling.
    auto answer = [&](std::string spelling) {
        if (checked && spelling == path)
            *checked = std::move(check);
        return spelling;
    };
    if (check.exists) {
        if (known)
            *known = true;
        return answer(path);
    }
    if (auto item = recentFileSystemItemForPath(path); item && !item->path().empty()) {
        if (known)
            *known = true;
        return answer(item->path());
    }
    const std::string parent = CloudPath::parent(path);
    const std::string knownParent = knownSpelling(parent);
    return answer(knownParent == parent ? path : CloudPath::join(knownParent, CloudPath::lastComponent(path)));
}

std::optional<FileSystemItem> OrvaneFuse::recentFileSystemItemForPath(const std::string& path)
{
    if (auto item = m_c.metadataDb.itemAtPath(path, MetadataUsageContext::other))
        return *item;
    // The parent's listing, placeholders of files being created included: one look-up of it.
    std::optional<Error> error;
    return m_c.listingDataProvider.fileSystemItemAtPath(path, error);
}

bool OrvaneFuse::isLeftOverCacheFolder(const std::string& path, const std::filesystem::path& local, const struct stat& status)
{
    // Only with an unwanted-items folder of its own does the cache folder hold nothing but the cloud's
    // items' copies (a program's local folders live there otherwise).
    return S_ISDIR(status.st_mode) && !m_c.unwantedFolder.empty() && CachePaths::isUnder(m_c.cacheFolder, local) &&
           !isUnwantedItem(path) && !recentFileSystemItemForPath(path);
}

std::optional<OrvaneFuse::MissingName> OrvaneFuse::recentMissingName(const std::string& path)
{
    const pid_t process = callerProcess();
    if (process <= 0)
        return std::nullopt;
    const auto changes = m_nameChanges.load(std::memory_order_acquire);
    const auto now = std::chrono::steady_clock::now();
    MutexLock lock(m_missingMutex);
    for (auto& missing : m_missingNames) {
        if (missing.process == process && missing.changes == changes && missing.path == path &&
            now - missing.at < m_c.missingNameLifetime)
            return missing;
    }
    return std::nullopt;
}

void OrvaneFuse::rememberMissingName(MissingName missing)
{
    if (missing.process <= 0)
        return;
    MutexLock lock(m_missingMutex);
    for (auto& slot : m_missingNames) {
        if (slot.process == missing.process && slot.path == missing.path) {
            slot = std::move(missing);
            return;
        }
    }
    m_missingNames[m_nextMissingName] = std::move(missing);
    m_nextMissingName = (m_nextMissingName + 1) % m_missingNames.size();
}

bool OrvaneFuse::isMarkedDeleted(const std::string& path)
{
    return isRemovedWhileOpen(path) || (m_c.pathDeleteContainer && m_c.pathDeleteContainer->isPathMarkedDeleted(path));
}

bool OrvaneFuse::hasUnknownContents(const std::string& folder, const Error& listingError) const
{
    constexpr int kListingRefusedStatus = 403;  // the refusal answers EACCES, with its alert
    if (listingError.code == kListingRefusedStatus)
        return false;
    return !m_c.subscribedPaths ||
           !(m_c.subscribedPaths->isSubscribedPath(folder) || m_c.subscribedPaths->isPathToSubscribedPath(folder));
}

Error OrvaneFuse::unknownFolderContentsError(const std::string& folder, const Error& listingError)
{
    DKLogWarning("LISTING The folder's contents are not known: the service did not list it",
                 (nlohmann::json{{"path", folder}, {"error", listingError.message}}));
    return posixError(EIO, "The contents of " + folder + " are not known: " + listingError.message);
}

bool OrvaneFuse::isRemovedWhileOpen(const std::string& path)
{
    MutexLock lock(m_mutex);
    return !m_removedWhileOpen.empty() && m_removedWhileOpen.contains(Unicode::lowercased(path));
}

void OrvaneFuse::nameTaken(const std::string& path)
{
    std::optional<std::string> removedCloudPath;
    {
        MutexLock lock(m_mutex);
        auto removed = m_removedWhileOpen.find(Unicode::lowercased(path));
        if (removed == m_removedWhileOpen.end())
            return;
        if (auto hidden = m_hiddenCloudFiles.find(removed->second); hidden != m_hiddenCloudFiles.end())
            removedCloudPath = hidden->second.path();
        m_removedWhileOpen.erase(removed);
    }
    if (removedCloudPath)
        m_uploading->forgetRemoval(*removedCloudPath);  // a restart does not delete what took the name
}

bool OrvaneFuse::hasPermission(int permission, const std::string& folderPath, std::string& description)
{
    if (!m_c.permissionDataProvider)
        return true;
    return hasPermissionInFolder(permission, folderPath,
                                 CloudPath::isRoot(folderPath) ? std::nullopt : storedItem(folderPath, MetadataUsageContext::other),
                                 description);
}

bool OrvaneFuse::hasPermissionInFolder(int permission, const std::string& folderPath,
                                       const std::optional<FileSystemItem>& folderItem, std::string& description)
{
    return folderRight(permission, folderPath, folderItem, description) == FolderRight::granted;
}

std::string OrvaneFuse::toString(FolderRight right)
{
    switch (right) {
    case FolderRight::granted:
        return "granted";
    case FolderRight::refused:
        return "refused";
    case FolderRight::unknown:
        return "unknown";
    }
    return "unknown";
}

OrvaneFuse::FolderRight OrvaneFuse::folderRight(int permission, const std::string& folderPath,
                                                const std::optional<FileSystemItem>& folderItem, std::string& description)
{
    if (!m_c.permissionDataProvider)
        return FolderRight::granted;
    std::string folder = folderPath;
    if (!CloudPath::isRoot(folderPath)) {
        // A folder the cloud does not have (made while its parent was unknown, or under such a folder):
        // the cloud's rights do not reach it.
        if (!folderItem)
            return FolderRight::granted;
        folder = folderItem->path();
    }
    std::optional<Error> error;
    bool allowed = m_c.permissionDataProvider->hasPermission(permission, folder, m_c.userName, error);
    if (error)
        description = error->localizedDescription();
    if (allowed && !error)
        return FolderRight::granted;
    return error && !DKPermissionDataProvider::isRefusal(*error) ? FolderRight::unknown : FolderRight::refused;
}

FuseItemAttributes OrvaneFuse::withPermissions(FuseItemAttributes attributes, const std::string& path)
{
    // The items belong to the user the daemon runs as: the kernel checks the caller against the owner's
    // bits (the volume is mounted with default_permissions).
    attributes.ownerAccountID = ::geteuid();
    attributes.groupOwnerAccountID = ::getegid();
    if (!m_c.posixPermissionsProvider || attributes.type == FuseItemType::symbolicLink)
        return attributes;
    return m_c.posixPermissionsProvider->attributesWithPosixPermissions(std::move(attributes), path);
}

void OrvaneFuse::keepChosenMode(const std::string& path, std::uint32_t mode)
{
    if (!m_c.posixPermissionsProvider)
        return;
    std::error_code code;
    const auto item = storedItem(path, MetadataUsageContext::attributes);
    const auto local = localCacheFolderPathFor(path);
    const bool folder = item ? item->type() == FileSystemItemType::folder : local && std::filesystem::is_directory(*local, code);
    m_c.posixPermissionsProvider->keepChosenMode(path, mode, folder ? FuseItemType::directory : FuseItemType::regular);
}

Status OrvaneFuse::withChosenModesMoved(const std::string& source, const std::string& destination, Status moved)
{
    if (moved && m_c.posixPermissionsProvider)
        m_c.posixPermissionsProvider->moveChosenModes(source, destination);
    return moved;
}

bool OrvaneFuse::isFileToBeCreated(const std::string& path)
{
    MutexLock lock(m_mutex);
    return m_filesToBeCreated.contains(Unicode::lowercased(path));
}

void OrvaneFuse::setFileToBeCreated(const std::string& path, bool value)
{
    MutexLock lock(m_mutex);
    if (value)
        m_filesToBeCreated.insert(Unicode::lowercased(path));
    else
        m_filesToBeCreated.erase(Unicode::lowercased(path));
}

void OrvaneFuse::addWriter(const std::string& path)
{
    MutexLock lock(m_mutex);
    ++m_writers[Unicode::lowercased(path)];
}

void OrvaneFuse::removeWriter(const std::string& path)
{
    MutexLock lock(m_mutex);
    auto found = m_writers.find(Unicode::lowercased(path));
    if (found != m_writers.end() && --found->second <= 0)
        m_writers.erase(found);
}

namespace {

// Whether the path is the folder or lies below it, both spelled the same way (lower-cased).
bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    return folder == "/" || path == folder || (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

bool sameComponent(const std::string& a, const std::string& b) { return Unicode::equalIgnoringCase(a, b); }

}  // namespace

void OrvaneFuse::beginLocalRename(const std::string& source)
{
    const auto key = Unicode::lowercased(source);
    MutexLock lock(m_mutex);
    m_renamesAndHandOvers.wait(lock, [&]() NO_THREAD_SAFETY_ANALYSIS {
        return std::none_of(m_handingOver.begin(), m_handingOver.end(),
                            [&](const auto& entry) { return isAtOrBelow(entry.first, key); });
    });
    ++m_renaming[key];
}

void OrvaneFuse::endLocalRename(const std::string& source, const std::string& destination, bool moved)
{
    const auto key = Unicode::lowercased(source);
    {
        MutexLock lock(m_mutex);
        if (moved)
            for (auto& [handleId, path] : m_writerHandles) {
                if (!isAtOrBelow(Unicode::lowercased(path), key))
                    continue;
                auto renamed = CloudPath::replacingPrefix(path, source, destination, sameComponent).value_or(destination);
                if (auto found = m_writers.find(Unicode::lowercased(path)); found != m_writers.end() && --found->second <= 0)
                    m_writers.erase(found);
                ++m_writers[Unicode::lowercased(renamed)];
                path = std::move(renamed);
            }
        if (auto found = m_renaming.find(key); found != m_renaming.end() && --found->second <= 0)
            m_renaming.erase(found);
    }
    m_renamesAndHandOvers.notify_all();
}

std::string OrvaneFuse::beginReleaseHandOver(const DKVFSUserData& record, const std::string& path)
{
    MutexLock lock(m_mutex);
    // The open's own path as the renames here left it, else the one the release was given.
    auto current = [&]() NO_THREAD_SAFETY_ANALYSIS {
        std::string filePath = record.filePath();
        if (auto found = m_writerHandles.find(record.handleId());
            found != m_writerHandles.end() && !Unicode::equalIgnoringCase(found->second, filePath))
            return found->second;
        // A rename while open: the current path wins, a case-only difference keeps the record's spelling.
        if (!path.empty() && !Unicode::equalIgnoringCase(path, filePath))
            filePath = path;
        return filePath;
    };
    m_renamesAndHandOvers.wait(lock, [&]() NO_THREAD_SAFETY_ANALYSIS {
        const auto key = Unicode::lowercased(current());
        return std::none_of(m_renaming.begin(), m_renaming.end(), [&](const auto& entry) { return isAtOrBelow(key, entry.first); });
    });
    std::string filePath = current();
    if (auto found = m_writerHandles.find(record.handleId()); found != m_writerHandles.end()) {
        if (auto writer = m_writers.find(Unicode::lowercased(found->second)); writer != m_writers.end() && --writer->second <= 0)
            m_writers.erase(writer);
        m_writerHandles.erase(found);
    }
    const auto key = Unicode::lowercased(filePath);
    ++m_handingOver[key];
    // A removal of the copy that asked the upload engine before this hand-over must not take the copy.
    if (auto removal = m_copyRemovals.find(key); removal != m_copyRemovals.end())
        removal->second.handedOver = true;
    return filePath;
}

void OrvaneFuse::endReleaseHandOver(const std::string& path)
{
    {
        MutexLock lock(m_mutex);
        if (auto found = m_handingOver.find(Unicode::lowercased(path)); found != m_handingOver.end() && --found->second <= 0)
            m_handingOver.erase(found);
    }
    m_renamesAndHandOvers.notify_all();
}

bool OrvaneFuse::isCacheCopyInUseLocked(const std::string& key)
{
    return m_writers.contains(key) || m_filesToBeCreated.contains(key) || m_handingOver.contains(key);
}

bool OrvaneFuse::isCacheCopyInUse(const std::string& path)
{
    {
        MutexLock lock(m_mutex);
        if (isCacheCopyInUseLocked(Unicode::lowercased(path)))
            return true;
    }
    // A release unregisters its writer and counts as handing over under the lock at once, and its upload
    // is known to the engine before that count ends: a copy seen free above and handed over since is
    // uploading now, or still in a hand-over that has not reached the engine. The answer is the moment's:
    // what removes or replaces the copy decides again through removeUnusedCacheCopy, which counts both.
    return m_uploading->isUploadInProgressAtPath(path);
}

bool OrvaneFuse::isCacheCopyInUseAtOrBelow(const std::string& path)
{
    auto folder = Unicode::lowercased(path);
    if (folder == "/")
        folder.clear();
    auto below = [&folder](const std::string& key) {
        return key.starts_with(folder) && (key.size() == folder.size() || key[folder.size()] == '/');
    };
    {
        MutexLock lock(m_mutex);
        for (const auto& [key, count] : m_writers)
            if (below(key))
                return true;
        for (const auto& key : m_filesToBeCreated)
            if (below(key))
                return true;
    }
    if (m_c.fileHandleProvider && m_c.fileHandleProvider->isFileOpenedAtOrBelowPath(path))
        return true;
    return m_uploading->isUploadInProgressAtOrBelowPath(path);
}

// The name of the process behind the current request (the application provider's, when there is one);
// empty outside one.
std::string OrvaneFuse::callerName()
{
    return callerNameOf(callerInformation());
}

std::string OrvaneFuse::callerNameOf(const DKVFSUserData& record)
{
    return callerNameOf(callerInformationOf(record));
}

std::string OrvaneFuse::callerNameOf(const std::optional<DKApplicationInformation>& caller)
{
    if (caller && caller->name && !caller->name->empty())
        return *caller->name;
    auto pid = GMUserFileSystem::currentContext().processID;
    if (pid <= 0)
        return {};
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

void OrvaneFuse::registerOpen(const DKVFSUserData& record, bool wanted)
{
    if (m_c.fileHandleProvider)
        m_c.fileHandleProvider->addFileHandleWithPath(record.filePath(), record.handleId(), callerNameOf(record),
                                                      record.lockFileName().has_value(), record.entryId().value_or(""));
    if (wanted && m_c.fileSynchronizationTimeProvider)
        m_c.fileSynchronizationTimeProvider->updateSynchronizationTimeForPath(record.filePath());
}

void OrvaneFuse::unregisterOpen(const DKVFSUserData& record, const std::string& path, bool wanted)
{
    if (m_c.fileHandleProvider) {
        m_c.fileHandleProvider->removeFileHandleWithPath(path, record.handleId());
        if (Unicode::lowercased(path) != Unicode::lowercased(record.filePath()))
            m_c.fileHandleProvider->removeFileHandleWithPath(record.filePath(), record.handleId());
    }
    if (wanted && m_c.fileSynchronizationTimeProvider)
        m_c.fileSynchronizationTimeProvider->updateSynchronizationTimeForPath(path);
}

Expected<std::vector<std::string>> OrvaneFuse::contentsOfDirectoryAtPath(const std::string& path)
{
    // The kernel takes names or an error: a listing answered with an error keeps its names.
    std::optional<Error> answeredWith;
    return listedContentsOfDirectoryAtPath(path, answeredWith);
}

std::vector<std::string> OrvaneFuse::contentsAndErrorOfDirectoryAtPath(const std::string& path, std::optional<Error>& error)
{
    auto listed = listedContentsOfDirectoryAtPath(path, error);
    if (listed)
        return std::move(*listed);
    error = std::move(listed.error());
    return {};
}

Expected<std::vector<std::string>> OrvaneFuse::listedContentsOfDirectoryAtPath(const std::string& givenPath,
                                                                               std::optional<Error>& answeredWith)
{
    NameChange change(*this);
    const std::string path = knownSpelling(givenPath);
    DKLogDebug("LISTING Content of directory at path", (nlohmann::json{{"path", path}}));
    m_c.attributesDataProvider.willListContentsOfDirectoryAtPath(path);
    std::optional<Error> error;
    auto listing = m_c.listingDataProvider.contentsOfDirectoryAtPath(path, error);
    // Changed files the last listings kept because they were busy are tried again (also after a failure).
    if (m_c.metadataRefresher)
        m_c.metadataRefresher->refreshItemsAtPath(path);
    std::vector<std::string> names;
    if (!listing) {
        // The service refused to list the folder, or the listing failed while nothing was stored of it:
        // the failure reaches the caller (the refusal also the user's alert), whatever the cache holds of
        // it. Only an unreachable network with an unreadable storage falls back to the local folder.
        const bool unreachable = error && error->domain == DKListingDataProvider::kErrorDomain &&
                                 error->code == DKListingDataProvider::kNetworkUnreachableCode;
        if (error && !unreachable)
            return makeUnexpected(hasUnknownContents(path, *error) ? unknownFolderContentsError(path, *error) : *error);
        // A folder that exists only locally (made while its parent was unknown, or unwanted).
        auto local = localCacheFolderPathFor(path);
        std::error_code code;
        if (local && std::filesystem::is_directory(*local, code)) {
            for (const auto& entry : std::filesystem::directory_iterator(*local, code))
                names.push_back(entry.path().filename().string());
            answeredWith = error;
            return names;
        }
        if (error)
            return makeUnexpected(*error);
        return fail(ENOENT, "No folder at " + path);
    }
    prefetchThumbnails(listing->items());
    // Files being uploaded, or whose upload failed (a skipped file), are listed where they were written,
    // also before the cloud knows them and after a restart; an upload's item wins over the cloud's.
    if (!error && m_uploading)
        if (auto uploads = m_uploading->uploadsListingForPath(listing->path(), m_c.userName); uploads && !uploads->items().empty())
            listing->addItemsFromListing(*uploads, true);
    for (const auto& item : listing->items()) {
        std::optional<double> date;
        if (item.uploadedBy() != m_c.userName)
            date = item.creationDate();
        auto child = CloudPath::join(path, item.name());
        if (m_c.pathDeleteContainer && m_c.pathDeleteContainer->isPathMarkedDeleted(child, date))
            continue;
        if (isRemovedWhileOpen(child))
            continue;
        // As the service spells the name (it may keep it decomposed); the composed form reaches it too.
        names.push_back(m_c.listingDataProvider.serviceNameForPath(item.path()).value_or(item.name()));
    }
    // Unwanted items live only locally: they show beside the cloud's items, except the hidden names of
    // files removed while open, which are gone from the drive.
    std::set<std::string> known;
    for (const auto& name : names)
        known.insert(Unicode::lowercased(name));
    for (const auto* root : {&m_c.cacheFolder, &m_c.unwantedFolder}) {
        if (root->empty() || (root == &m_c.unwantedFolder && *root == m_c.cacheFolder))
            continue;
        auto local = CloudPath::isRoot(path) ? Expected<std::filesystem::path>(*root) : CachePaths::join(*root, path);
        if (!local)
            continue;
        // Symbolic links made on the drive live only locally too. With an unwanted-items folder of its own,
        // an unwanted name in the cache folder is the copy of a cloud item under such a name, which the
        // cloud's listing names while the cloud holds it.
        const bool ownFolder = root == &m_c.unwantedFolder || m_c.unwantedFolder.empty();
        std::error_code code;
        for (const auto& entry : std::filesystem::directory_iterator(*local, code)) {
            auto name = entry.path().filename().string();
            const bool local = (ownFolder && isUnwantedItem(CloudPath::join(path, name))) || entry.is_symlink(code);
            if (local && !isHiddenRemovedName(name) && known.insert(Unicode::lowercased(name)).second)
                names.push_back(name);
        }
    }
    // The stored listing of an unreachable network comes with its error: the offline folders' filter
    // decides which of its names show.
    answeredWith = error;
    DKLogDebug("LISTING Content of directory", (nlohmann::json{{"path", path},
                                                              {"itemsCount", std::to_string(names.size())},
                                                              {"error", error ? error->message : std::string()}}));
    return names;
}

Expected<FuseItemAttributes> OrvaneFuse::attributesOfItemAtPath(const std::string& givenPath, const UserData& userData)
{
    // The look-up of a name this program found nowhere a moment ago, with nothing changed since.
    if (auto missing = recentMissingName(givenPath))
        return makeUnexpected(*missing->error);
    MissingName missing;
    missing.changes = m_nameChanges.load(std::memory_order_acquire);
    bool known = false;
    // The local copy is looked at once: where the spelling's look-up already did, for the spelling it
    // answers, its finding is used.
    LocalCopyCheck checked;
    const std::string path = knownSpelling(givenPath, &known, &checked);
    const bool copyChecked = checked.local.has_value();
    FuseItemAttributes result;
    auto local = copyChecked ? std::move(checked.local) : localCacheFolderPathFor(path);
    struct stat status = checked.status;
    if (CloudPath::isRoot(path) || path == m_c.cloudStartPath) {
        // The root has no cloud item of its own: its dates are those of its local folder, which changes
        // with what is made in it, or the mount's.
        result.type = FuseItemType::directory;
        result.permissions = kFolderPermissions;
        result.linkCount = 2;
        result.modificationDate = m_startDate;
        if (local && ::stat(local->c_str(), &status) == 0)
            result.modificationDate = std::max(result.modificationDate, localDate(status.st_mtim));
        result.changeDate = result.modificationDate;
        result.accessDate = result.modificationDate;
        result.creationDate = m_startDate;
        return withPermissions(std::move(result), path);
    }
    // Gone from the drive, even while the open reads it and copies it locally.
    if (isRemovedWhileOpen(path))
        return fail(ENOENT, "Removed: " + path);
    int localError = checked.error;
    bool haveLocal = copyChecked && checked.exists;
    if (!copyChecked && local) {
        haveLocal = ::lstat(local->c_str(), &status) == 0;
        localError = haveLocal ? 0 : errno;
    }
    if (haveLocal && S_ISLNK(status.st_mode)) {
        // A link exists only locally: its own dates, from when it was made.
        result.type = FuseItemType::symbolicLink;
        result.permissions = 0777;
        result.size = static_cast<std::uint64_t>(status.st_size);
        result.modificationDate = localDate(status.st_mtim);
        result.changeDate = localDate(status.st_ctim);
        result.accessDate = localDate(status.st_atim);
        result.creationDate = result.modificationDate;
        return withPermissions(std::move(result), path);
    }
    if (haveLocal && isUnwantedItem(path)) {
        // Unwanted items exist only locally: their own attributes, never a cloud item's.
        const bool folder = S_ISDIR(status.st_mode);
        result.type = folder ? FuseItemType::directory : FuseItemType::regular;
        result.permissions = folder ? kFolderPermissions : kFilePermissions;
        result.linkCount = folder ? 2 : 1;
        result.size = folder ? 0 : static_cast<std::uint64_t>(status.st_size);
        result.modificationDate = localDate(status.st_mtim);
        result.changeDate = localDate(status.st_ctim);
        result.accessDate = localDate(status.st_atim);
        result.creationDate = result.modificationDate;
        return withPermissions(std::move(result), path);
    }
    if (!haveLocal && isHiddenRemovedName(CloudPath::lastComponent(path))) {
        // A cloud file removed while open and never copied locally: the open still reads it from the cloud.
        std::optional<FileSystemItem> removed;
        {
            MutexLock lock(m_mutex);
            if (auto found = m_hiddenCloudFiles.find(Unicode::lowercased(path)); found != m_hiddenCloudFiles.end())
                removed = found->second;
        }
        if (!removed)
            return fail(ENOENT, "No item at " + path);
        return withPermissions(recordedItemAttributes(*removed), path);
    }
    if (!haveLocal) {
        // Hidden: deleted locally and not yet gone from the cloud.
        if (isMarkedDeleted(path))
            return fail(ENOENT, "Deleted: " + path);
    }
    // A name known nowhere (no local copy, no stored item, not in its folder's listing): the provider is
    // not asked what was just asked, only whether the name is a command or its folder is to be listed.
    // A stored item without a local copy (the items of a listing) is answered from the store at once.
    // A local copy looked at just now is not looked at again.
    const bool unstored = !known && !haveLocal;
    // A folder the cloud does not hold is never answered from a cache folder a removal left: its name is
    // looked up as one with no local copy (the folder's listing, asked anew when due).
    const bool leftOver = haveLocal && local && isLeftOverCacheFolder(path, *local, status);
    auto attributes = unstored || leftOver ? m_c.attributesDataProvider.attributesOfUnstoredItemAtPath(path)
                      : !haveLocal && local && localError == ENOENT
                          ? m_c.attributesDataProvider.attributesOfItemWithoutLocalCopyAtPath(path, *local)
                      : haveLocal && local ? m_c.attributesDataProvider.attributesOfItemWithLocalCopyAtPath(path, *local, status)
                                           : m_c.attributesDataProvider.attributesOfItemAtPath(path);
    if (!attributes && known && !haveLocal && attributes.error().domain == kPOSIXErrorDomain && attributes.error().code == ENOENT) {
        // An item whose record could not be stored (a full disk: a folder the cloud made, the items of a
        // folder listed for the first time) is known to its folder's listing only: it is answered from
        // there, as it exists, and opens as any listed item does.
        if (auto listed = recentFileSystemItemForPath(path))
            return withPermissions(recordedItemAttributes(*listed), path);
    }
    if (!attributes) {
        // Found nowhere under the given spelling, and no command either (a command answers no attributes
        // without an error, and runs at each of its look-ups). While the folder is one whose listing a
        // look-up of a missing name asks the service for (never listed, or its listing failed just now),
        // each look-up asks for itself.
        if (unstored && path == givenPath && copyChecked && attributes.error().domain == kPOSIXErrorDomain &&
            attributes.error().code == ENOENT &&
            !m_c.listingDataProvider.listsFolderForMissingName(CloudPath::parent(path))) {
            missing.path = givenPath;
            missing.process = callerProcess();
            missing.at = std::chrono::steady_clock::now();
            missing.checked.local = local;
            missing.checked.exists = false;
            missing.checked.error = localError;
            missing.error = attributes.error();
            rememberMissingName(std::move(missing));
        }
        // A name the storage does not hold, in a folder whose listing just failed: whether it exists is
        // not known.
        if ((unstored || leftOver) && attributes.error().domain == kPOSIXErrorDomain && attributes.error().code == ENOENT) {
            const auto folder = CloudPath::parent(path);
            if (auto failure = m_c.listingDataProvider.recentListingFailure(folder); failure && hasUnknownContents(folder, *failure))
                return makeUnexpected(unknownFolderContentsError(folder, *failure));
        }
        return makeUnexpected(attributes.error());
    }
    if (!*attributes)
        return fail(ENOENT, "No item at " + path);
    const auto& found = **attributes;
    const bool folder = found.fileType == S_IFDIR;
    result.type = folder ? FuseItemType::directory : FuseItemType::regular;
    result.permissions = folder ? kFolderPermissions : kFilePermissions;
    result.linkCount = folder ? 2 : 1;
    result.size = folder ? 0 : found.size.value_or(0);
    result.modificationDate = found.modificationDate.value_or(std::chrono::system_clock::time_point{});
    result.changeDate = result.modificationDate;
    result.accessDate = result.modificationDate;
    result.creationDate = found.creationDate.value_or(result.modificationDate);
    (void)userData;
    return withPermissions(std::move(result), path);
}

Expected<FuseVolumeAttributes> OrvaneFuse::attributesOfFileSystemForPath(const std::string&)
{
    FuseVolumeAttributes volume;
    struct statvfs local {};
    if (::statvfs(m_c.cacheFolder.c_str(), &local) == 0) {
        volume.blockSize = local.f_bsize;
        volume.totalBlocks = local.f_blocks;
        volume.freeBlocks = local.f_bfree;
        volume.availableBlocks = local.f_bavail;
        volume.totalNodes = local.f_files;
        volume.freeNodes = local.f_ffree;
    }
    volume.supportsExclusiveRenaming = true;
    return volume;
}

Status OrvaneFuse::setAttributes(const FuseSetAttributes& attributes, const std::string& givenPath, const UserData& userData)
{
    NameChange change(*this);
    const std::string path = knownSpelling(givenPath);
    auto record = std::dynamic_pointer_cast<DKVFSUserData>(userData);
    if (attributes.permissions)
        keepChosenMode(path, *attributes.permissions);
    if (attributes.size) {
        // A truncation works on a complete local copy: the part that is kept is downloaded first.
        if (record && record->fileHandle()) {
            if (::ftruncate(record->fileHandle()->fileDescriptor(), static_cast<off_t>(*attributes.size)) != 0)
                return fail(errno, "Truncating failed");
            if (!record->fileWritten() && !isUnwantedItem(path)) {
                record->setFileWritten(true);
                (void)noteUnreleasedWrite(path, *record);  // a note refused shows at the close
                if (m_uploading->isUploadInProgressAtPath(record->filePath()))
                    m_uploading->cancelUploadWithPath(record->filePath());
            }
        } else {
            auto item = storedItem(path, MetadataUsageContext::attributes);
            auto local = localCacheFolderPathFor(path);
            if (!local)
                return fail(EINVAL, "Refused a path that is not plain");
            if (item && item->type() == FileSystemItemType::folder)
                return fail(EISDIR, "A folder has no size");
            if (item && !hasCurrentLocalCopy(path, *item)) {
                addWriter(path);
                auto made = materializeLocalCopy(path, *item, attributes.size);
                removeWriter(path);
                if (!made)
                    return made;
            }
            if (::truncate(local->c_str(), static_cast<off_t>(*attributes.size)) != 0)
                return fail(errno, "Truncating failed");
            m_c.attributesDataProvider.clearComposedAttributesForPath(path);
            if (!isUnwantedItem(path))
                handOverToUpload(path, item ? std::optional<std::string>(item->entryID()) : std::nullopt);
        }
    }
    if (attributes.modificationDate || attributes.accessDate) {
        auto local = localCacheFolderPathFor(path);
        std::error_code code;
        if (local && std::filesystem::exists(*local, code)) {
            auto toSpec = [](const std::optional<std::chrono::system_clock::time_point>& date) {
                if (!date)
                    return timespec{0, UTIME_OMIT};
                auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(date->time_since_epoch()).count();
                return timespec{static_cast<time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
            };
            struct timespec times[2] = {toSpec(attributes.accessDate), toSpec(attributes.modificationDate)};
            (void)::utimensat(AT_FDCWD, local->c_str(), times, AT_SYMLINK_NOFOLLOW);
        } else if (attributes.modificationDate) {
            FileSystemItemAttributes set;
            set.modificationDate = attributes.modificationDate;
            if (auto item = storedItem(path, MetadataUsageContext::attributes))
                set.posixPermissions = item->attributes().posixPermissions;
            return m_c.attributesDataProvider.setAttributes(set, path);
        }
    }
    return {};
}
