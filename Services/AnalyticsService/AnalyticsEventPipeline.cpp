/*
 * Keeps a list of event buckets and sends, archives or clears them. Triggers choose buckets
 * through a scope; each chosen bucket's storage is then handled in a block given to that bucket,
 * and a dispatch group runs the completion on m_callbackQueue once every block has finished.
 * m_mutex guards the lists of buckets and triggers, not the storages. Blocks hold the pipeline
 * weakly, so each must still leave its group when the pipeline is gone, or the completion would
 * never run.
 */
#include "Services/AnalyticsService/AnalyticsEventPipeline.h"

#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/PropertyList/PropertyList.h"

namespace {
constexpr std::size_t kDescriptorOverheadBytes = 32;  // the keys and markers of one archive element
}

// Hands out a shared_ptr because add, trigger, store and cleanup call weak_from_this, which yields
// an empty pointer for an object no shared_ptr owns.
std::shared_ptr<AnalyticsEventPipeline> AnalyticsEventPipeline::create(
    DispatchQueuePtr callbackQueue, std::unique_ptr<AnalyticsSender> sender, std::shared_ptr<Logger> logger,
    std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor, std::shared_ptr<AnalyticsBucketRegistry> registry,
    std::size_t maxArchiveBytes)
{
    return std::shared_ptr<AnalyticsEventPipeline>(new AnalyticsEventPipeline(
        std::move(callbackQueue), std::move(sender), std::move(logger), std::move(connectionMonitor), std::move(registry),
        maxArchiveBytes));
}

AnalyticsEventPipeline::AnalyticsEventPipeline(DispatchQueuePtr callbackQueue, std::unique_ptr<AnalyticsSender> sender,
                                               std::shared_ptr<Logger> logger,
                                               std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                               std::shared_ptr<AnalyticsBucketRegistry> registry, std::size_t maxArchiveBytes)
    : m_callbackQueue(std::move(callbackQueue)),
      m_sender(std::move(sender)),
      m_logger(std::move(logger)),
      m_connectionMonitor(std::move(connectionMonitor)),
      m_registry(std::move(registry)),
      m_maxArchiveBytes(maxArchiveBytes)
{
}

AnalyticsEventPipeline& AnalyticsEventPipeline::add(std::shared_ptr<AnalyticsBucketTrigger> trigger)
{
    // The pipeline owns the trigger and the trigger owns this action, so a strong capture would
    // form a cycle and neither would be freed. With the pipeline gone the completion is still
    // called, so whoever waits on it continues.
    std::weak_ptr<AnalyticsEventPipeline> weakSelf = weak_from_this();
    trigger->setAction([weakSelf](const AnalyticsBucketTriggerScope& scope, AnalyticsBucketTrigger::Completion completion) {
        if (auto self = weakSelf.lock())
            self->triggerBuckets(scope, std::move(completion));
        else if (completion)
            completion();
    });
    MutexLock lock(m_mutex);
    m_triggers.push_back(std::move(trigger));
    return *this;
}

// Search and insertion share one lock, so two threads asking for the same id get the same bucket.
// An existing bucket is returned even when the list is full; null means the id is new and the
// limit is reached, as with maxBuckets 3 and three other ids listed. `make` runs with m_mutex
// held, so it must be quick.
std::shared_ptr<AnalyticsBucket> AnalyticsEventPipeline::findOrCreate(const BucketId& id, std::size_t maxBuckets,
                                                                      const std::function<std::shared_ptr<AnalyticsBucket>()>& make,
                                                                      bool* created)
{
    if (created)
        *created = false;
    MutexLock lock(m_mutex);
    for (const auto& bucket : m_buckets) {
        if (bucket->bucketId() == id)
            return bucket;
    }
    if (m_buckets.size() >= maxBuckets)
        return nullptr;
    auto bucket = make();
    m_buckets.push_back(bucket);
    if (created)
        *created = true;
    return bucket;
}

void AnalyticsEventPipeline::triggerBuckets(const AnalyticsBucketTriggerScope& scope, Completion completion)
{
    trigger(scope.filter(buckets()), std::move(completion));
}

