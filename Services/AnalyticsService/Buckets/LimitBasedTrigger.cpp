/*
 * Turns each accepted append into a check of the bucket's entry count, and starts a send when the
 * limit is reached. m_sending and m_lastSendEnded hold further sends back until the completion has
 * run and the pause is over.
 */
#include "Services/AnalyticsService/Buckets/LimitBasedTrigger.h"

LimitBasedTrigger::LimitBasedTrigger(std::shared_ptr<AnalyticsBucket> bucket, std::size_t limit,
                                     std::chrono::steady_clock::duration pause)
    : m_bucket(std::move(bucket)), m_limit(limit), m_pause(pause)
{
}

void LimitBasedTrigger::setAction(Action action)
{
    MutexLock lock(m_mutex);
    m_action = std::move(action);
}

void LimitBasedTrigger::bucketDidAppend(const std::shared_ptr<AnalyticsBucket>& bucket, const AnalyticsEvent&)
{
    std::weak_ptr<LimitBasedTrigger> weakSelf = weak_from_this();
    bucket->perform([weakSelf](AnalyticsBucketStorage& storage) {
        if (auto self = weakSelf.lock())
            self->check(storage);
    });
}

void LimitBasedTrigger::check(AnalyticsBucketStorage& storage)
{
    if (storage.count() < m_limit)
        return;
    Action action;
    {
        MutexLock lock(m_mutex);
        if (!m_action || m_sending)
            return;
        // With a 60 second pause, a check 59 seconds after the last send returns and one at 60
        // fires. No timer is set for the end of the pause, so the next append brings the next
        // check.
        if (m_lastSendEnded && std::chrono::steady_clock::now() - *m_lastSendEnded < m_pause)
            return;
        m_sending = true;
        action = m_action;
    }
    std::weak_ptr<LimitBasedTrigger> weakSelf = weak_from_this();
    // Called without the mutex, since a completion that runs at once takes it. Until the
    // completion runs, m_sending blocks further sends, so failed sends must call it too.
    action(AnalyticsBucketTriggerScope::bucket(storage.bucketId()), [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        MutexLock lock(self->m_mutex);
        self->m_sending = false;
        self->m_lastSendEnded = std::chrono::steady_clock::now();
    });
}
