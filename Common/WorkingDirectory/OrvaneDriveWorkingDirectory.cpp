// Path strings below the support folder and the moves of older folder layouts; see the header.
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Common/FileManager/DKFileManager.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kLogsFolder = "Logs";
constexpr const char* kCacheFolder = ".Cache";
constexpr const char* kTempCacheFolder = ".TempCache";
constexpr const char* kSyncFolder = ".Sync";
constexpr const char* kUnwantedFolder = ".Unwanted";
constexpr const char* kUploadCacheFolder = ".UploadCache";
constexpr const char* kPendingUploadsFolder = "PendingUploads";
constexpr const char* kDataFolder = "data";
constexpr const char* kPrivateFolder = "Private";
constexpr const char* kCannotCreateSupportMessage = "Unable to find or create application support directory";

// The process-wide cached bases of the cache and the temporary cache. A base is the folder of one user
// below S/.Cache (or S/.TempCache); it is remembered with the support folder and the user it was made
// for, so that another user name or another support folder never gets it.
struct CachedBase {
    std::string supportFolder;
    std::string user;
    std::string base;
};

struct CacheState {
    Mutex mutex;  // guards both bases and the removal of S/.TempCache
    std::optional<CachedBase> cache GUARDED_BY(mutex);
    std::optional<CachedBase> tempCache GUARDED_BY(mutex);
};

CacheState& cacheState()
{
    static CacheState state;
    return state;
}

std::string joined(const std::string& folder, const std::string& component)
{
    if (component.empty())
        return folder;
    return (fs::path(folder) / component).string();
}

bool isPlainOrEmpty(const std::string& text)
{
    return text.empty() || ApplicationSupportPaths::isPlainComponent(text);
}

}

OrvaneDriveWorkingDirectory::OrvaneDriveWorkingDirectory(std::shared_ptr<DKFileManagerProtocol> fileManager)
    : m_fileManager(fileManager ? std::move(fileManager) : std::make_shared<DKFileManager>()),
      m_folderName(kSupportFolderName)
{
    if (auto applicationSupport = ApplicationSupportPaths::path()) {
        fs::path oldPath = *applicationSupport / kOldSupportFolderName;
        fs::path newPath = *applicationSupport / kSupportFolderName;
        if (ApplicationSupportPaths::folderExists(oldPath) && !ApplicationSupportPaths::itemExists(newPath)) {
            if (auto moved = moveItem(*m_fileManager, oldPath, newPath); !moved) {
                m_folderName = kOldSupportFolderName;
                DKLogError("Cannot rename old support directory to new one",
                           (nlohmann::json{{"error", errorMessage(moved.error())},
                                           {"oldPath", oldPath.string()},
                                           {"newPath", newPath.string()}}));
            }
        }
    }
    m_uploadDirectories = {(fs::path(m_folderName) / kUploadCacheFolder).string(),
                           (fs::path(m_folderName) / kPendingUploadsFolder).string()};
}

std::unique_ptr<OrvaneDriveWorkingDirectory> OrvaneDriveWorkingDirectory::workingDirectory(
    std::shared_ptr<DKFileManagerProtocol> fileManager)
{
    return std::make_unique<OrvaneDriveWorkingDirectory>(std::move(fileManager));
}

Status OrvaneDriveWorkingDirectory::moveItem(DKFileManagerProtocol& fileManager, const fs::path& from,
                                             const fs::path& to)
{
    if (!ApplicationSupportPaths::itemExists(from))
        return makeUnexpected(Error::make(kErrorDomain, ENOENT, "Cannot move missing item " + from.string(),
                                          {{"path", from.string()}}));
    auto parent = to.parent_path();
    if (!parent.empty() && !ApplicationSupportPaths::folderExists(parent))
        TRY(ApplicationSupportPaths::createDirectories(parent));
    // Exclusive: an item that appeared at the destination since the caller looked is kept.
    return fileManager.moveItemAtPath(from, to, DKFileManagerMoveOptions::exclusive);
}

Status OrvaneDriveWorkingDirectory::movePlainly(const fs::path& from, const fs::path& to)
{
    DKFileManager plain;  // the per-drive moves from name keys to UUID keys do not use the injected manager
    return moveItem(plain, from, to);
}

