// The cloud side of the mounted drive's file system: creates folders, moves and deletes items on the
// service, and reads byte ranges of files, from the local copy when it is the current version and through
// the read manager (which downloads the missing ranges) otherwise. It keeps no state of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "FileSystem/ReadPath/Cache/OrvaneFileReadManager.h"
#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Metadata/Providers/StorageWebAPI.h"
#include "Platform/Error.h"

// Thread-safe: all methods; called from the volume's request threads and the upload queues at once.
// Every cloud call blocks the calling thread until the service answers.
class OrvaneFSManager {
public:
    static constexpr const char* kErrorDomain = "com.orvane.orvanedrivefs.error";

    struct CreatedFolder {
        std::optional<std::string> entryID;
        std::optional<double> modificationDate;  // seconds since 1970, whole seconds
        // The service made the folder now (2xx): it is empty. False for one that existed already (409),
        // whose contents the service did not say.
        bool madeNow = false;
    };

    // `webAPI`, `metadataDb` and `downloadedFiles` must outlive the manager. `readManager` may be null
    // (then only local copies can be read). `cacheFolder`: the drive's cache folder, which mirrors cloud
    // paths.
    OrvaneFSManager(StorageWebAPI& webAPI, MetadataStorage& metadataDb, InMemoryDownloadedFilesDataProvider& downloadedFiles,
                    std::shared_ptr<OrvaneFileReadManager> readManager, std::filesystem::path cacheFolder);

    // The time-out of one request to the service: what a file-system call may wait for it in all.
    std::chrono::duration<double> requestTimeout() const;

    // Creates the folder in the cloud. A folder that exists already (409) counts as created. Fails with
    // kErrorDomain -1 whose localized description is the service's message, when it gives one.
    Expected<CreatedFolder> createDirectoryAtPath(const std::string& path);
    // Moves or renames the item in the cloud; the service's refusal passes through, and so does the
    // transport's error of a move the service did not answer (isUnanswered).
    Status moveItemAtPath(const std::string& source, const std::string& destination);
    // Whether a call of the service failed because the service did not answer it (a time-out, a
    // connection that failed, a request not sent for a stalled service), rather than refused it.
    static bool isUnanswered(const Error& error);
    // Deletes the item (a folder with its contents) in the cloud; a missing item (404) counts as deleted.
    // Fails with "NSPOSIXErrorDomain" EACCES when the service refuses it (401, 403), else kErrorDomain
    // with the status as code.
    Status deleteItemAtPath(const std::string& path);

    // The bytes of [offset, offset + size) of the file (fewer at its end). `isFileToBeCreated`: the file
    // exists only locally (created or being uploaded): read the local copy. `reDownload`: do not trust a
    // downloaded copy (first read after an open that asked for it). Within a file-system call, bytes that
    // only the service has are not waited for while the file's folder is stalled (the service did not
    // answer a call about it a moment ago), and a read the service left unanswered stalls the folder.
    // Bytes the chunk cache holds are read whatever the folder's state. A version recorded as downloaded
    // whose copy is gone (the cache was cleaned) is forgotten and read as one never downloaded.
    Expected<std::string> downloadFile(const std::string& path, std::int64_t offset, std::int64_t size,
                                       bool reDownload, bool isFileToBeCreated);
    bool isFileBeingDownload(const std::string& path);
    // Whether the service did not answer a file-system call's read of this version of the file a moment
    // ago (see OrvaneFileReadManager::isStalled).
    bool isReadStalled(const std::string& path, const std::string& entryId);
    // Whether a file-system call's question about the folder went unanswered a moment ago, and the note of
    // one that did (see StorageWebAPI::isStalledFolder).
    bool isStalledFolder(const std::string& folder) { return m_webAPI.isStalledFolder(folder); }
    void noteStalledFolder(const std::string& folder) { m_webAPI.noteStalledFolder(folder); }
    // Fetches the item's version at `path` whole into its cache copy (joining a download that runs) and
    // waits for the end. Success: the cache copy is that version and recorded as downloaded.
    Status downloadWholeFile(const std::string& path, const FileSystemItem& item);
    // Waits until no whole-file download of `path` runs (none may replace its cache copy afterwards), at
    // most kWholeFileDownloadsWait; false when one still runs then.
    static constexpr std::chrono::seconds kWholeFileDownloadsWait{60};
    bool waitForWholeFileDownloads(const std::string& path);
    // The bytes of [offset, offset + size) of the item's version, fetched in ranges only (no whole-file
    // download is started).
    Expected<std::string> downloadRange(const std::string& path, const FileSystemItem& item, std::int64_t offset,
                                        std::int64_t size);
    // A file moved: its download in progress and its record follow.
    void renameFileAtPath(const std::string& source, const std::string& destination);

    // The local copy of a cloud path (none for a path that does not make a safe local path).
    std::optional<std::filesystem::path> localPathFor(const std::string& path) const;
    // The failure message of a folder-creation answer's body, when it has one.
    static std::optional<std::string> failureMessage(const nlohmann::json& body);

    // Where the download engine keeps the chunks it fetched, in the cache folder, in units of this size
    // (the read path's own, OVDownloadGatewayBuilder and DownloadChunkSizeSpecifier).
    static constexpr const char* kChunkCacheFolderName = ".ChunkCache";
    static constexpr std::int64_t kChunkSize = 0x10000;

private:
    Expected<std::string> readDirectly(const std::string& path, std::int64_t offset, std::int64_t size);
    // Whether a local read failed because the copy (or a folder of its path) is not there.
    static bool isMissingCopy(const Error& error);
    // Whether the chunk cache holds every byte of [offset, offset + size) of the item's version (to the
    // file's end): the engine reads them without asking the service. Looks at the chunk files only.
    bool holdsCachedChunks(const std::string& path, const FileSystemItem& item, std::int64_t offset, std::int64_t size) const;

    // Set once in the constructor.
    StorageWebAPI& m_webAPI;
    MetadataStorage& m_metadataDb;
    InMemoryDownloadedFilesDataProvider& m_downloadedFiles;
    const std::shared_ptr<OrvaneFileReadManager> m_readManager;
    const std::filesystem::path m_cacheFolder;
};
