// Sends its bucket once it holds `limit` events. It paces itself: it fires again only after the send it
// started has ended and `pause` has passed since, so a full bucket of a drive whose sends fail does not
// send again for every new event.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "Services/AnalyticsService/Buckets/AnalyticsBucketTrigger.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: its pipeline's trigger list (std::shared_ptr); the bucket holds it weakly as its delegate, it
// holds the bucket. Thread-safe: all methods; the check runs on the bucket's queue.
class LimitBasedTrigger final : public AnalyticsBucketTrigger,
                                public AnalyticsBucketDelegate,
                                public std::enable_shared_from_this<LimitBasedTrigger> {
public:
    static constexpr std::size_t kDefaultLimit = 100;
    static constexpr std::chrono::seconds kDefaultPause{60};  // between the end of one send and the next

    LimitBasedTrigger(std::shared_ptr<AnalyticsBucket> bucket, std::size_t limit = kDefaultLimit,
                      std::chrono::steady_clock::duration pause = kDefaultPause);

    void setAction(Action action) override;
    // Queues the check on the bucket's queue, after the append that called it.
    void bucketDidAppend(const std::shared_ptr<AnalyticsBucket>& bucket, const AnalyticsEvent& event) override;

private:
    void check(AnalyticsBucketStorage& storage);

    // Set once in the constructor.
    const std::shared_ptr<AnalyticsBucket> m_bucket;
    const std::size_t m_limit;
    const std::chrono::steady_clock::duration m_pause;
    Mutex m_mutex;
    Action m_action GUARDED_BY(m_mutex);
    bool m_sending GUARDED_BY(m_mutex) = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastSendEnded GUARDED_BY(m_mutex);
};
