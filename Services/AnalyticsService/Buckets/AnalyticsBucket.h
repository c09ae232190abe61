// One bucket of analytics events: its storage, worked on one operation at a time on its own serial
// queue, and the cap of 20000 entries (at the cap one limit-reached event takes the arriving event's
// place; later events are dropped until a send empties the storage).
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/AnalyticsService/Buckets/AnalyticsBucketStorage.h"
#include "Platform/Dispatch/Mutex.h"

class AnalyticsBucket;

// Told on the bucket's queue after the bucket accepted an event.
class AnalyticsBucketDelegate {
public:
    virtual ~AnalyticsBucketDelegate() = default;
    virtual void bucketDidAppend(const std::shared_ptr<AnalyticsBucket>& bucket, const AnalyticsEvent& event) = 0;
};

// Owner: its pipeline's bucket list (std::shared_ptr; queued operations hold it weakly, a limit trigger
// strongly). Queue: "com.orvane.analytics.bucket" (serial, one per bucket). Thread-safe: all methods.
class AnalyticsBucket : public std::enable_shared_from_this<AnalyticsBucket> {
public:
    static constexpr std::size_t kMaxEventCount = 20000;
    using Block = std::function<void(AnalyticsBucketStorage& storage)>;
    using Done = std::function<void()>;
    using WaitingBlock = std::function<void(AnalyticsBucketStorage& storage, Done done)>;

    static std::shared_ptr<AnalyticsBucket> create(std::unique_ptr<AnalyticsBucketStorage> storage,
                                                   std::size_t maxEventCount = kMaxEventCount);

    // Queued; dropped when the bucket is gone by then.
    void append(std::shared_ptr<AnalyticsEvent> event);
    // Queued: the block gets the storage.
    void perform(Block block);
    // Queued: the block gets the storage and `done`; the queue stays blocked until done is called (once,
    // from any thread).
    void performAndWait(WaitingBlock block);
    void setDelegate(std::weak_ptr<AnalyticsBucketDelegate> delegate);
    // Returns once everything queued before has run (tests and the benchmark).
    void waitUntilIdle();

    const BucketId& bucketId() const { return m_bucketId; }

private:
    AnalyticsBucket(std::unique_ptr<AnalyticsBucketStorage> storage, std::size_t maxEventCount);
    void appendNow(std::shared_ptr<AnalyticsEvent> event);

    // Set once in the constructor.
    const BucketId m_bucketId;
    const std::unique_ptr<AnalyticsBucketStorage> m_storage;  // used on m_queue only
    const std::size_t m_maxEventCount;
    const DispatchQueuePtr m_queue;
    mutable Mutex m_mutex;
    std::weak_ptr<AnalyticsBucketDelegate> m_delegate GUARDED_BY(m_mutex);
};
