// A metadata reader that answers single-item look-ups from the shared item cache and borrows a pooled
// reader for everything else. Folder contents are never cached.
#pragma once

#include "FileSystem/Metadata/MetadataReaderPool.h"
#include "FileSystem/Metadata/ThreadsafeMetadataCache.h"

// Thread-safe: all methods (the pool lends each call its own reader).
class CacheableMetadataReader final : public MetadataReader {
public:
    // `pool` and `cache` must outlive the reader.
    CacheableMetadataReader(MetadataReaderPool& pool, ThreadsafeMetadataCache& cache) : m_pool(pool), m_cache(cache) {}

    Expected<MetadataItemSet> contentsOfDirectoryAtPath(const std::string& path) override;
    Expected<MetadataItemSet> contentsOfDirectoryWithEntryId(const std::string& entryId) override;
    Expected<std::optional<FileSystemItem>> itemAtPath(const std::string& path) override;

private:
    template <typename T>
    Expected<T> withReader(const std::function<Expected<T>(MetadataReader&)>& read);

    MetadataReaderPool& m_pool;
    ThreadsafeMetadataCache& m_cache;
};