void AnalyticsEventPipeline::trigger(BucketList buckets, Completion completion)
{
    // Offline, no bucket is touched, and the completion runs at once on the caller's thread
    // instead of on m_callbackQueue.
    if (m_connectionMonitor && !m_connectionMonitor->hasInternetConnection()) {
        if (m_logger)
            m_logger->warning("There is no Internet connection to send events.");
        if (completion)
            completion();
        return;
    }
    auto group = DispatchGroup::create();
    std::weak_ptr<AnalyticsEventPipeline> weakSelf = weak_from_this();
    for (const auto& bucket : buckets) {
        group->enter();
        std::weak_ptr<AnalyticsBucket> weakBucket = bucket;
        // The bucket's queue stays blocked until `done` is called, which keeps the storage from
        // other work during the send. Each path therefore calls `done` once and then leaves the
        // group; missing either would stall the bucket or hold back the completion.
        bucket->performAndWait([weakSelf, weakBucket, group](AnalyticsBucketStorage& storage, AnalyticsBucket::Done done) {
            auto self = weakSelf.lock();
            auto bucket = weakBucket.lock();
            if (!self || !bucket) {
                done();
                group->leave();
                return;
            }
            self->sendBucket(bucket, storage, [done, group] {
                done();
                group->leave();
            });
        });
    }
    // Capturing `buckets` keeps them alive until the sends end, even if they leave m_buckets
    // meanwhile; the blocks above hold them only weakly.
    group->notify(m_callbackQueue, [completion = std::move(completion), buckets] {
        if (completion)
            completion();
    });
}

void AnalyticsEventPipeline::sendBucket(const std::shared_ptr<AnalyticsBucket>&, AnalyticsBucketStorage& storage,
                                        AnalyticsBucket::Done done)
{
    if (storage.count() == 0) {
        done();
        return;
    }
    std::weak_ptr<AnalyticsEventPipeline> weakSelf = weak_from_this();
    auto* storagePointer = &storage;  // alive: its bucket's queue waits for `done`
    // `done` is called for every outcome, and also when the pipeline is gone. The archive goes
    // only after success or an unknown drive; after a failed request or a lost connection it
    // stays, and so does the bucket's place in the list, where a later trigger can choose it
    // again.
    m_sender->send(storage.bucketId(), storage, [weakSelf, storagePointer, done](AnalyticsSendOutcome outcome) {
        auto self = weakSelf.lock();
        if (self) {
            switch (outcome.kind) {
            case AnalyticsSendOutcome::Kind::success:
                self->removeArchive(*storagePointer, false);
                break;
            case AnalyticsSendOutcome::Kind::driveNotFound:
                self->removeArchive(*storagePointer, false);
                // Later triggers no longer find the bucket. The list captured in trigger still
                // owns it, so storagePointer stays valid up to `done`.
                self->removeBuckets(storagePointer->bucketId());
                break;
            case AnalyticsSendOutcome::Kind::noConnection:
            case AnalyticsSendOutcome::Kind::requestFailed:
                break;
            }
        }
        done();
    });
}

void AnalyticsEventPipeline::removeArchive(AnalyticsBucketStorage& storage, bool logSuccess)
{
    auto removed = storage.removeArchiveIfExists();
    if (!m_logger)
        return;
    if (!removed)
        m_logger->debug("Cleaning bucket storage failed", {{"error", removed.error().message}, {"bucketId", storage.bucketId().text()}});
    else if (logSuccess)
        m_logger->debug("Cleaning bucket storage succeded", {{"bucketId", storage.bucketId().text()}});
}

void AnalyticsEventPipeline::removeBuckets(const BucketId& id)
{
    MutexLock lock(m_mutex);
    std::erase_if(m_buckets, [&](const std::shared_ptr<AnalyticsBucket>& bucket) { return bucket->bucketId() == id; });
}

void AnalyticsEventPipeline::store(BucketList buckets, const AnalyticsEventCoder& coder, Completion completion)
{
    auto group = DispatchGroup::create();
    std::weak_ptr<AnalyticsEventPipeline> weakSelf = weak_from_this();
    for (const auto& bucket : buckets) {
        group->enter();
        // `coder` is captured by reference and must outlive these blocks, so callers keep it until
        // the completion has run.
        bucket->perform([weakSelf, group, &coder](AnalyticsBucketStorage& storage) {
            if (auto self = weakSelf.lock())
                self->storeBucket(storage, coder);
            group->leave();
        });
    }
    group->notify(m_callbackQueue, [completion = std::move(completion), buckets] {
        if (completion)
            completion();
    });
}

