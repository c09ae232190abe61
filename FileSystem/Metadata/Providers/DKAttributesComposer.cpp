/*
 * Keeps attributes by path, laid over those an item brings along, and answers with the kept ones
 * first. A kept entry stands in for the item's attributes as a whole, so newer values of the item
 * stay hidden while it is there. Reads, merges and removals run under one mutex.
 */
#include "FileSystem/Metadata/Providers/DKAttributesComposer.h"

std::unique_ptr<DKAttributesComposer> DKAttributesComposer::attributesComposer()
{
    return std::make_unique<DKAttributesComposer>();
}

FileSystemItemAttributes DKAttributesComposer::composedAttributesLocked(const FileSystemItem& item)
{
    if (const auto* found = m_cache.objectForKey(item.path()))
        return *found;
    return item.attributes();
}

FileSystemItemAttributes DKAttributesComposer::composedAttributesForFileSystemItem(const FileSystemItem& item)
{
    MutexLock lock(m_mutex);
    return composedAttributesLocked(item);
}

bool DKAttributesComposer::setComposedAttributes(const FileSystemItemAttributes& attributes, const FileSystemItem& item)
{
    MutexLock lock(m_mutex);
    // Merging starts from the earlier result, so calls add up: a size of 10 set first survives a
    // second call that brings only a date.
    auto composed = composedAttributesLocked(item);
    if (attributes.size)
        composed.size = attributes.size;
    if (attributes.modificationDate)
        composed.modificationDate = attributes.modificationDate;
    if (attributes.creationDate)
        composed.creationDate = attributes.creationDate;
    composed.posixPermissions = attributes.posixPermissions;
    m_cache.setObject(composed, item.path());
    return true;
}

void DKAttributesComposer::removeComposedAttributesAtPath(const std::string& path)
{
    MutexLock lock(m_mutex);
    m_cache.removeObjectForKey(path);
}
