#include "FileSystem/Metadata/CacheableMetadataReader.h"

template <typename T>
Expected<T> CacheableMetadataReader::withReader(const std::function<Expected<T>(MetadataReader&)>& read)
{
    auto reader = m_pool.lend();
    if (!reader)
        return std::unexpected(reader.error());
    auto result = read(**reader);
    m_pool.takeBack(*reader);  // also after a failed read
    return result;
}

Expected<MetadataItemSet> CacheableMetadataReader::contentsOfDirectoryAtPath(const std::string& path)
{
    return withReader<MetadataItemSet>([&](MetadataReader& reader) { return reader.contentsOfDirectoryAtPath(path); });
}

Expected<MetadataItemSet> CacheableMetadataReader::contentsOfDirectoryWithEntryId(const std::string& entryId)
{
    return withReader<MetadataItemSet>(
        [&](MetadataReader& reader) { return reader.contentsOfDirectoryWithEntryId(entryId); });
}

Expected<std::optional<FileSystemItem>> CacheableMetadataReader::itemAtPath(const std::string& path)
{
    if (auto cached = m_cache.lookup(path)) {
        m_metrics->event(MetadataEvent::Kind::itemCacheHit, path);
        return *cached;
    }
    m_metrics->event(MetadataEvent::Kind::itemCacheMiss, path);
    auto item = withReader<std::optional<FileSystemItem>>([&](MetadataReader& reader) { return reader.itemAtPath(path); });
    if (item)
        m_cache.store(path, *item);
    return item;
}
