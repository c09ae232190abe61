#include "FileSystem/Lifecycle/DriveCacheCleaner.h"

#include <set>
#include <system_error>

#include "Common/Logger/Logger.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Metadata/MetadataStorageError.h"

namespace fs = std::filesystem;

std::function<Expected<bool>(const std::string& cloudPath)> DriveCacheCleaner::storedItems(MetadataStorage& storage)
{
    return [&storage](const std::string& cloudPath) -> Expected<bool> {
        auto item = storage.itemAtPath(cloudPath, MetadataUsageContext::other);
        if (!item) {
            if (MetadataStorageError::isFileAtPathNotFound(item.error()))
                return false;
            return std::unexpected(item.error());
        }
        return true;
    };
}

std::function<Expected<std::optional<std::string>>(const std::string& cloudPath)> DriveCacheCleaner::storedFileEntryIds(
    MetadataStorage& storage)
{
    return [&storage](const std::string& cloudPath) -> Expected<std::optional<std::string>> {
        auto item = storage.itemAtPath(cloudPath, MetadataUsageContext::other);
        if (!item) {
            if (MetadataStorageError::isFileAtPathNotFound(item.error()))
                return std::optional<std::string>();
            return std::unexpected(item.error());
        }
        if (item->type() != FileSystemItemType::file)
            return std::optional<std::string>();
        return std::optional<std::string>(item->entryID());
    };
}

std::optional<fs::path> DriveCacheCleaner::safeRelativePath(const std::string& path)
{
    // Cloud-style entries begin with "/": they are relative to the cache folder all the same.
    fs::path relative = fs::path(path).relative_path().lexically_normal();
    if (relative.empty() || relative == ".")
        return std::nullopt;
    for (const auto& component : relative)
        if (component == "..")
            return std::nullopt;
    return relative;
}

std::vector<std::string> DriveCacheCleaner::symbolicLinks(const fs::path& cacheFolder)
{
    std::vector<std::string> links;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(cacheFolder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code step;
        if (fs::is_symlink(it->symlink_status(step)))
            links.push_back(it->path().lexically_relative(cacheFolder).generic_string());
    }
    return links;
}

