#include "FileSystem/ReadPath/Cache/ListingChangesDelegate.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"

ListingChangesDelegate::ListingChangesDelegate(Collaborators collaborators) : m_c(std::move(collaborators)) {}

void ListingChangesDelegate::didDiscoverLockInfo(DKListingDataProvider& provider, const nlohmann::json& fileData,
                                                 const std::string& path)
{
    if (m_c.lockInfo)
        m_c.lockInfo->didDiscoverLockInfo(provider, fileData, path);
}

void ListingChangesDelegate::removeLocalCopy(const std::string& path)
{
    if (!m_c.localCacheFolderManager->fileExistsAtPath(path))
        return;
    if (auto removed = m_c.localCacheFolderManager->removeItemAtPath(path); !removed)
        DKLogWarning("Removing the local copy failed", (nlohmann::json{{"path", path}, {"error", removed.error().message}}));
}

void ListingChangesDelegate::didLoseFiles(DKListingDataProvider& provider, const MetadataItemSet& files)
{
    for (const auto& item : files) {
        const auto& path = item.path();
        DKLogDebug("Listing removed files at paths", (nlohmann::json{{"path", path}}));
        // A stored item with no entry id never reached the cloud: its local copy is the only one (made in
        // an earlier run, its upload not finished), whatever the cloud's listing says.
        const bool onlyLocal = item.entryID().empty();
        if (onlyLocal || (m_c.isLocalCopyInUse && m_c.isLocalCopyInUse(path))) {
            // Its upload brings it back to the cloud: until then the drive shows the local file.
            DKLogInfo("Keeping the local copy of a file the cloud lost: it waits for upload", (nlohmann::json{{"path", path}}));
            provider.insertUploadFileSystemItem(item, CloudPath::parent(path));
            continue;
        }
        // A file opened or released a moment ago may be between its release and its hand-over to upload:
        // its copy stays on disk for that upload (the cache cleaner takes it when none comes).
        if (m_c.fileSynchronizationTimeProvider && !m_c.fileSynchronizationTimeProvider->isFileClosedAtPath(path)) {
            DKLogInfo("Keeping the local copy of a file the cloud lost: it was used a moment ago", (nlohmann::json{{"path", path}}));
            continue;
        }
        m_c.downloadedFilesDataProvider->removeDownloadedFileWithPath(path);
        removeLocalCopy(path);
    }
}

void ListingChangesDelegate::didLoseDirectories(DKListingDataProvider&, const MetadataItemSet& folders)
{
    for (const auto& item : folders) {
        const auto& path = item.path();
        DKLogDebug("Listing removed directories at paths", (nlohmann::json{{"path", path}}));
        if (m_c.isLocalCopyInUseAtOrBelow && m_c.isLocalCopyInUseAtOrBelow(path))
            continue;
        if (auto deleted = m_c.metadataDb->deleteItemAtPath(path, MetadataUsageContext::listing); !deleted)
            DKLogError("Directory delete error", (nlohmann::json{{"path", path}, {"error", deleted.error().message}}));
        m_c.downloadedFilesDataProvider->removeDownloadedFilesWithPath(path);
        removeLocalCopy(path);
        if (m_c.metadataRefresher)
            m_c.metadataRefresher->removeItemsAtPath(path);
        if (m_c.stopObservingAllPaths)
            m_c.stopObservingAllPaths(path);
    }
}

void ListingChangesDelegate::didUpdateFiles(DKListingDataProvider&, const MetadataItemSet& files, const std::string& path)
{
    if (!files.empty() && m_c.metadataRefresher)
        m_c.metadataRefresher->refreshItems(files, path);
}
