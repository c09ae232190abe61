// A metadata reader that answers single-item look-ups from the shared item cache and borrows a pooled
// reader for everything else. Folder contents are never cached. Each look-up is reported to the storage's
// metrics as the event itemCacheHit or itemCacheMiss.
#pragma once

#include "FileSystem/Metadata/MetadataMetrics.h"
#include "FileSystem/Metadata/MetadataReaderPool.h"
#include "FileSystem/Metadata/ThreadsafeMetadataCache.h"

// Thread-safe: all methods (the pool lends each call its own reader).
class CacheableMetadataReader final : public MetadataReader {
public:
    // `pool` and `cache` must outlive the reader.
    CacheableMetadataReader(MetadataReaderPool& pool, ThreadsafeMetadataCache& cache,
                            std::shared_ptr<const MetadataMetricsReporter> metrics = std::make_shared<MetadataMetricsReporter>())
        : m_pool(pool), m_cache(cache), m_metrics(std::move(metrics))
    {
    }

    Expected<MetadataItemSet> contentsOfDirectoryAtPath(const std::string& path) override;
    Expected<MetadataItemSet> contentsOfDirectoryWithEntryId(const std::string& entryId) override;
    Expected<std::optional<FileSystemItem>> itemAtPath(const std::string& path) override;

private:
    template <typename T>
    Expected<T> withReader(const std::function<Expected<T>(MetadataReader&)>& read);

    MetadataReaderPool& m_pool;
    ThreadsafeMetadataCache& m_cache;
    const std::shared_ptr<const MetadataMetricsReporter> m_metrics;
};
