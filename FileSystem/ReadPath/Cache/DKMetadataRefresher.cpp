#include "FileSystem/ReadPath/Cache/DKMetadataRefresher.h"

#include "Common/Logger/DKLogger.h"

DKMetadataRefresher::DKMetadataRefresher(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

bool DKMetadataRefresher::refreshMetadataForItem(const FileSystemItem& item)
{
    const auto& path = item.path();
    if (!m_collaborators.metadataDb->itemExistsAtPath(path, MetadataUsageContext::refreshing))
        return true;
    if (m_collaborators.isUploadInProgressAtPath && m_collaborators.isUploadInProgressAtPath(path))
        return false;
    if (m_collaborators.fileHandleProvider->isFileOpenedWithPath(path))
        return false;
    if (!m_collaborators.fileSynchronizationTimeProvider->isFileClosedAtPath(path))
        return false;

    const bool cached = m_collaborators.localCacheFolderManager->fileExistsAtPath(path);
    DKLogDebug("Refresh metadata for item at path", (nlohmann::json{{"path", path}, {"item_cached", cached}}));
    if (cached) {
        (void)m_collaborators.localCacheFolderManager->removeItemAtPath(path);
        m_collaborators.downloadedFilesDataProvider->removeDownloadedFileWithPath(path);
    }
    (void)m_collaborators.metadataDb->insertItem(item, true);
    // The kernel keeps a file's pages from one open to the next (and the new version may keep the old
    // size and date): they go with the old version, or a read would still answer its bytes.
    if (m_collaborators.dropKernelCache)
        m_collaborators.dropKernelCache(path);
    return true;
}

void DKMetadataRefresher::refreshItems(const MetadataItemSet& items, const std::string& folderPath)
{
    auto busy = std::make_shared<MetadataItemSet>();
    for (const auto& item : items)
        if (!refreshMetadataForItem(item))
            busy->insert(item);
    if (busy->empty())
        m_cache.removeObjectForKey(folderPath);
    else
        m_cache.setObject(std::move(busy), folderPath);
}

void DKMetadataRefresher::refreshItemsAtPath(const std::string& folderPath)
{
    if (auto kept = m_cache.objectForKey(folderPath))
        refreshItems(*kept, folderPath);
}

void DKMetadataRefresher::removeItemsAtPath(const std::string& path)
{
    m_cache.removeObjectForKey(path);
}
