// Brings the metadata database up to date for files the cloud changed (a new entry id seen in a listing),
// but only when nobody uses them: no upload in progress, not open, and released long enough ago. Then the
// stale local copy, its downloaded-file record and the kernel's pages of it go, so the next read downloads
// the new contents. Busy files are kept per folder and tried again at the folder's next listing.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>  // before the paths cache, which uses std::exchange

#include "Common/Cache/DKPathsBasedCache.h"
#include "FileSystem/ReadPath/Cache/DKFileSynchronizationTimeProvider.h"
#include "FileSystem/ReadPath/Cache/DKLocalCacheFolderManager.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Metadata/Providers/ListingDataProviderDelegate.h"

// Thread-safe: all methods (the kept sets lock themselves; two listings of one folder at once may refresh
// the same items twice, the second store replacing the first with the same item).
class DKMetadataRefresher {
public:
    struct Collaborators {
        MetadataStorage* metadataDb = nullptr;  // outlives the refresher
        std::shared_ptr<OVFileHandleProvider> fileHandleProvider;
        // Whether the file's local copy must stay as it is (waiting for upload, open for writing, made
        // locally); empty: never.
        std::function<bool(const std::string& path)> isUploadInProgressAtPath;
        std::shared_ptr<DKLocalCacheFolderManager> localCacheFolderManager;  // where an item's local copy is
        std::shared_ptr<DKFileSynchronizationTimeProvider> fileSynchronizationTimeProvider;
        std::shared_ptr<InMemoryDownloadedFilesDataProvider> downloadedFilesDataProvider;
        // Drops what the kernel caches of the file (attributes and pages between opens), so that no page
        // of the old version answers once its record is the new one; optional, must not block.
        std::function<void(const std::string& path)> dropKernelCache;
    };

    explicit DKMetadataRefresher(Collaborators collaborators);

    // Refreshes now and keeps the busy items for the folder (replacing what was kept), or forgets the
    // folder (and those below it) when none is busy.
    void refreshItems(const MetadataItemSet& items, const std::string& folderPath);
    // Retries what is kept for the folder.
    void refreshItemsAtPath(const std::string& folderPath);
    // Forgets what is kept at and below the path.
    void removeItemsAtPath(const std::string& path);
    // True when the item needs no further work.
    bool refreshMetadataForItem(const FileSystemItem& item);

private:
    // Set once in the constructor.
    const Collaborators m_collaborators;
    DKPathsBasedCache<MetadataItemSet> m_cache;
};
