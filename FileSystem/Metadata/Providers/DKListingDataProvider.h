// What a cloud folder contains: served from a 10-second memory cache, else asked of the cloud with the
// folder's last ETag (a 304 is answered from the metadata storage), and every fresh listing merged into
// the storage. Upload placeholders are laid over every listing.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/Cache/DKCacheTimeBasedExpirationPolicy.h"
#include "Common/Cache/DKPathsBasedCache.h"
#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Metadata/Providers/DKListing.h"
#include "FileSystem/Metadata/Providers/ListingDataProviderDelegate.h"
#include "FileSystem/Metadata/Providers/StorageWebAPI.h"
#include "Platform/Dispatch/Mutex.h"

class DKLogger;
class DKListingNetworkAnalytics;
class DKTimeProfiler;
class OVAnalytics;

// Thread-safe: all methods; listings run on the callers' threads, many at once, without a lock of their
// own (the caches lock themselves; placeholders are touched only under m_uploadMutex).
class DKListingDataProvider {
public:
    static constexpr const char* kErrorDomain = "com.orvane.orvanedrivefs.error";
    static constexpr int kNetworkUnreachableCode = -1009;
    static constexpr int kListingBrokenCode = -1;  // a 200 without a listing body
    static constexpr std::chrono::seconds kListingLifetime{10};
    // A failed listing of a folder the storage does not hold is answered again, without asking, for this
    // long: the several look-ups of one file-system call wait for a stalled service once, not once each.
    static constexpr std::chrono::seconds kFailedListingLifetime{2};
    // The service's spellings kept in memory are dropped whole past this many, and with them the ETags:
    // every folder is then listed in full again (a 304 answer carries no names), so that a name the
    // service keeps decomposed is never listed composed from the storage.
    static constexpr std::size_t kServiceNamesLimit = 200000;
    using Now = DKCacheTimeBasedExpirationPolicy<DKListing>::Now;

    struct Dependencies {
        StorageWebAPI& apiClient;                        // outlives the provider
        MetadataStorage& metadataDb;                     // outlives the provider
        std::string userName;                            // the account's user name
        std::string cloudStartPath = "/";                // the drive's start path in the cloud
        ListingDataProviderDelegate* delegate = nullptr;         // optional; outlives the provider
        DKPathDeleteContainerProtocol* pathDeleteContainer = nullptr;      // optional; outlives the provider
        OVFileHandleProvider* fileHandleProvider = nullptr;      // optional; outlives the provider
        Now now = {};                                    // the clock of the listing cache (tests)
        // The provider's own logger ("listingDataProvider.log", DKListingDataProviderFactory); null: the
        // shared one.
        std::shared_ptr<DKLogger> logger = nullptr;
        // Fed the duration of every folder listing the cloud answered; null: none. The clock is `now`.
        std::shared_ptr<DKListingNetworkAnalytics> networkAnalytics = nullptr;
        // Where the listing timings go every 15 minutes (a listing-performance event of `driveId`); null:
        // no timings are kept. Outlives the provider.
        OVAnalytics* analytics = nullptr;
        std::string driveId = {};
        // How many of the service's own spellings are kept in memory (tests make it small).
        std::size_t serviceNamesLimit = kServiceNamesLimit;
    };
    static constexpr std::chrono::seconds kTimingReportInterval{900};

    explicit DKListingDataProvider(Dependencies dependencies);

    // The folder's listing (a copy the caller may change), or none. `error` is set for an unreachable
    // network ("com.orvane.orvanedrivefs.error" -1009), with the cached or stored listing; for a folder
    // the service refuses to list (code 403, the service's message), with no listing: the stored items
    // stay in the storage but are not served; and for a failed cloud call (a server error, a broken
    // connection; not a 404) while the storage does not hold the folder (no rows, no stored listing), with
    // no listing and the call's error. A failed call for a folder the storage holds serves the storage.
    std::optional<DKListing> contentsOfDirectoryAtPath(const std::string& path, std::optional<Error>& error);
    // The item at the path as its parent folder's listing shows it (a placeholder over the cloud's item),
    // found in the cached listing without copying it; with no live cached listing the folder is listed
    // (and cached) exactly as contentsOfDirectoryAtPath does. Paths compare without regard to case;
    // `error` as for contentsOfDirectoryAtPath.
    std::optional<FileSystemItem> fileSystemItemAtPath(const std::string& path, std::optional<Error>& error);
    // Whether the folder was listed for the caller: true at once while its cached listing lives (nothing
    // is copied); false without asking anything when it was listed before (isPathListed: the storage
    // holds what it had); otherwise the folder is listed exactly as contentsOfDirectoryAtPath does.
    bool listFolderIfNeeded(const std::string& folder);
    // For a look-up of a name the storage does not hold: true only when the folder was listed now (the
    // storage may hold the name since). A folder whose cached listing lives, or that was listed before,
    // is not listed: the storage holds what it had. Otherwise as listFolderIfNeeded.
    bool listFolderForMissingName(const std::string& folder);
    // Whether listFolderForMissingName would ask the service now: the folder's listing is neither in
    // memory nor was it ever listed (a listing that failed is asked for again at the next missing name).
    bool listsFolderForMissingName(const std::string& folder);
    // The error of the folder's listing that failed a moment ago (within kFailedListingLifetime) while the
    // storage did not hold the folder: contentsOfDirectoryAtPath answers it again without asking. None
    // otherwise. Asks nothing.
    std::optional<Error> recentListingFailure(const std::string& path);
    // Forgets the ETags at and below the folder, then lists it.
    std::optional<DKListing> excludedContentsOfDirectoryAtPath(const std::string& path, std::optional<Error>& error);
    bool isPathListed(const std::string& path);
    void clearCacheForPath(const std::string& path);
    void updateEntryIDForPath(const std::string& path, const std::string& entryId);
    bool insertFileSystemItem(const FileSystemItem& item, const std::string& folderPath);
    // A folder the service has just made (it is empty): an empty listing of it lives in memory as a
    // listing the cloud answered would, so that the look-ups of the names an unpacking program makes in
    // it at once ask nothing. A live listing of the folder is kept as it is.
    void insertCreatedFolderListing(const std::string& folderPath);

