/*
 * Spreads a bucket's events over sub-buckets and keeps the entry total and the first open index in
 * step with them. Appending moves that index forward past full sub-buckets, and clearing one moves
 * it back, so freed room is used before a new sub-bucket is made.
 */
#include "Services/AnalyticsService/Buckets/AnalyticsBucketStorage.h"

#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Services/AnalyticsService/Buckets/AnalyticsPaths.h"

AnalyticsBucketStorage::AnalyticsBucketStorage(BucketId bucketId, std::filesystem::path eventsFolder,
                                               std::size_t eventsLimit)
    : m_bucketId(std::move(bucketId)), m_eventsFolder(std::move(eventsFolder)), m_eventsLimit(eventsLimit)
{
}

void AnalyticsBucketStorage::append(std::shared_ptr<AnalyticsEvent> event)
{
    MutexLock lock(m_mutex);
    // With a limit of 100 and 250 unmerged events, index 2 is open. Clearing sub-bucket 0 sets the
    // index to 0; the next 100 entries fill it, then this loop skips the full sub-bucket 1 and
    // returns to 2.
    while (m_firstOpen < m_subBuckets.size() && m_subBuckets[m_firstOpen]->isFull())
        ++m_firstOpen;
    if (m_firstOpen == m_subBuckets.size())
        m_subBuckets.push_back(std::make_unique<AggregatableSubBucket>(m_eventsLimit));
    // A merge adds 0, so the count follows entries and not events.
    m_count += m_subBuckets[m_firstOpen]->append(std::move(event));
}

void AnalyticsBucketStorage::clearSubBucket(std::size_t index)
{
    MutexLock lock(m_mutex);
    if (index >= m_subBuckets.size())
        return;
    // Must come before the clear, after which entryCount would be 0 and the total would stay too
    // high.
    m_count -= m_subBuckets[index]->entryCount();
    m_subBuckets[index]->clear();
    m_firstOpen = std::min(m_firstOpen, index);
}

std::size_t AnalyticsBucketStorage::count() const
{
    MutexLock lock(m_mutex);
    return m_count;
}

std::vector<std::shared_ptr<AnalyticsEvent>> AnalyticsBucketStorage::events() const
{
    MutexLock lock(m_mutex);
    std::vector<std::shared_ptr<AnalyticsEvent>> events;
    events.reserve(m_count);
    for (const auto& subBucket : m_subBuckets) {
        auto part = subBucket->events();
        events.insert(events.end(), part.begin(), part.end());
    }
    return events;
}

// The path is built once and kept; later calls neither rebuild it nor create the folders again.
const std::filesystem::path& AnalyticsBucketStorage::archivePath()
{
    if (!m_archivePath) {
        (void)ApplicationSupportPaths::createDirectories(AnalyticsPaths::bucketsFolder(m_eventsFolder));
        m_archivePath = AnalyticsPaths::archiveFile(m_eventsFolder, m_bucketId);
    }
    return *m_archivePath;
}

Status AnalyticsBucketStorage::removeArchiveIfExists()
{
    std::error_code error;
    std::filesystem::remove(archivePath(), error);
    if (error)
        return makeUnexpected(Error::make("NSCocoaErrorDomain", error.value(), archivePath().string() + ": " + error.message()));
    return {};
}
