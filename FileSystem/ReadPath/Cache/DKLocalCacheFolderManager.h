// The local counterpart of every cloud path of a mounted drive: the cache folder for cache copies of cloud
// files and folders, the unwanted-items folder for the temporary and system files that the unwanted-item
// validator keeps out of the cloud. Maps a cloud path to its local path (through the checked join: a path
// from the service never leaves its folder) and runs the file manager's operations on mapped paths, so
// that the cloud file system, the listing's changes and the metadata refresher work with cloud paths only.
//
// Mapped paths are remembered while the daemon has an internet connection (a bounded memo that starts
// empty at each reconnection); offline, every call maps anew.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Common/Cache/EvictableCache.h"
#include "Common/FileManager/DKFileManagerProtocol.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidator.h"

// Thread-safe: all methods (the memo locks itself and is swapped atomically; a mapping that runs while it
// is swapped stores its answer in whichever memo it read).
class DKLocalCacheFolderManager : public std::enable_shared_from_this<DKLocalCacheFolderManager> {
public:
    using PathsMemo = EvictableCache<std::string, std::filesystem::path>;

    // `unwantedCacheFolderDirectory` empty: unwanted items live in the cache folder too. `validator`
    // null: every item is wanted. `connectionMonitor` null: mapped paths are always remembered.
    static std::shared_ptr<DKLocalCacheFolderManager> localCacheFolderManager(
        std::filesystem::path cacheFolderDirectory, std::filesystem::path unwantedCacheFolderDirectory,
        std::shared_ptr<DKFileManagerProtocol> fileManager,
        std::shared_ptr<OVFileSystemUnwantedItemValidator> filesystemUnwantedItemValidator,
        const std::shared_ptr<DaemonConnectionMonitor>& connectionMonitor);

    // Creates the cache folder and the unwanted-items folder (0700, with their parents); failures are
    // left to the operations that use them.
    void buildCache();

    const std::filesystem::path& cacheFolderDirectory() const { return m_cacheFolderDirectory; }
    const std::filesystem::path& unwantedCacheFolderDirectory() const { return m_unwantedCacheFolderDirectory; }

    // The local path of a cloud path: the cache folder for the root, else the folder of its kind joined
    // with the path. None for a path that is not plain (".", ".." or NUL in a component).
    std::optional<std::filesystem::path> localCacheFolderPathFor(const std::string& cloudPath) const;
    // The folder the local copy of the path lives under (the unwanted-items folder or the cache folder).
    const std::filesystem::path& localFolderDirectoryFor(const std::string& cloudPath) const;

    // The file manager's operations on the mapped path or paths, with its results. A path that cannot be
    // mapped fails with EINVAL (false, none). Removing the root is refused (EPERM): the cache folder stays.
    Expected<FileSystemAttributes> attributesOfFileSystemForPath(const std::string& cloudPath);
    Expected<FileAttributes> attributesOfItemAtPath(const std::string& cloudPath);
    Status removeItemAtPath(const std::string& cloudPath);
    bool fileExistsAtPath(const std::string& cloudPath, bool* isDirectory = nullptr);
    Status createDirectoryAtPath(const std::string& cloudPath, bool withIntermediateDirectories,
                                 const std::optional<FileAttributes>& attributes);
    bool createFileAtPath(const std::string& cloudPath, const std::optional<std::string>& contents,
                          const std::optional<FileAttributes>& attributes);
    Status setAttributes(const FileAttributes& attributes, const std::string& cloudPath);
    Status moveItemAtPath(const std::string& source, const std::string& destination);
    Status moveItemAtPath(const std::string& source, const std::string& destination, DKFileManagerMoveOptions options);
    // The link's destination is a cloud path too, mapped like the link.
    Status createSymbolicLinkAtPath(const std::string& cloudPath, const std::string& destinationPath);
    // The local destination as stored (not mapped back).
    Expected<std::string> destinationOfSymbolicLinkAtPath(const std::string& cloudPath);

    // Mapped paths remembered now (tests).
    bool remembersPaths() const { return m_cachePaths.load() != nullptr; }

private:
    DKLocalCacheFolderManager(std::filesystem::path cacheFolderDirectory, std::filesystem::path unwantedCacheFolderDirectory,
                              std::shared_ptr<DKFileManagerProtocol> fileManager,
                              std::shared_ptr<OVFileSystemUnwantedItemValidator> filesystemUnwantedItemValidator);
    Expected<std::filesystem::path> mapped(const std::string& cloudPath) const;

    // Set once in the constructor.
    const std::filesystem::path m_cacheFolderDirectory;
    const std::filesystem::path m_unwantedCacheFolderDirectory;
    const std::shared_ptr<DKFileManagerProtocol> m_fileManager;
    const std::shared_ptr<OVFileSystemUnwantedItemValidator> m_filesystemUnwantedItemValidator;
    // Set once by the factory.
    DaemonConnectionMonitor::Token m_connectionObservationToken;
    // None while offline.
    std::atomic<std::shared_ptr<PathsMemo>> m_cachePaths;
};
