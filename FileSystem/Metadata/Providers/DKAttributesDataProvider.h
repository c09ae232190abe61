// The attributes the file system reports for a drive path: from the local cache copy when there is one,
// else from the metadata storage (with attributes set through the file system kept in memory for items
// without a local copy); an item known nowhere lets the delegate list its parent folder and looks again.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Metadata/Providers/DKAttributesComposer.h"

class DKLogger;

// Thread-safe: all methods (the composer guards the composed attributes).
class DKAttributesDataProvider {
public:
    struct Hooks {
        // Lists the parent folder of a path; true when it did (the storage may now hold the item). False
        // when nothing was listed now (a folder whose listing is live in memory has its items stored
        // already): the storage is not asked again.
        std::function<bool(const std::string& path)> listParentPathForPath;
        // True when the path's last component is an observation command of the cloud-event manager.
        std::function<bool(const std::string& path)> handleObservationCommand;
        // The file system is about to list the folder (the cloud-event manager's recently listed folders).
        std::function<void(const std::string& path)> willRefreshDirectoryAtPath;
    };

    // `metadataDb` must outlive the provider. `cachePath`: the drive's cache folder. `logger`: the
    // provider's own ("attributesProvider.log", DKAttributesDataProviderFactory); null: the shared one.
    // `attributesComposer`: where the attributes of items without a local copy are kept; null: a new one.
    DKAttributesDataProvider(MetadataStorage& metadataDb, std::filesystem::path cachePath, Hooks hooks = {},
                             std::shared_ptr<DKLogger> logger = nullptr,
                             std::unique_ptr<DKAttributesComposer> attributesComposer = nullptr);

    // None without error: an observation command, or an item known nowhere ("NSPOSIXErrorDomain" ENOENT
    // is then the error).
    Expected<std::optional<FileSystemItemAttributes>> attributesOfItemAtPath(const std::string& path);
    // The same for a path the caller has just found to have neither a local copy nor a stored item: only
    // the steps after those two look-ups (the observation command, the parent's listing) are taken.
    Expected<std::optional<FileSystemItemAttributes>> attributesOfUnstoredItemAtPath(const std::string& path);
    // The same for a path whose local copy `checkedCopy` the caller has just found missing (lstat failed
    // with ENOENT): when that is the copy this provider reads, the stored item is asked for at once
    // without looking at the copy again; otherwise as attributesOfItemAtPath().
    Expected<std::optional<FileSystemItemAttributes>> attributesOfItemWithoutLocalCopyAtPath(
        const std::string& path, const std::filesystem::path& checkedCopy);
    // The same for a path whose local copy `checkedCopy` the caller has just looked at with lstat(),
    // which answered `status`: when that is the copy this provider reads, the attributes come from
    // `status` without a second look at the copy; otherwise as attributesOfItemAtPath().
    Expected<std::optional<FileSystemItemAttributes>> attributesOfItemWithLocalCopyAtPath(
        const std::string& path, const std::filesystem::path& checkedCopy, const struct stat& status);
    // Without a local copy the attributes of a stored item live in memory only; with one, a size
    // truncates the copy and the dates are written to it.
    Status setAttributes(const FileSystemItemAttributes& attributes, const std::string& path);
    void clearComposedAttributesForPath(const std::string& path);
    // Called before the file system lists a folder.
    void willListContentsOfDirectoryAtPath(const std::string& path);

private:
    // Step 2: the local copy at `local`, whose lstat() answered `status`.
    FileSystemItemAttributes attributesOfLocalCopy(const std::string& path, const std::filesystem::path& local,
                                                   const struct stat& status);
    // Step 3: no local copy; the stored item, else the steps for an unstored one.
    Expected<std::optional<FileSystemItemAttributes>> attributesOfStoredItemAtPath(const std::string& path);

    // Set once in the constructor.
    MetadataStorage& m_metadataDb;
    const std::filesystem::path m_cachePath;
    const Hooks m_hooks;
    const std::shared_ptr<DKLogger> m_logger;
    const std::unique_ptr<DKAttributesComposer> m_attributesComposer;
};