bool DriveCacheCleaner::restoreLeftoverTempCache(const Paths& paths)
{
    std::error_code error;
    if (!fs::is_directory(paths.tempCacheFolder, error))
        return true;
    // A run that stopped between parking the waiting files and moving them back left them here: put
    // every file back into the cache folder (a file already there wins: it is the newer copy).
    bool restored = true;
    for (auto it = fs::recursive_directory_iterator(paths.tempCacheFolder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // A link is moved as itself, whatever it points at.
        std::error_code step;
        if (fs::is_directory(it->symlink_status(step)))
            continue;
        auto relative = it->path().lexically_relative(paths.tempCacheFolder);
        auto destination = paths.cacheFolder / relative;
        if (fs::exists(fs::symlink_status(destination, step)))
            continue;
        fs::create_directories(destination.parent_path(), step);
        fs::rename(it->path(), destination, step);
        if (step) {
            restored = false;
            Logger::sharedLogger()->error("Couldn't move file from .TempCache to .Cache",
                                          {{"error", step.message()},
                                           {"sourcePath", it->path().string()},
                                           {"destinationPath", destination.string()}});
        }
    }
    return restored && !error;
}

void DriveCacheCleaner::cleanCache(const Paths& paths, const std::optional<std::vector<std::string>>& filesToUpload,
                                   const std::function<void()>& removeTempCacheFolder)
{
    Logger::sharedLogger()->info("Cleaning Cache for drive.", {{"drivename", paths.driveName}});
    if (paths.cacheFolder.empty() || paths.tempCacheFolder.empty())
        return;
    if (!restoreLeftoverTempCache(paths)) {
        Logger::sharedLogger()->error("Cache kept: files of an earlier cleaning are still in .TempCache",
                                      {{"tempCachePath", paths.tempCacheFolder.string()}});
        return;
    }
    if (!filesToUpload) {
        Logger::sharedLogger()->warning("Cache kept: the files waiting for upload are not known",
                                        {{"drivename", paths.driveName}});
        return;
    }
    // The symbolic links made on the drive live only here: they stay beside the waiting files.
    std::vector<std::string> kept = *filesToUpload;
    for (auto& link : symbolicLinks(paths.cacheFolder))
        kept.push_back(std::move(link));
    std::error_code error;
    if (kept.empty()) {
        fs::remove_all(paths.cacheFolder, error);
        if (error)
            Logger::sharedLogger()->error("Couldn't remove .Cache directory",
                                          {{"error", error.message()}, {"cacheFolderPath", paths.cacheFolder.string()}});
        return;
    }

    bool parkedAll = true;
    for (const auto& file : kept) {
        auto relative = safeRelativePath(file);
        if (!relative)
            continue;
        auto source = paths.cacheFolder / *relative;
        auto destination = paths.tempCacheFolder / *relative;
        std::error_code step;
        // Looked at first: the folders made for a waiting file that is not cached would come back into
        // the cache empty, where a folder removed from the cloud would still answer.
        if (!fs::exists(fs::symlink_status(source, step)))
            continue;  // a waiting file that is not cached has nothing to keep
        fs::create_directories(destination.parent_path(), step);
        if (step) {
            Logger::sharedLogger()->error("Couldn't create .TempCache",
                                          {{"error", step.message()},
                                           {"tempFolderPath", destination.parent_path().string()}});
        }
        fs::rename(source, destination, step);
        if (step) {
            parkedAll = false;
            Logger::sharedLogger()->error("Couldn't move file from .Cache to .TempCache",
                                          {{"error", step.message()},
                                           {"sourcePath", source.string()},
                                           {"destinationPath", destination.string()}});
        }
    }
    if (!parkedAll) {
        // Removing the cache now would delete a waiting file that stayed in it; put the parked ones back.
        restoreLeftoverTempCache(paths);
        return;
    }

    bool parkedAny = fs::exists(paths.tempCacheFolder, error);
    fs::remove_all(paths.cacheFolder, error);
    if (error) {
        Logger::sharedLogger()->error("Couldn't remove .Cache directory",
                                      {{"error", error.message()}, {"cacheFolderPath", paths.cacheFolder.string()}});
        restoreLeftoverTempCache(paths);
        return;
    }
    if (!parkedAny)
        return;  // none of the waiting files was in the cache
    fs::create_directories(paths.cacheFolder.parent_path(), error);
    fs::rename(paths.tempCacheFolder, paths.cacheFolder, error);
    if (error) {
        // The waiting files stay in the temporary folder; the next start brings them back.
        Logger::sharedLogger()->error("Couldn't move files from .TempCache to .Cache",
                                      {{"error", error.message()},
                                       {"tempCachePath", paths.tempCacheFolder.string()},
                                       {"cacheFolderPath", paths.cacheFolder.string()}});
        return;
    }
    if (removeTempCacheFolder)
        removeTempCacheFolder();
}

namespace {

// Paths compared without regard to letter case and Unicode normalization (the service's name rules).
std::string comparable(const std::string& cloudPath) { return Unicode::lowercasedPrecomposed(cloudPath); }

// What the metadata tells of a cache path: a stored file with its entry id, nothing stored, or no answer.
struct Stored {
    bool known = true;
    std::optional<std::string> entryId;
};

bool holdsFolders(const fs::path& folder)
{
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
        if (it->is_directory(error))
            return true;
    return false;
}

}  // namespace

std::size_t DriveCacheCleaner::removeEmptyUnstoredFolders(const Paths& paths, const Keep& keep,
                                                          const std::vector<fs::path>& folders)
{
    if (!keep.storedItemExists)
        return 0;
    auto stored = [&](const std::string& cloudPath) {
        auto precomposed = Unicode::precomposed(cloudPath);
        for (const auto& spelling : {cloudPath, precomposed}) {
            auto found = keep.storedItemExists(spelling);
            if (!found || *found)
                return true;  // without an answer the folder stays
            if (precomposed == cloudPath)
                break;
        }
        return false;
    };
    // Deepest first: a folder that held only such folders is empty once they went.
    std::size_t removed = 0;
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        std::error_code step;
        if (!fs::is_empty(*folder, step) || step)
            continue;
        const auto cloudPath = "/" + folder->lexically_relative(paths.cacheFolder).generic_string();
        if (stored(cloudPath))
            continue;
        if (!fs::remove(*folder, step) || step) {
            Logger::sharedLogger()->error("Couldn't remove an empty cache folder that belongs to no item",
                                          {{"error", step.message()}, {"path", folder->string()}});
            continue;
        }
        ++removed;
    }
    return removed;
}