    // Upload placeholders.
    bool insertUploadFileSystemItem(const FileSystemItem& item, const std::string& folderPath);
    std::optional<FileSystemItem> uploadFileSystemItemAtPath(const std::string& path);
    void removeUploadForPath(const std::string& path);
    void removeUploadsForItems(const MetadataItemSet& items, const std::string& folderPath);
    std::vector<std::string> uploadPathsForPath(const std::string& folderPath);

    // The connection changed: the next listing starts with empty caches; a change of the hybrid
    // connection cancels the running listings.
    void connectionStateChanged(bool networkReachable, bool hybridConnected);

    // Reports the listing timings now (the volume is about to be unmounted), as the 15-minute report does.
    void handleUnmountNotification();

    // The name of the item at the (composed) path as the service spells it, when the service keeps it in
    // another form than the composed one the cloud paths use (a name made decomposed); none otherwise, or
    // when no full listing of its folder (a 304 answer carries no names) was answered since the provider
    // was made.
    std::optional<std::string> serviceNameForPath(const std::string& path) const;

    // The items of a cloud folder listing's body ("files" and "folders"), as every listing reads them:
    // paths composed, entries that are not plain names directly in `path` left out (the first few of them
    // kept in `dropped`). `parentId` is given to every item. `observe` (may be empty) sees each item kept,
    // with the path as the service spelled it and the body's entry. Touches nothing.
    struct ParsedListing {
        MetadataItemSet items;
        std::vector<std::string> dropped;
        std::size_t droppedCount = 0;
    };
    using EntryObserver = std::function<void(const std::string& listedPath, const FileSystemItem& item, const nlohmann::json& entry)>;
    static ParsedListing parsedListing(const nlohmann::json& body, const std::string& path, const std::string& parentId,
                                       const EntryObserver& observe = nullptr);

    // Internal steps, public for the refresher.
    DKListing listingWithDictionary(const nlohmann::json& body, const std::string& path,
                                    const std::optional<std::string>& etag);
    // Merges the cloud's listing into the storage in one transaction; `stored` (when given) tells whether
    // that transaction went in.
    DKListing buildListingWithDictionary(const nlohmann::json& body, const std::string& path,
                                         const std::optional<std::string>& etag, bool* stored = nullptr);

private:
    std::optional<DKListing> listingFromStorage(const std::string& path, const std::optional<std::string>& etag);
    bool isRootPath(const std::string& path) const;
    std::chrono::steady_clock::time_point clockNow() const;
    // Adds the time since the marker to the named timing series (when timings are kept).
    void collect(std::uint64_t marker, const char* name);
    Expected<MetadataItemSet> storedChildren(const std::string& path);
    // The names of the items, letter case ignored, in one number.
    static std::size_t storedNamesFingerprint(const MetadataItemSet& items);
    // The folder's stored item with its new entry id; none when it has no row or the id is unchanged.
    std::optional<FileSystemItem> folderWithEntryId(const std::string& path, const std::string& entryId);
    // Remembers (or forgets) the service's spelling of an entry whose path came as `listed`.
    void noteServiceName(const std::string& composedPath, const std::string& listed);

    // Set once in the constructor.
    Dependencies m_dependencies;
    std::shared_ptr<DKTimeProfiler> m_timeProfiler;  // none without analytics
    DKPathsBasedCache<DKListing> m_cache;
    DKPathsBasedCache<std::string> m_eTagsCache;
    // What the storage held of the folder when its ETag was remembered (storedNamesFingerprint): a 304
    // answered from rows that lost or gained names since is asked for in full instead.
    DKPathsBasedCache<std::size_t> m_storedNamesWithETag;
    std::atomic<bool> m_networkReachable{true};
    std::atomic<bool> m_hybridConnected{false};
    std::atomic<bool> m_resetCache{false};
    // Folder path -> the error of its failed listing and when it came.
    Mutex m_failuresMutex;
    std::map<std::string, std::pair<Error, std::chrono::steady_clock::time_point>> m_failedListings
        GUARDED_BY(m_failuresMutex);
    Mutex m_uploadMutex;
    DKPathsBasedCache<DKListing> m_uploadCache GUARDED_BY(m_uploadMutex);
    // Lower-cased composed path -> the name as the service lists it, for names it keeps in another form.
    // Dropped whole past kServiceNamesLimit entries.
    mutable Mutex m_serviceNamesMutex;
    std::unordered_map<std::string, std::string> m_serviceNames GUARDED_BY(m_serviceNamesMutex);
    std::atomic<std::uint64_t> m_serviceNamesGeneration{0};  // counts the drops of m_serviceNames
};