void AnalyticsEventPipeline::storeBucket(AnalyticsBucketStorage& storage, const AnalyticsEventCoder& coder)
{
    auto events = storage.events();
    // An empty bucket leaves an archive already on disk and the registry as they are.
    if (events.empty())
        return;
    std::vector<AnalyticsEventDescriptor> descriptors;
    descriptors.reserve(events.size());
    for (const auto& event : events) {
        // An event that cannot be encoded is skipped, and the others are still stored.
        if (auto descriptor = coder.encode(*event))
            descriptors.push_back(std::move(*descriptor));
    }
    // The newest events that fit in an archive the next start will read.
    std::size_t bytes = 0;
    // Walks back from the newest and stops at the first descriptor that does not fit. With a limit
    // of 1000 and three descriptors of 400 bytes, each counts 432: two make 864, a third would
    // make 1296, so `first` ends at 1. That is both the index of the oldest one kept and the
    // number left out.
    std::size_t first = descriptors.size();
    while (first > 0) {
        const auto& descriptor = descriptors[first - 1];
        std::size_t size = descriptor.kind.size() + descriptor.dataString.size() + kDescriptorOverheadBytes;
        if (bytes + size > m_maxArchiveBytes)
            break;
        bytes += size;
        --first;
    }
    if (first > 0 && m_logger)
        m_logger->warning("Bucket too large for its archive, oldest events left out",
                          {{"bucketId", storage.bucketId().text()}, {"count", first}});
    nlohmann::json root = nlohmann::json::array();
    for (std::size_t index = first; index < descriptors.size(); ++index)
        root.push_back(nlohmann::json{{"kind", descriptors[index].kind},
                                      {"data", PropertyList::makeData(std::string_view(descriptors[index].dataString))}});
    auto encoded = PropertyList::serialize(root, PropertyList::Format::binary);
    Status written = encoded ? writeFileAtomically(storage.archivePath(), *encoded) : Status(makeUnexpected(encoded.error()));
    if (!written) {
        if (m_logger)
            m_logger->error("Saving bucket to persistent storage failed",
                            {{"bucketId", storage.bucketId().text()}, {"error", written.error().message}});
        return;
    }
    // Registered only after the write succeeded, so a failed write adds no entry for this bucket.
    if (m_registry)
        m_registry->add(storage.bucketId());
    if (m_logger)
        m_logger->debug("Saving bucket to persistent storage succeded",
                        {{"bucketId", storage.bucketId().text()}, {"count", storage.count()}});
}

void AnalyticsEventPipeline::cleanup(BucketList buckets, Completion completion)
{
    auto group = DispatchGroup::create();
    std::weak_ptr<AnalyticsEventPipeline> weakSelf = weak_from_this();
    for (const auto& bucket : buckets) {
        group->enter();
        bucket->perform([weakSelf, group](AnalyticsBucketStorage& storage) {
            if (auto self = weakSelf.lock())
                self->removeArchive(storage, true);
            group->leave();
        });
    }
    group->notify(m_callbackQueue, [weakSelf, buckets, completion = std::move(completion)] {
        if (auto self = weakSelf.lock()) {
            MutexLock lock(self->m_mutex);
            // Runs after the archives have been dealt with and compares pointers, not ids, so a
            // bucket created meanwhile under the same id stays listed. The lock ends with this
            // block, before the completion, which may therefore call back into the pipeline.
            std::erase_if(self->m_buckets, [&](const std::shared_ptr<AnalyticsBucket>& bucket) {
                return std::find(buckets.begin(), buckets.end(), bucket) != buckets.end();
            });
        }
        if (completion)
            completion();
    });
}

void AnalyticsEventPipeline::cancelSends()
{
    m_sender->cancelSends();
}

AnalyticsEventPipeline::BucketList AnalyticsEventPipeline::buckets() const
{
    // A copy, so callers go through it without the lock, and its buckets stay alive even when they
    // are removed from the list meanwhile.
    MutexLock lock(m_mutex);
    return m_buckets;
}
