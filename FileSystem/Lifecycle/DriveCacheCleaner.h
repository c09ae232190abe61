// Empties a drive's cache folder at start and at unmount while keeping the files that still wait for
// upload: those are parked in the drive's temporary cache folder, the cache folder is removed, and the
// temporary folder takes its place. The temporary folder is removed only once that move has succeeded, so
// a failure at any step never loses a waiting file; a temporary folder left by an interrupted run is
// brought back first.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Stateless; runs on the caller's thread (the daemon's mounting thread or its unmount thread).
class DriveCacheCleaner {
public:
    struct Paths {
        std::filesystem::path cacheFolder;
        std::filesystem::path tempCacheFolder;
        std::string driveName;  // for the logs only
    };

    // `filesToUpload`: the waiting files' paths relative to the cache folder, in list order; none when the
    // upload store cannot tell (the cache is then kept as it is, since any file in it may be waiting).
    // A leading "/" is dropped; paths that climb out of the cache folder are skipped. `removeTempCacheFolder`
    // removes the (now empty) temporary folder; it runs only after the move back succeeded.
    static void cleanCache(const Paths& paths, const std::optional<std::vector<std::string>>& filesToUpload,
                           const std::function<void()>& removeTempCacheFolder);

private:
    static bool restoreLeftoverTempCache(const Paths& paths);
    static std::optional<std::filesystem::path> safeRelativePath(const std::string& path);
};
