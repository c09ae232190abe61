/*
 * Maps cloud paths to local paths under one of two cache folders and passes file operations on to
 * the file manager. Each operation first goes through mapped, which turns a refused path into an
 * error before the file manager is called. The mapping itself is worked out in
 * localCacheFolderPathFor, which remembers results in a memo that the connection observer replaces
 * or removes.
 */
#include "FileSystem/ReadPath/Cache/DKLocalCacheFolderManager.h"

#include <cerrno>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "Platform/FileSystem/PosixError.h"

// Creates no folders; buildCache does that. Without a monitor, the memo made by the constructor
// stays in use for the manager's whole life.
std::shared_ptr<DKLocalCacheFolderManager> DKLocalCacheFolderManager::localCacheFolderManager(
    std::filesystem::path cacheFolderDirectory, std::filesystem::path unwantedCacheFolderDirectory,
    std::shared_ptr<DKFileManagerProtocol> fileManager,
    std::shared_ptr<OVFileSystemUnwantedItemValidator> filesystemUnwantedItemValidator,
    const std::shared_ptr<DaemonConnectionMonitor>& connectionMonitor)
{
    std::shared_ptr<DKLocalCacheFolderManager> manager(
        new DKLocalCacheFolderManager(std::move(cacheFolderDirectory), std::move(unwantedCacheFolderDirectory),
                                      std::move(fileManager), std::move(filesystemUnwantedItemValidator)));
    if (connectionMonitor) {
        // With a strong pointer, the observer would keep the manager alive for as long as the
        // callback is held.
        std::weak_ptr<DKLocalCacheFolderManager> weak = manager;
        manager->m_connectionObservationToken = connectionMonitor->observeInternetConnection([weak](const DaemonConnectionStatus& status) {
            auto current = weak.lock();
            if (!current)
                return;
            // Each reconnection starts from an empty memo; offline, nothing is remembered.
            current->m_cachePaths.store(status.hasInternetConnection() ? std::make_shared<PathsMemo>() : nullptr);
        });
    }
    DKLogInfo("Local cache directory created properly", (nlohmann::json{{"path", manager->m_cacheFolderDirectory.string()}}));
    return manager;
}

// Members are initialized in the order of their declaration, so m_cacheFolderDirectory must be
// declared before m_unwantedCacheFolderDirectory, which copies it when no second folder is given.
DKLocalCacheFolderManager::DKLocalCacheFolderManager(std::filesystem::path cacheFolderDirectory,
                                                     std::filesystem::path unwantedCacheFolderDirectory,
                                                     std::shared_ptr<DKFileManagerProtocol> fileManager,
                                                     std::shared_ptr<OVFileSystemUnwantedItemValidator> filesystemUnwantedItemValidator)
    : m_cacheFolderDirectory(std::move(cacheFolderDirectory)),
      m_unwantedCacheFolderDirectory(unwantedCacheFolderDirectory.empty() ? m_cacheFolderDirectory
                                                                          : std::move(unwantedCacheFolderDirectory)),
      m_fileManager(std::move(fileManager)),
      m_filesystemUnwantedItemValidator(std::move(filesystemUnwantedItemValidator)),
      m_cachePaths(std::make_shared<PathsMemo>())
{
}

// Each folder serves as its own root. The results are ignored, so the caller learns of no failure
// here.
void DKLocalCacheFolderManager::buildCache()
{
    (void)CachePaths::ensureFolder(m_cacheFolderDirectory, m_cacheFolderDirectory);
    (void)CachePaths::ensureFolder(m_unwantedCacheFolderDirectory, m_unwantedCacheFolderDirectory);
}

std::optional<std::filesystem::path> DKLocalCacheFolderManager::localCacheFolderPathFor(const std::string& cloudPath) const
{
    // Loaded once, so that lookup and store use the same memo: if a reconnection puts in a new one
    // meanwhile, this result goes to the old one. With no memo the path is worked out on each
    // call.
    auto memo = m_cachePaths.load();
    if (memo)
        if (auto remembered = memo->object(cloudPath))
            return std::move(*remembered);
    std::filesystem::path local;
    // join refuses an empty result, so the root needs its own branch; it maps to the ordinary
    // cache folder and is not shown to the validator.
    if (CloudPath::isRoot(cloudPath)) {  // no component
        local = m_cacheFolderDirectory;
    } else {
        // A path is unwanted when the validator gives no value for it; without a validator, none
        // is.
        const bool unwanted = m_filesystemUnwantedItemValidator &&
                              !m_filesystemUnwantedItemValidator->validatePath(cloudPath, cloudPath).has_value();
        auto joined = CachePaths::join(unwanted ? m_unwantedCacheFolderDirectory : m_cacheFolderDirectory, cloudPath);
        if (!joined)
            return std::nullopt;
        local = std::move(*joined);
    }
    if (memo)
        memo->setObject(cloudPath, local);
    return local;
}

