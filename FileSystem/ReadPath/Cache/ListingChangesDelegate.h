// What the daemon does with what a merged cloud listing tells: the lock states go to the locking engine's
// cache (ListingLockState); a file the cloud lost loses its local copy and downloaded-file record, a lost
// folder its stored record, records and local copies; files with a new cloud version go to the metadata
// refresher, which drops their stale copies once nobody uses them.
//
// A local copy that is in use is never dropped: a file open for writing, made locally and not yet in the
// cloud (in this run or an earlier one), used a moment ago, or waiting for its upload keeps its copy, and a lost one stays listed (as an upload placeholder)
// until its upload puts it back in the cloud. A lost folder with such a file at or below it stays.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Metadata/Providers/ListingDataProviderDelegate.h"
#include "FileSystem/ReadPath/Cache/DKFileSynchronizationTimeProvider.h"
#include "FileSystem/ReadPath/Cache/DKLocalCacheFolderManager.h"
#include "FileSystem/ReadPath/Cache/DKMetadataRefresher.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"

// Thread-safe: all methods; called on the thread of the listing that produced the event, and takes no lock
// of its own.
class ListingChangesDelegate final : public ListingDataProviderDelegate {
public:
    struct Collaborators {
        ListingDataProviderDelegate* lockInfo = nullptr;  // the lock states; optional, outlives this
        MetadataStorage* metadataDb = nullptr;            // outlives this
        std::shared_ptr<InMemoryDownloadedFilesDataProvider> downloadedFilesDataProvider;
        std::shared_ptr<DKMetadataRefresher> metadataRefresher;  // optional
        std::shared_ptr<DKLocalCacheFolderManager> localCacheFolderManager;  // where a file's local copy is
        // Whether the local copy of the file must stay: open for writing, made locally and not yet in the
        // cloud, or waiting for its upload. Empty: never.
        std::function<bool(const std::string& path)> isLocalCopyInUse;
        // The same for any file at or below the folder.
        std::function<bool(const std::string& folder)> isLocalCopyInUseAtOrBelow;
        // The cloud events stop following the folder and what is below it; optional.
        std::function<void(const std::string& folder)> stopObservingAllPaths;
        // The time of each file's last open or release: a file used a moment ago keeps its copy; optional.
        std::shared_ptr<DKFileSynchronizationTimeProvider> fileSynchronizationTimeProvider;
    };

    explicit ListingChangesDelegate(Collaborators collaborators);

    void didDiscoverLockInfo(DKListingDataProvider& provider, const nlohmann::json& fileData, const std::string& path) override;
    void didLoseFiles(DKListingDataProvider& provider, const MetadataItemSet& files) override;
    void didLoseDirectories(DKListingDataProvider& provider, const MetadataItemSet& folders) override;
    void didUpdateFiles(DKListingDataProvider& provider, const MetadataItemSet& files, const std::string& path) override;

private:
    void removeLocalCopy(const std::string& path);

    // Set once in the constructor.
    const Collaborators m_c;
};
