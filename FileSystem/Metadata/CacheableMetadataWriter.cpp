#include "FileSystem/Metadata/CacheableMetadataWriter.h"

Status CacheableMetadataWriter::insertItem(const FileSystemItem& item, bool replace)
{
    TRY(m_writer.insertItem(item, replace));
    m_cache.removeAll();
    return {};
}

Status CacheableMetadataWriter::moveItem(const FileSystemItem& item, const std::string& destinationPath)
{
    TRY(m_writer.moveItem(item, destinationPath));
    if (item.type() == FileSystemItemType::folder) {
        m_cache.removeAll();
    } else {
        m_cache.remove(item.path());
        m_cache.remove(destinationPath);
    }
    return {};
}

Status CacheableMetadataWriter::updateEntryId(const std::string& newEntryId, const std::string& oldEntryId)
{
    TRY(m_writer.updateEntryId(newEntryId, oldEntryId));
    m_cache.removeAll();
    return {};
}

Status CacheableMetadataWriter::deleteItem(const FileSystemItem& item)
{
    TRY(m_writer.deleteItem(item));
    if (item.type() == FileSystemItemType::folder)
        m_cache.removeAll();
    else
        m_cache.remove(item.path());
    return {};
}

void CacheableMetadataWriter::rememberWritten(FileSystemItem stored)
{
    const std::string path = stored.path();
    m_cache.store(path, std::move(stored));
}
