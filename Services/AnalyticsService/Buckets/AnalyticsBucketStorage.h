// The events of one bucket between two sends: sub-buckets of at most 100 entries, filled from the first
// one that is not full, and the path of the bucket's archive file. Keeps a running count of its entries.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Services/AnalyticsService/Buckets/AggregatableSubBucket.h"
#include "Services/AnalyticsService/Buckets/BucketId.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: its bucket. Touched only on the bucket's queue, except that a sender clears delivered
// sub-buckets from its handlers while that queue waits for it; m_mutex guards the count and the first
// open sub-bucket, which both change on those paths.
class AnalyticsBucketStorage {
public:
    AnalyticsBucketStorage(BucketId bucketId, std::filesystem::path eventsFolder,
                           std::size_t eventsLimit = AggregatableSubBucket::kDefaultLimit);

    // Into the first sub-bucket that is not full (a new one at the end when all are).
    void append(std::shared_ptr<AnalyticsEvent> event);
    // Empties one sub-bucket (a delivered one); it stays in place and takes the next events.
    void clearSubBucket(std::size_t index);

    const BucketId& bucketId() const { return m_bucketId; }
    // The entries held (a merged entry counts once).
    std::size_t count() const;
    std::vector<std::shared_ptr<AnalyticsEvent>> events() const;
    std::size_t subBucketCount() const { return m_subBuckets.size(); }
    const AggregatableSubBucket& subBucket(std::size_t index) const { return *m_subBuckets.at(index); }

    // "<events folder>/buckets/<bucket id>.archive"; the first call creates the folders.
    const std::filesystem::path& archivePath();
    // Removes the archive file; no file is a success.
    [[nodiscard]] Status removeArchiveIfExists();

private:
    // Set once in the constructor.
    const BucketId m_bucketId;
    const std::filesystem::path m_eventsFolder;
    const std::size_t m_eventsLimit;
    std::optional<std::filesystem::path> m_archivePath;
    std::vector<std::unique_ptr<AggregatableSubBucket>> m_subBuckets;
    mutable Mutex m_mutex;
    std::size_t m_count GUARDED_BY(m_mutex) = 0;
    std::size_t m_firstOpen GUARDED_BY(m_mutex) = 0;  // no sub-bucket before it has room
};
