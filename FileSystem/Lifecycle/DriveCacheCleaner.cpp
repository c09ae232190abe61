#include "FileSystem/Lifecycle/DriveCacheCleaner.h"

#include <system_error>

#include "Common/Logger/Logger.h"

namespace fs = std::filesystem;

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
        if (it->is_directory(error))
            continue;
        auto relative = it->path().lexically_relative(paths.tempCacheFolder);
        auto destination = paths.cacheFolder / relative;
        std::error_code step;
        if (fs::exists(destination, step))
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
    std::error_code error;
    if (filesToUpload->empty()) {
        fs::remove_all(paths.cacheFolder, error);
        if (error)
            Logger::sharedLogger()->error("Couldn't remove .Cache directory",
                                          {{"error", error.message()}, {"cacheFolderPath", paths.cacheFolder.string()}});
        return;
    }

    bool parkedAll = true;
    for (const auto& file : *filesToUpload) {
        auto relative = safeRelativePath(file);
        if (!relative)
            continue;
        auto source = paths.cacheFolder / *relative;
        auto destination = paths.tempCacheFolder / *relative;
        std::error_code step;
        fs::create_directories(destination.parent_path(), step);
        if (step) {
            Logger::sharedLogger()->error("Couldn't create .TempCache",
                                          {{"error", step.message()},
                                           {"tempFolderPath", destination.parent_path().string()}});
        }
        if (!fs::exists(source, step))
            continue;  // a waiting file that is not cached has nothing to keep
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
