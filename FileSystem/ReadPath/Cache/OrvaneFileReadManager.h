// Reads byte ranges of cloud files: starts (or joins) the full download that becomes the cache copy,
// and fetches the asked range through the download engine, blocking the calling file-system thread
// until the bytes or an error arrive. Each file version has at most one full download: later reads and
// opens for writing join the running one (and can wait for its end) instead of asking the engine again.
// A read that follows the full download (a sequential reader at or just ahead of its bytes) waits for
// the bytes it needs to arrive there and reads them from the download's file (from the cache copy when
// the download has just become it) instead of asking for them again in ranged requests; a read
// elsewhere (a random reader) is fetched in ranges at once. A file the cloud no longer has (404) leaves
// the metadata storage and its folder's cached listing, and is reported to analytics as a missing file.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <shared_mutex>

#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "Modules/Download/Public/DownloadGateway.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_downloadsMutex guards the table of running full downloads; each range read
// owns its wait).
class OrvaneFileReadManager : public std::enable_shared_from_this<OrvaneFileReadManager> {
public:
    // The cache copy of a cloud path (none for a path that makes no safe local path).
    using CacheCopyPath = std::function<std::optional<std::filesystem::path>(const std::string& cloudPath)>;

    // `metadataDb` and `downloadedFiles` must outlive the manager. `cacheCopyPath` may be empty: reads that
    // come when the full download has just ended then go through the engine too.
    OrvaneFileReadManager(std::shared_ptr<download::DownloadGateway> gateway, MetadataStorage& metadataDb,
                          InMemoryDownloadedFilesDataProvider& downloadedFiles, CacheCopyPath cacheCopyPath = nullptr);

    // Set after construction; may stay unset. Must outlive the manager.
    void setListingDataProvider(DKListingDataProvider* provider) { m_listingDataProvider = provider; }
    // The cloud file at the path as its folder's listing shows it (the folder is listed when no listing of
    // it is in memory); none without a listing provider, or for an item without an entry id.
    std::optional<FileSystemItem> listedFileAtPath(const std::string& path);
    // The time-out of one request to the service ("fileSystemRequestTimeout"; none: a request's own). A
    // read made by a file-system call (StorageCallDeadline) waits for its bytes no longer than what is
    // left of it: the kernel waits for the call. Set once at mount, before the first read.
    void setRequestTimeout(std::optional<std::chrono::duration<double>> timeout) { m_requestTimeout = timeout; }
    // Whether the service did not answer a file-system call's read of this version a moment ago: the reads
    // that follow (the kernel asks again at once) answer at once, and wait for nothing else either.
    bool isStalled(const std::string& path, const std::string& entryId) { return isStalledVersion(keyFor(path, entryId)); }
    // The error of a read whose file-system call's time for the service ran out.
    static Error callTimedOutError();
    // One request's time-out: the setting, else the URL session's own.
    std::chrono::duration<double> requestTimeout() const { return m_requestTimeout.value_or(kDefaultRequestTimeout); }
    // A request's own time-out.
    static constexpr std::chrono::seconds kDefaultRequestTimeout{60};
    // The analytics facade the file-missing events go to, and the drive id they carry (the daemon's shared
    // facade and the current drive; set once at mount). Unset: nothing is reported. Must outlive the manager.
    void setAnalytics(OVAnalytics* analytics, std::string driveId);

    Expected<std::string> readFileAtPath(const std::string& path, const FileSystemItem& item, std::int64_t offset,
                                         std::int64_t size);
    // The full download of the item's version at `path`, started now or joined when one runs. The future
    // is ready when it ended: success once the copy is the cache copy and recorded as downloaded.
    std::shared_future<Status> fullDownload(const std::string& path, const FileSystemItem& item);
    // Waits until no full download of `path` (any version, letter case ignored) runs any more, or until
    // `timeout` passed; false on time-out.
    bool waitForFullDownloadsOfPath(const std::string& path, std::chrono::milliseconds timeout);
    // True for the error of a download the storage kept out of the cache (its copy in use, or no stored
    // record of the file): the reads go in ranges.
    static bool isKeptOutOfCache(const Error& error);
    // `held`, when given, is let go once the engine has taken the request (before its answer is awaited).
    Expected<std::string> randomOffsetRead(const std::string& path, std::int64_t offset, std::int64_t size,
                                           const std::string& entryId, const download::Attributes& attributes,
                                           std::shared_lock<std::shared_mutex>* held = nullptr);
    // A local file's bytes from `offset` (fewer at its end; none past it).
    static Expected<std::string> readFromFile(const std::filesystem::path& path, std::int64_t offset, std::int64_t size);
    bool isFileBeingDownload(const std::string& path);
    void renameFileAtPath(const std::string& from, const std::string& to);
    // Only a 404 is reported: one file-missing event (the drive id, the cloud path, the entry id, count 1).
    void reportErrorAsAnalyticsEvent(const Error& error, const std::string& path, const std::string& entryId);

    static download::Attributes attributesFor(const FileSystemItem& item);

