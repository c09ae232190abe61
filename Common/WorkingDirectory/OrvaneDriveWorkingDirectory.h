// The path strings every process uses to find what it shares with the others below the support folder
// S = <application-support folder>/"OrvaneConnect": logs, per-drive cache, temporary-cache, sync, unwanted,
// upload and database folders, private settings and the property-list files. It also moves per-drive
// folders from their older name-keyed form to the UUID-keyed form, and renames the support folder of
// installations made before the product rename ("Orvane Drive").
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Common/FileManager/DKFileManagerProtocol.h"
#include "Platform/Error.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

// Plain object built by each consumer; it keeps only its construction state and its file manager.
// Thread-safe: all methods (several processes run them on the same folders). One process-wide lock guards the cached cache and
// temporary-cache bases and the removal of S/".TempCache".
// Names given for drives, users and settings must be single path components: an operation answers
// nothing when one is not (see ApplicationSupportPaths::isPlainComponent).
class OrvaneDriveWorkingDirectory {
public:
    static constexpr const char* kSupportFolderName = ApplicationSupportPaths::kSupportFolderName;
    static constexpr const char* kOldSupportFolderName = ApplicationSupportPaths::kOldSupportFolderName;
    static constexpr std::size_t kUploadDirectoryCount = 2;
    static constexpr const char* kErrorDomain = ApplicationSupportPaths::kErrorDomain;
    // The lock file a drive's daemon holds for its whole life, beside the drive's databases.
    static constexpr const char* kDaemonLockFileName = "OrvaneDriveFS.lock";

    // Renames <application support>/"Orvane Drive" to "OrvaneConnect" with the file manager when only the
    // former exists; when that move fails this object keeps answering paths below "Orvane Drive". A null
    // file manager means a `DKFileManager`.
    explicit OrvaneDriveWorkingDirectory(std::shared_ptr<DKFileManagerProtocol> fileManager = nullptr);
    static std::unique_ptr<OrvaneDriveWorkingDirectory> workingDirectory(
        std::shared_ptr<DKFileManagerProtocol> fileManager = nullptr);

    // S, made sure to be a folder (a plain file in its place is removed). Empty when the machine gives
    // no application-support folder.
    std::string supportFolderDirectory() const;
    // S/<name>.plist; creates S.
    std::string plistPathWithName(const std::string& name) const;
    // S/preferences.plist; creates S.
    std::string preferencesPath() const;
    // S/<name>; creates S.
    std::string applicationSupportPathWihtName(const std::string& name) const;
    // S/Logs, created; nothing on failure (logged).
    std::optional<std::string> logFolderDirectory() const;

    // S/.Cache/<user>/<drive UUID> (S/.Cache/<user>/<drive name> without a UUID). A name-keyed folder
    // is moved to the UUID key. Only S/.Cache is created.
    std::optional<std::string> cacheFolderDirectory(const std::string& driveName, const std::string& driveUUID,
                                                    const std::string& user) const;
    // The same below S/.TempCache.
    std::optional<std::string> tempCacheFolderDirectory(const std::string& driveName, const std::string& driveUUID,
                                                        const std::string& user) const;
    // Removes S/.TempCache with the temporary caches of every drive; logs the outcome. The drive name
    // only goes into the log.
    void removeTempCacheDirectory(const std::string& driveName, const std::string& driveUUID,
                                  const std::string& user) const;

    // S/.Sync/<drive UUID>, created (name-keyed folder moved to the UUID key).
    std::optional<std::string> syncFoldeDirectory(const std::string& driveName, const std::string& driveUUID) const;
    // S/.Unwanted/<drive UUID>, created (name-keyed folder moved to the UUID key).
    std::optional<std::string> unwantedFolderDirectory(const std::string& driveName,
                                                       const std::string& driveUUID) const;
    // S/data/<drive UUID>/<file name>; S/data/<drive UUID> is created; a name-keyed file is moved. An
    // empty file name answers the drive's database folder.
    std::optional<std::string> dbFileDirectory(const std::string& fileName, const std::string& driveName,
                                               const std::string& driveUUID) const;
    // S/data/<drive UUID>/kDaemonLockFileName (the folder is created); nothing for a UUID that is not
    // one plain, non-empty name.
    std::optional<std::string> daemonLockFile(const std::string& driveUUID) const;
    // Makes the application-support folder and what it holds private to the user (folders 0700, files
    // without group and other bits), for installations made before their items were created so; the
    // local copies below S/.Sync and S/.Unwanted keep their own modes (the drive shows them). Answers how
    // many items were changed.
    std::size_t mendPrivateModes() const;
    // S/Private/<name>, created; nothing on failure (logged).
    std::optional<std::string> privateSettingsFolderDirectory(const std::string& name) const;

    // Upload folders relative to the application-support folder: index 0 "<folder>/.UploadCache"
    // (current), index 1 "<folder>/PendingUploads" (older); the empty text for any other index.
    std::string uploadPathFromDirectory(std::size_t index) const;
    // <application support>/uploadPathFromDirectory(index); not created.
    std::optional<std::string> uploadFolderPath(std::size_t index) const;
    // Index 0: the UUID folder below the current upload folder (existing or not). Other indexes: the UUID
    // folder, else the name folder, of the older upload folder when it exists; else nothing.
    std::optional<std::string> uploadFolderPathFromDirectory(std::size_t index, const std::string& driveName,
                                                             const std::string& driveUUID) const;
    // Moves the drive's older upload folder to its current place with the file manager, then makes sure S/.UploadCache exists;
    // true when it does.
    bool updateUploadDirectoriesFromOldUploadDirectory(const std::string& oldPath, const std::string& newPath) const;

    // <application support>/<component>; nothing when the machine gives no application-support folder.
    std::optional<std::string> findDirectory(const std::optional<std::string>& component) const;
    // The same path, created with its missing parents (0700).
    Expected<std::string> findOrCreateDirectory(const std::optional<std::string>& component) const;
    // Removes the item at that path with all its contents; fails when nothing is there.
    Status removeDirectory(const std::optional<std::string>& component) const;

    const std::array<std::string, kUploadDirectoryCount>& listUploadDirectories() const;
    // "OrvaneConnect", or "Orvane Drive" when the rename at construction failed.
    const std::string& orvaneApplicationSupportFolder() const;

private:
    enum class CacheKind { cache, tempCache };
    std::optional<std::string> supportFolderPath() const;
    std::optional<std::string> cacheBase(CacheKind kind, const std::string& user) const;
    std::optional<std::string> cacheFolder(CacheKind kind, const std::string& driveName, const std::string& driveUUID,
                                           const std::string& user) const;
    std::optional<std::string> movedDriveFolder(const std::string& parentName, const std::string& driveName,
                                                const std::string& driveUUID) const;

    // Moves an existing item to a free destination whose missing parents are created (0700) first.
    static Status moveItem(DKFileManagerProtocol& fileManager, const std::filesystem::path& from,
                           const std::filesystem::path& to);
    // The same with a plain `DKFileManager`.
    static Status movePlainly(const std::filesystem::path& from, const std::filesystem::path& to);

    // Set once in the constructor.
    std::shared_ptr<DKFileManagerProtocol> m_fileManager;
    std::string m_folderName;
    std::array<std::string, kUploadDirectoryCount> m_uploadDirectories;
};