std::size_t DriveCacheCleaner::removeOrphans(const Paths& paths, const Keep& keep)
{
    Logger::sharedLogger()->info("Cleaning Cache for drive.", {{"drivename", paths.driveName}});
    std::error_code error;
    if (paths.cacheFolder.empty() || paths.tempCacheFolder.empty() || !fs::is_directory(paths.cacheFolder, error))
        return 0;
    if (!restoreLeftoverTempCache(paths)) {
        Logger::sharedLogger()->error("Cache kept: files of an earlier cleaning are still in .TempCache",
                                      {{"tempCachePath", paths.tempCacheFolder.string()}});
        return 0;
    }
    std::set<std::string> uploads;
    for (const auto& upload : keep.uploads)
        uploads.insert(comparable("/" + fs::path(upload).relative_path().generic_string()));
    // Without an answer from the storage, nothing at the path counts as an orphan.
    auto stored = [&](const std::string& cloudPath) -> Stored {
        if (!keep.storedFileEntryId)
            return {false, std::nullopt};
        auto precomposed = Unicode::precomposed(cloudPath);
        for (const auto& spelling : {cloudPath, precomposed}) {
            auto found = keep.storedFileEntryId(spelling);
            if (!found)
                return {false, std::nullopt};
            if (*found)
                return {true, *found};
            if (precomposed == cloudPath)
                break;
        }
        return {};
    };

    // Gathered first and removed after the walk, which then never meets a removed entry.
    std::vector<fs::path> orphans;
    std::vector<fs::path> folders;  // in the walk's order: each before the folders below it
    const auto downloadCache = paths.cacheFolder / kDownloadCacheName;
    const auto chunkCache = paths.cacheFolder / kChunkCacheName;
    for (auto it = fs::recursive_directory_iterator(paths.cacheFolder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const auto& path = it->path();
        std::error_code step;
        const auto status = it->symlink_status(step);
        if (step || fs::is_symlink(status))
            continue;
        if (path == downloadCache || path == chunkCache)
            continue;
        const auto parent = path.parent_path();
        if (parent == downloadCache) {
            orphans.push_back(path);
            it.disable_recursion_pending();
            continue;
        }
        const auto relative = path.lexically_relative(paths.cacheFolder).generic_string();
        if (relative.starts_with(std::string(kChunkCacheName) + "/")) {
            const auto name = path.filename().string();
            const auto colon = name.rfind(':');
            // A download's folder holds only its chunk files; a folder of the path above it may have a
            // colon in its name as well.
            if (fs::is_directory(status) && colon != std::string::npos && !holdsFolders(path)) {
                // One file version's chunks: they stay while that version is the stored one.
                const auto chunkRelative = path.lexically_relative(chunkCache).generic_string();
                const auto cut = chunkRelative.size() - (name.size() - colon);
                const auto cloudPath = "/" + chunkRelative.substr(0, cut);
                const auto entryId = name.substr(colon + 1);
                auto version = stored(cloudPath);
                if (version.known && version.entryId != entryId)
                    orphans.push_back(path);
                it.disable_recursion_pending();
            } else if (!fs::is_directory(status)) {
                orphans.push_back(path);  // a file outside any download's folder
            }
            continue;
        }
        if (fs::is_directory(status)) {
            folders.push_back(path);
            continue;
        }
        if (!fs::is_regular_file(status))
            continue;
        const auto cloudPath = "/" + relative;
        if (uploads.contains(comparable(cloudPath)))
            continue;
        if (auto item = stored(cloudPath); !item.known || item.entryId)
            continue;
        orphans.push_back(path);
    }
    if (error) {
        // A walk that could not see everything still removes only what it found to be an orphan.
        Logger::sharedLogger()->warning("Couldn't walk the whole .Cache directory",
                                        {{"error", error.message()}, {"cacheFolderPath", paths.cacheFolder.string()}});
    }
    std::size_t removed = 0;
    for (const auto& orphan : orphans) {
        std::error_code step;
        fs::remove_all(orphan, step);
        if (step) {
            Logger::sharedLogger()->error("Couldn't remove a cache item that belongs to no item",
                                          {{"error", step.message()}, {"path", orphan.string()}});
            continue;
        }
        ++removed;
    }
    removed += removeEmptyUnstoredFolders(paths, keep, folders);
    if (removed > 0)
        Logger::sharedLogger()->info("Removed cache items that belong to no item and no upload",
                                     {{"drivename", paths.driveName}, {"count", std::to_string(removed)}});
    return removed;
}