std::optional<std::string> OrvaneDriveWorkingDirectory::supportFolderPath() const
{
    auto applicationSupport = ApplicationSupportPaths::path();
    if (!applicationSupport)
        return std::nullopt;
    fs::path support = *applicationSupport / m_folderName;
    std::error_code error;
    auto status = fs::symlink_status(support, error);
    if (fs::exists(status) && !fs::is_directory(fs::status(support, error))) {
        // Something that is not a folder sits where the support folder belongs.
        if (!fs::remove(support, error) || error)
            return support.string();
    }
    if (!ApplicationSupportPaths::folderExists(support))
        (void)ApplicationSupportPaths::createDirectories(support);
    return support.string();
}

std::string OrvaneDriveWorkingDirectory::supportFolderDirectory() const
{
    return supportFolderPath().value_or(std::string());
}

std::string OrvaneDriveWorkingDirectory::plistPathWithName(const std::string& name) const
{
    return joined(supportFolderDirectory(), name + ".plist");
}

std::string OrvaneDriveWorkingDirectory::preferencesPath() const
{
    return plistPathWithName("preferences");
}

std::string OrvaneDriveWorkingDirectory::applicationSupportPathWihtName(const std::string& name) const
{
    return joined(supportFolderDirectory(), name);
}

std::optional<std::string> OrvaneDriveWorkingDirectory::logFolderDirectory() const
{
    auto logs = findOrCreateDirectory((fs::path(m_folderName) / kLogsFolder).string());
    if (!logs) {
        DKLogError(kCannotCreateSupportMessage, asLoggingParams(logs.error()));
        return std::nullopt;
    }
    return *logs;
}

std::optional<std::string> OrvaneDriveWorkingDirectory::cacheBase(CacheKind kind, const std::string& user) const
{
    if (!ApplicationSupportPaths::isPlainComponent(user))
        return std::nullopt;
    auto applicationSupport = ApplicationSupportPaths::path();
    if (!applicationSupport)
        return std::nullopt;
    std::string support = (*applicationSupport / m_folderName).string();
    auto& state = cacheState();
    MutexLock lock(state.mutex);
    auto& cached = kind == CacheKind::cache ? state.cache : state.tempCache;
    if (cached && cached->supportFolder == support && cached->user == user &&
        ApplicationSupportPaths::folderExists(cached->base))
        return cached->base;
    auto folder = findOrCreateDirectory(
        (fs::path(m_folderName) / (kind == CacheKind::cache ? kCacheFolder : kTempCacheFolder)).string());
    if (!folder)
        return std::nullopt;
    cached = CachedBase{support, user, joined(*folder, user)};
    return cached->base;
}

std::optional<std::string> OrvaneDriveWorkingDirectory::cacheFolder(CacheKind kind, const std::string& driveName,
                                                                    const std::string& driveUUID,
                                                                    const std::string& user) const
{
    if (!isPlainOrEmpty(driveName) || !isPlainOrEmpty(driveUUID))
        return std::nullopt;
    auto base = cacheBase(kind, user);
    if (!base)
        return std::nullopt;
    if (driveUUID.empty()) {
        if (driveName.empty())
            return std::nullopt;
        return joined(*base, driveName);
    }
    std::string uuidPath = joined(*base, driveUUID);
    if (driveName.empty())
        return uuidPath;
    std::string namePath = joined(*base, driveName);
    if (ApplicationSupportPaths::itemExists(namePath) && !ApplicationSupportPaths::itemExists(uuidPath))
        return movePlainly(namePath, uuidPath) ? uuidPath : namePath;
    return uuidPath;
}

std::optional<std::string> OrvaneDriveWorkingDirectory::cacheFolderDirectory(const std::string& driveName,
                                                                             const std::string& driveUUID,
                                                                             const std::string& user) const
{
    return cacheFolder(CacheKind::cache, driveName, driveUUID, user);
}

std::optional<std::string> OrvaneDriveWorkingDirectory::tempCacheFolderDirectory(const std::string& driveName,
                                                                                 const std::string& driveUUID,
                                                                                 const std::string& user) const
{
    return cacheFolder(CacheKind::tempCache, driveName, driveUUID, user);
}