// Derives the folder from the mapped path instead of asking the validator directly, so it follows
// what localCacheFolderPathFor answers. A refused path gets the ordinary folder. The reference is
// to a member, so it must not outlive the manager.
const std::filesystem::path& DKLocalCacheFolderManager::localFolderDirectoryFor(const std::string& cloudPath) const
{
    if (m_unwantedCacheFolderDirectory == m_cacheFolderDirectory)
        return m_cacheFolderDirectory;
    auto local = localCacheFolderPathFor(cloudPath);
    return local && CachePaths::isUnder(m_unwantedCacheFolderDirectory, *local) ? m_unwantedCacheFolderDirectory
                                                                                  : m_cacheFolderDirectory;
}

Expected<std::filesystem::path> DKLocalCacheFolderManager::mapped(const std::string& cloudPath) const
{
    if (auto local = localCacheFolderPathFor(cloudPath))
        return *local;
    return std::unexpected(posixError(EINVAL, "Refused a path component that is not plain"));
}

Expected<FileSystemAttributes> DKLocalCacheFolderManager::attributesOfFileSystemForPath(const std::string& cloudPath)
{
    return m_fileManager->attributesOfFileSystemForPath(TRY(mapped(cloudPath)));
}

Expected<FileAttributes> DKLocalCacheFolderManager::attributesOfItemAtPath(const std::string& cloudPath)
{
    return m_fileManager->attributesOfItemAtPath(TRY(mapped(cloudPath)));
}

Status DKLocalCacheFolderManager::removeItemAtPath(const std::string& cloudPath)
{
    auto local = TRY(mapped(cloudPath));
    // The cloud root maps to m_cacheFolderDirectory, and removing that would take the whole cache
    // with it. Normalizing first catches spellings such as "cache/./files" for "cache/files".
    if (local.lexically_normal() == m_cacheFolderDirectory.lexically_normal() ||
        local.lexically_normal() == m_unwantedCacheFolderDirectory.lexically_normal())
        return std::unexpected(posixError(EPERM, "Refused to remove the cache folder"));
    return m_fileManager->removeItemAtPath(local);
}

bool DKLocalCacheFolderManager::fileExistsAtPath(const std::string& cloudPath, bool* isDirectory)
{
    auto local = mapped(cloudPath);
    if (!local) {
        // Set here because the file manager is not asked, so the caller does not read a stale
        // value.
        if (isDirectory)
            *isDirectory = false;
        return false;
    }
    return m_fileManager->fileExistsAtPath(*local, isDirectory);
}

Status DKLocalCacheFolderManager::createDirectoryAtPath(const std::string& cloudPath, bool withIntermediateDirectories,
                                                        const std::optional<FileAttributes>& attributes)
{
    return m_fileManager->createDirectoryAtPath(TRY(mapped(cloudPath)), withIntermediateDirectories, attributes);
}

bool DKLocalCacheFolderManager::createFileAtPath(const std::string& cloudPath, const std::optional<std::string>& contents,
                                                 const std::optional<FileAttributes>& attributes)
{
    auto local = mapped(cloudPath);
    // A refused path and a failed creation both give false; the caller can't tell them apart.
    return local && m_fileManager->createFileAtPath(*local, contents, attributes);
}

Status DKLocalCacheFolderManager::setAttributes(const FileAttributes& attributes, const std::string& cloudPath)
{
    return m_fileManager->setAttributes(attributes, TRY(mapped(cloudPath)));
}

Status DKLocalCacheFolderManager::moveItemAtPath(const std::string& source, const std::string& destination)
{
    // Both paths are mapped before the move, so a refused one means that nothing is moved; a bad
    // source is reported before a bad destination.
    auto from = TRY(mapped(source));
    return m_fileManager->moveItemAtPath(from, TRY(mapped(destination)));
}

Status DKLocalCacheFolderManager::moveItemAtPath(const std::string& source, const std::string& destination,
                                                 DKFileManagerMoveOptions options)
{
    auto from = TRY(mapped(source));
    return m_fileManager->moveItemAtPath(from, TRY(mapped(destination)), options);
}

Status DKLocalCacheFolderManager::createSymbolicLinkAtPath(const std::string& cloudPath, const std::string& destinationPath)
{
    auto link = TRY(mapped(cloudPath));
    // The target is taken as a cloud path too, so the file manager gets a local path below a cache
    // folder, and a target with ".." is refused.
    return m_fileManager->createSymbolicLinkAtPath(link, TRY(mapped(destinationPath)));
}

Expected<std::string> DKLocalCacheFolderManager::destinationOfSymbolicLinkAtPath(const std::string& cloudPath)
{
    // The file manager's text is returned as it is, not turned back into a cloud path.
    return m_fileManager->destinationOfSymbolicLinkAtPath(TRY(mapped(cloudPath)));
}
