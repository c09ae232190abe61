/*
 * Runs storage work on the bucket's serial queue, so appends and callers' blocks take effect one
 * by one in the order they were queued. An append applies the cap and then reports to the
 * delegate. The delegate can be changed from outside the queue, so it has the mutex.
 */
#include "Services/AnalyticsService/Buckets/AnalyticsBucket.h"

#include "Components/AnalyticsEvents/ApplicationAnalyticsEvents.h"
#include "Platform/Dispatch/DispatchSemaphore.h"

std::shared_ptr<AnalyticsBucket> AnalyticsBucket::create(std::unique_ptr<AnalyticsBucketStorage> storage,
                                                         std::size_t maxEventCount)
{
    return std::shared_ptr<AnalyticsBucket>(new AnalyticsBucket(std::move(storage), maxEventCount));
}

// The id is read from storage before the pointer is moved away; this relies on m_bucketId being
// declared before m_storage. storage must not be null.
AnalyticsBucket::AnalyticsBucket(std::unique_ptr<AnalyticsBucketStorage> storage, std::size_t maxEventCount)
    : m_bucketId(storage->bucketId()),
      m_storage(std::move(storage)),
      m_maxEventCount(maxEventCount),
      m_queue(DispatchQueue::createSerial("com.orvane.analytics.bucket"))
{
}

void AnalyticsBucket::append(std::shared_ptr<AnalyticsEvent> event)
{
    std::weak_ptr<AnalyticsBucket> weakSelf = weak_from_this();
    m_queue->async([weakSelf, event = std::move(event)]() mutable {
        if (auto self = weakSelf.lock())
            self->appendNow(std::move(event));
    });
}

void AnalyticsBucket::appendNow(std::shared_ptr<AnalyticsEvent> event)
{
    // With a cap of 20000, the arrival that finds 20000 entries stores the limit event, which
    // makes 20001, and later ones return here. The test comes before any merging, so an event that
    // could have merged is dropped too.
    auto count = m_storage->count();
    if (count > m_maxEventCount)
        return;
    if (count == m_maxEventCount)
        m_storage->append(std::make_shared<EventLimitReachedAnalyticsEvent>(static_cast<std::int64_t>(m_maxEventCount)));
    else
        m_storage->append(event);
    // Called after the mutex is released, so the delegate may itself call setDelegate.
    std::shared_ptr<AnalyticsBucketDelegate> delegate;
    {
        MutexLock lock(m_mutex);
        delegate = m_delegate.lock();
    }
    if (delegate)
        delegate->bucketDidAppend(shared_from_this(), *event);
}

void AnalyticsBucket::perform(Block block)
{
    std::weak_ptr<AnalyticsBucket> weakSelf = weak_from_this();
    m_queue->async([weakSelf, block = std::move(block)] {
        if (auto self = weakSelf.lock())
            block(*self->m_storage);
    });
}

void AnalyticsBucket::performAndWait(WaitingBlock block)
{
    std::weak_ptr<AnalyticsBucket> weakSelf = weak_from_this();
    m_queue->async([weakSelf, block = std::move(block)] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto semaphore = std::make_shared<DispatchSemaphore>(0);
        // A done that runs before the wait below is counted by the semaphore, so the wait then
        // returns at once.
        block(*self->m_storage, [semaphore] { semaphore->signal(); });
        semaphore->wait();
    });
}

void AnalyticsBucket::setDelegate(std::weak_ptr<AnalyticsBucketDelegate> delegate)
{
    MutexLock lock(m_mutex);
    m_delegate = std::move(delegate);
}

void AnalyticsBucket::waitUntilIdle()
{
    m_queue->sync([] {});
}