void OrvaneDriveWorkingDirectory::removeTempCacheDirectory(const std::string& driveName, const std::string&,
                                                           const std::string&) const
{
    std::string relative = (fs::path(m_folderName) / kTempCacheFolder).string();
    Status removed;
    {
        MutexLock lock(cacheState().mutex);
        removed = removeDirectory(relative);
    }
    if (removed) {
        DKLogInfo(".TempCache removed successfully",
                  (nlohmann::json{{"driveName", driveName}, {"temp cache path", relative}}));
    } else {
        DKLogError("Failed to remove .TempCache", (nlohmann::json{{"driveName", driveName},
                                                                  {"temp cache path", relative},
                                                                  {"error", removed.error().description()}}));
    }
}

std::optional<std::string> OrvaneDriveWorkingDirectory::movedDriveFolder(const std::string& parentName,
                                                                         const std::string& driveName,
                                                                         const std::string& driveUUID) const
{
    if (!isPlainOrEmpty(driveName) || !isPlainOrEmpty(driveUUID))
        return std::nullopt;
    fs::path parentRelative = fs::path(m_folderName) / parentName;
    auto parent = findOrCreateDirectory(parentRelative.string());
    if (!parent) {
        DKLogError(kCannotCreateSupportMessage, asLoggingParams(parent.error()));
        return std::nullopt;
    }
    auto created = [&](const std::string& key) -> std::optional<std::string> {
        auto folder = findOrCreateDirectory((parentRelative / key).string());
        if (!folder) {
            DKLogError(kCannotCreateSupportMessage, asLoggingParams(folder.error()));
            return std::nullopt;
        }
        return *folder;
    };
    if (driveUUID.empty())
        return driveName.empty() ? std::nullopt : created(driveName);
    if (!driveName.empty()) {
        std::string namePath = joined(*parent, driveName);
        std::string uuidPath = joined(*parent, driveUUID);
        if (ApplicationSupportPaths::itemExists(namePath) && !ApplicationSupportPaths::itemExists(uuidPath))
            return movePlainly(namePath, uuidPath) ? uuidPath : created(driveName);
    }
    return created(driveUUID);
}

std::optional<std::string> OrvaneDriveWorkingDirectory::syncFoldeDirectory(const std::string& driveName,
                                                                           const std::string& driveUUID) const
{
    return movedDriveFolder(kSyncFolder, driveName, driveUUID);
}

std::optional<std::string> OrvaneDriveWorkingDirectory::unwantedFolderDirectory(const std::string& driveName,
                                                                                const std::string& driveUUID) const
{
    return movedDriveFolder(kUnwantedFolder, driveName, driveUUID);
}

std::size_t OrvaneDriveWorkingDirectory::mendPrivateModes() const
{
    auto applicationSupport = ApplicationSupportPaths::path();
    if (!applicationSupport)
        return 0;
    std::vector<fs::path> keep;
    if (auto support = supportFolderPath()) {
        keep.push_back(fs::path(*support) / kSyncFolder);
        keep.push_back(fs::path(*support) / kUnwantedFolder);
    }
    return ApplicationSupportPaths::mendPrivateModes(*applicationSupport, keep);
}

std::optional<std::string> OrvaneDriveWorkingDirectory::daemonLockFile(const std::string& driveUUID) const
{
    if (driveUUID.empty())
        return std::nullopt;
    return dbFileDirectory(kDaemonLockFileName, "", driveUUID);
}

std::optional<std::string> OrvaneDriveWorkingDirectory::dbFileDirectory(const std::string& fileName,
                                                                        const std::string& driveName,
                                                                        const std::string& driveUUID) const
{
    if (!isPlainOrEmpty(fileName) || !isPlainOrEmpty(driveName) || !isPlainOrEmpty(driveUUID))
        return std::nullopt;
    auto data = findOrCreateDirectory((fs::path(m_folderName) / kDataFolder).string());
    if (!data)
        return std::nullopt;
    if (driveUUID.empty()) {
        if (driveName.empty())
            return std::nullopt;
        return joined(joined(*data, driveName), fileName);
    }
    std::string uuidFolder = joined(*data, driveUUID);
    if (!driveName.empty() && !fileName.empty()) {
        std::string nameFile = joined(joined(*data, driveName), fileName);
        std::string uuidFile = joined(uuidFolder, fileName);
        if (ApplicationSupportPaths::itemExists(nameFile) && !ApplicationSupportPaths::itemExists(uuidFile)) {
            (void)ApplicationSupportPaths::createDirectories(uuidFolder);
            (void)movePlainly(nameFile, uuidFile);  // a failed move keeps the old file
        }
    }
    (void)ApplicationSupportPaths::createDirectories(uuidFolder);
    return joined(uuidFolder, fileName);
}

