// A metadata writer that keeps the shared item cache consistent: after a successful write it removes
// the entries the write may have changed; a failed write leaves the cache as it was.
#pragma once

#include "FileSystem/Metadata/MetadataWriter.h"
#include "FileSystem/Metadata/ThreadsafeMetadataCache.h"

// Thread-safe: no; used inside the storage's write lock (so no read refills a stale entry meanwhile).
class CacheableMetadataWriter final : public MetadataWriter {
public:
    // `writer` and `cache` must outlive this object.
    CacheableMetadataWriter(MetadataWriter& writer, ThreadsafeMetadataCache& cache) : m_writer(writer), m_cache(cache) {}

    Status insertItem(const FileSystemItem& item, bool replace) override;
    Status moveItem(const FileSystemItem& item, const std::string& destinationPath) override;
    Status updateEntryId(const std::string& newEntryId, const std::string& oldEntryId) override;
    // A folder's delete clears every entry, as a folder move does, so no descendant stays cached.
    Status deleteItem(const FileSystemItem& item) override;

    // After writes that succeeded: look-ups of the item's path answer `stored`, the item as a read of its
    // row would give it, without reading it. A rolled-back transaction clears the cache afterwards.
    void rememberWritten(FileSystemItem stored);

private:
    MetadataWriter& m_writer;
    ThreadsafeMetadataCache& m_cache;
};
