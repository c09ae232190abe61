// Empties a drive's cache folder at start and at unmount while keeping the files that still wait for
// upload and the symbolic links made on the drive (which exist nowhere else): those are parked in the
// drive's temporary cache folder, the cache folder is removed, and the temporary folder takes its place.
// The temporary folder is removed only once that move has succeeded, so a failure at any step never loses
// a waiting file; a temporary folder left by an interrupted run is brought back first.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Error.h"

class MetadataStorage;

//
// Before a mount the upload engine has not started yet, so the waiting files are not known: then only what
// belongs to no stored item and no recorded upload goes (removeOrphans), such as the partial copy of a
// file whose writer was killed, a download's temporary or the chunks of a file version that is gone.
//
// Stateless; runs on the caller's thread (the daemon's mounting thread or its unmount thread).
class DriveCacheCleaner {
public:
    struct Paths {
        std::filesystem::path cacheFolder;
        std::filesystem::path tempCacheFolder;
        std::string driveName;  // for the logs only
    };
    // What the cleaning before a mount keeps.
    struct Keep {
        // The cloud paths of the uploads that the upload engine's stores record (prepared uploads, files
        // handed over or noted as written in the hand-off journal). Compared without regard to letter
        // case and Unicode normalization.
        std::vector<std::string> uploads;
        // The entry id of the file item stored at a cloud path (letter case ignored); none when no file
        // item is stored there; a failure when the storage cannot tell (the path's items then stay).
        std::function<Expected<std::optional<std::string>>(const std::string& cloudPath)> storedFileEntryId;
        // Whether an item (of any kind) is stored at a cloud path (letter case ignored); a failure when the
        // storage cannot tell (the folder then stays). None: every folder stays.
        std::function<Expected<bool>(const std::string& cloudPath)> storedItemExists;
    };
    // The drive's metadata storage asked as Keep::storedFileEntryId asks (the storage outlives the function).
    static std::function<Expected<std::optional<std::string>>(const std::string& cloudPath)> storedFileEntryIds(
        MetadataStorage& storage);
    // The same storage asked as Keep::storedItemExists asks.
    static std::function<Expected<bool>(const std::string& cloudPath)> storedItems(MetadataStorage& storage);
    static constexpr const char* kDownloadCacheName = ".DownloadCache";
    static constexpr const char* kChunkCacheName = ".ChunkCache";

    // `filesToUpload`: the waiting files' paths relative to the cache folder, in list order (the links
    // found in the cache folder are kept after them); none when the
    // upload store cannot tell (the cache is then kept as it is, since any file in it may be waiting).
    // A leading "/" is dropped; paths that climb out of the cache folder are skipped. `removeTempCacheFolder`
    // removes the (now empty) temporary folder; it runs only after the move back succeeded.
    static void cleanCache(const Paths& paths, const std::optional<std::vector<std::string>>& filesToUpload,
                           const std::function<void()>& removeTempCacheFolder);

    // Removes every download temporary in ".DownloadCache" (no download runs before the mount), every
    // download folder in ".ChunkCache" ("<lower-cased path>:<entry id>") whose file version is not the
    // stored one, and every other file whose cloud path has neither a stored file item nor a recorded
    // upload. Symbolic links stay, and so do folders, except an empty one (once its orphans went) of no
    // stored item: what a removed cloud folder left, which would otherwise answer as the folder. A
    // temporary cache folder left by an interrupted run is brought back first; when that fails nothing
    // is removed. Returns the number of items removed.
    static std::size_t removeOrphans(const Paths& paths, const Keep& keep);

private:
    static bool restoreLeftoverTempCache(const Paths& paths);
    // Of `folders` (below the cache folder, each before the folders below it), the empty ones of no stored
    // item, deepest first; the number removed.
    static std::size_t removeEmptyUnstoredFolders(const Paths& paths, const Keep& keep,
                                                  const std::vector<std::filesystem::path>& folders);
    // The symbolic links below the cache folder, relative to it.
    static std::vector<std::string> symbolicLinks(const std::filesystem::path& cacheFolder);
    static std::optional<std::filesystem::path> safeRelativePath(const std::string& path);
};