std::optional<std::string> OrvaneDriveWorkingDirectory::privateSettingsFolderDirectory(const std::string& name) const
{
    auto folder = ApplicationSupportPaths::isPlainComponent(name)
                      ? findOrCreateDirectory((fs::path(m_folderName) / kPrivateFolder / name).string())
                      : Expected<std::string>(makeUnexpected(
                            Error::make(kErrorDomain, -1, "Private settings name is not a single path component")));
    if (!folder) {
        DKLogError("Unable to find or create application private settings",
                   (nlohmann::json{{"error", folder.error().description()}, {"path", name}}));
        return std::nullopt;
    }
    return *folder;
}

std::string OrvaneDriveWorkingDirectory::uploadPathFromDirectory(std::size_t index) const
{
    return index < m_uploadDirectories.size() ? m_uploadDirectories[index] : std::string();
}

std::optional<std::string> OrvaneDriveWorkingDirectory::uploadFolderPath(std::size_t index) const
{
    return findDirectory(uploadPathFromDirectory(index));
}

std::optional<std::string> OrvaneDriveWorkingDirectory::uploadFolderPathFromDirectory(std::size_t index,
                                                                                      const std::string& driveName,
                                                                                      const std::string& driveUUID) const
{
    auto base = uploadFolderPath(index);
    if (!base)
        return std::nullopt;
    bool uuidUsable = ApplicationSupportPaths::isPlainComponent(driveUUID);
    if (index == 0)
        return uuidUsable ? std::optional(joined(*base, driveUUID)) : std::nullopt;
    if (uuidUsable && ApplicationSupportPaths::itemExists(joined(*base, driveUUID)))
        return joined(*base, driveUUID);
    if (ApplicationSupportPaths::isPlainComponent(driveName) &&
        ApplicationSupportPaths::itemExists(joined(*base, driveName)))
        return joined(*base, driveName);
    return std::nullopt;
}

bool OrvaneDriveWorkingDirectory::updateUploadDirectoriesFromOldUploadDirectory(const std::string& oldPath,
                                                                                const std::string& newPath) const
{
    if (!oldPath.empty() && !newPath.empty() && ApplicationSupportPaths::folderExists(oldPath)) {
        if (auto moved = moveItem(*m_fileManager, oldPath, newPath); !moved)
            DKLogError("Upload cache migration error", asLoggingParams(moved.error()));
    }
    auto uploadCache = findOrCreateDirectory((fs::path(m_folderName) / kUploadCacheFolder).string());
    if (!uploadCache) {
        DKLogError(kCannotCreateSupportMessage, asLoggingParams(uploadCache.error()));
        return false;
    }
    return true;
}

std::optional<std::string> OrvaneDriveWorkingDirectory::findDirectory(const std::optional<std::string>& component) const
{
    auto applicationSupport = ApplicationSupportPaths::path();
    if (!applicationSupport)
        return std::nullopt;
    return joined(applicationSupport->string(), component.value_or(std::string()));
}

Expected<std::string> OrvaneDriveWorkingDirectory::findOrCreateDirectory(
    const std::optional<std::string>& component) const
{
    auto path = findDirectory(component);
    if (!path)
        return makeUnexpected(Error::make(kErrorDomain, -1, "Find or create directory: Couldn't find paths"));
    TRY(ApplicationSupportPaths::createDirectories(*path));
    return *path;
}

Status OrvaneDriveWorkingDirectory::removeDirectory(const std::optional<std::string>& component) const
{
    auto path = findDirectory(component);
    if (!path)
        return makeUnexpected(Error::make(kErrorDomain, -1, "Remove Directory: Couldn't find paths"));
    std::error_code error;
    if (!ApplicationSupportPaths::itemExists(*path))
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    else
        fs::remove_all(*path, error);
    if (error)
        return makeUnexpected(Error::make(kErrorDomain, error.value(), "Cannot remove " + *path + ": " + error.message(),
                                          {{"path", *path}}));
    return {};
}

const std::array<std::string, OrvaneDriveWorkingDirectory::kUploadDirectoryCount>&
OrvaneDriveWorkingDirectory::listUploadDirectories() const
{
    return m_uploadDirectories;
}

const std::string& OrvaneDriveWorkingDirectory::orvaneApplicationSupportFolder() const
{
    return m_folderName;
}