    // How far ahead of a full download's bytes a read still waits for them: the first read of a version
    // only at its start, later ones within the reach of the kernel's read-ahead from the furthest read
    // that followed it.
    static constexpr std::int64_t kFollowFromStart = 128 * 1024;
    static constexpr std::int64_t kFollowAhead = 4 * 1024 * 1024;
    // A download that delivers nothing for this long is not waited for: the read asks for its range.
    static constexpr std::chrono::milliseconds kFollowStall{2000};
    // How long a read that followed the download waits for its end once the engine handed the download's
    // file over to the cache (the end follows at once): past it, the read asks for its range.
    static constexpr std::chrono::milliseconds kHandOverWait{2000};
    // How long the reads of a version whose range request timed out answer at once.
    static constexpr std::chrono::seconds kStalledVersionRetryAfter{5};
    // Range requests of file-system calls handed to the engine at once, at most.
    static constexpr unsigned kRangeRequestsWidth = 32;

private:
    // What a read made by a file-system call may still wait for the service (what is left of the call's
    // one request time-out, counted from its first wait); none once the call's time is up; no bound
    // outside a call (a read in the background waits for the engine's own time-outs).
    std::optional<std::chrono::duration<double>> callTimeLeft() const;
    std::optional<std::chrono::duration<double>> m_requestTimeout;  // set once at mount

    struct FullDownload {
        std::string path;  // cloud path; follows renames (guarded by m_downloadsMutex)
        std::string entryId;
        std::promise<Status> promise;
        std::shared_future<Status> done;
        // Held shared by range reads that joined this download while they hand their request to the
        // engine, exclusively by the download's end before the engine forgets the download: a joined read
        // always finds it there. A plain std::shared_mutex: it guards no data, and a read's shared hold is
        // let go inside randomOffsetRead (its `held`), which the annotated scoped locks cannot express.
        std::shared_mutex handingOver;
        // The bytes the download has written to its file, in file order, and whether its completion ran;
        // `progressed` is told of both.
        Mutex progressMutex;
        std::condition_variable_any progressed;
        std::int64_t received GUARDED_BY(progressMutex) = 0;
        bool ended GUARDED_BY(progressMutex) = false;
        std::int64_t followedTo GUARDED_BY(progressMutex) = 0;  // the furthest end of the reads that followed the download
    };
    // Waits while the read of offset..end (within the file's size) follows the download and its bytes
    // are still to come: until the download's file has them, the download ended, or it stalled. True when
    // the read followed it.
    bool followDownload(FullDownload& download, std::int64_t offset, std::int64_t end, std::int64_t fileSize) const;
    // Whether the download's file holds the bytes before `end` (a range ending there can be read from it).
    static bool holdsBytesTo(FullDownload& download, std::int64_t end);
    // Waits for the download's end, no longer than kHandOverWait and half of what is left of the file-system
    // call's time; true once it ended.
    bool waitForEnd(FullDownload& download) const;
    // The running full download of the item's version, started when none runs; none when that version is
    // already the recorded cache copy.
    std::shared_ptr<FullDownload> joinOrStart(const std::string& path, const FileSystemItem& item);
    static std::string keyFor(const std::string& path, const std::string& entryId);
    std::string currentPath(const FullDownload& download);
    void endFullDownload(const std::shared_ptr<FullDownload>& download);
    void handleMissingFile(const std::string& path);
    void fullDownloadFinished(const std::string& path, const std::string& entryId, download::DownloadInfoPtr info,
                              std::optional<Error> error);

    // Set once in the constructor.
    const std::shared_ptr<download::DownloadGateway> m_gateway;
    // Hands the range requests of file-system calls to the engine, which may wait for the service before
    // it takes one: the call waits for it no longer than its time.
    const std::shared_ptr<DispatchQueue> m_rangeRequests;
    const CacheCopyPath m_cacheCopyPath;
    MetadataStorage& m_metadataDb;
    InMemoryDownloadedFilesDataProvider& m_downloadedFiles;
    std::atomic<DKListingDataProvider*> m_listingDataProvider{nullptr};
    // Guards the two analytics fields (set at mount, read on the engine's and the file system's threads).
    // The versions ("path:entryId", keyFor) whose range request of a file-system call went unanswered, and
    // until when the calls after it answer at once (the kernel retries a failed read-ahead page by page:
    // each would wait the whole time again). Reads of what is cached locally are not held back.
    bool isStalledVersion(const std::string& key);
    void noteStalledVersion(const std::string& key);
    Mutex m_stalledMutex;
    std::map<std::string, std::chrono::steady_clock::time_point> m_stalledVersions GUARDED_BY(m_stalledMutex);

    Mutex m_analyticsMutex;
    OVAnalytics* m_analytics GUARDED_BY(m_analyticsMutex) = nullptr;
    std::string m_driveId GUARDED_BY(m_analyticsMutex);
    // Also guards each running download's `path` (which the analysis cannot tie to this mutex).
    Mutex m_downloadsMutex;
    // Running full downloads by lowercased path and entry id.
    std::map<std::string, std::shared_ptr<FullDownload>> m_fullDownloads GUARDED_BY(m_downloadsMutex);
};
