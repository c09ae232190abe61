// A set of buckets delivered through one sender: sends them when a trigger fires or the router asks,
// deletes a bucket's archive once its events went out, writes unsent events to the bucket files at
// shutdown (registering them) and deletes a drive's files when it is flushed. The router finds or creates
// the buckets; the pipeline never creates one.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Common/Logger/Logger.h"
#include "Components/AnalyticsEvents/AnalyticsEventCoder.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/AnalyticsService/Buckets/AnalyticsBucketRegistry.h"
#include "Services/AnalyticsService/Buckets/AnalyticsBucketTrigger.h"
#include "Services/AnalyticsService/Buckets/Senders/AnalyticsSender.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the router (std::shared_ptr; triggers hold it weakly). Queue: completions run on the callback
// queue "com.orvane.analytics-pipeline". Thread-safe: all methods; m_mutex guards the bucket and trigger
// lists and is never held while a bucket, sender or trigger is called.
class AnalyticsEventPipeline : public std::enable_shared_from_this<AnalyticsEventPipeline> {
public:
    using Completion = std::function<void()>;
    using BucketList = std::vector<std::shared_ptr<AnalyticsBucket>>;
    static constexpr std::size_t kDefaultMaxArchiveBytes = 64 * 1024 * 1024;  // a larger archive is not read

    static std::shared_ptr<AnalyticsEventPipeline> create(DispatchQueuePtr callbackQueue, std::unique_ptr<AnalyticsSender> sender,
                                                          std::shared_ptr<Logger> logger,
                                                          std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                                          std::shared_ptr<AnalyticsBucketRegistry> registry,
                                                          std::size_t maxArchiveBytes = kDefaultMaxArchiveBytes);

    // Sets the trigger's action to this pipeline's triggerBuckets (holding the pipeline weakly) and keeps
    // the trigger for the pipeline's life.
    AnalyticsEventPipeline& add(std::shared_ptr<AnalyticsBucketTrigger> trigger);
    // The bucket of that id; made by `make` and appended when there is none and the list has room (none
    // returned when it is full: at most `maxBuckets`). One atomic step under the list's lock.
    std::shared_ptr<AnalyticsBucket> findOrCreate(const BucketId& id, std::size_t maxBuckets,
                                                  const std::function<std::shared_ptr<AnalyticsBucket>()>& make,
                                                  bool* created = nullptr);

    void triggerBuckets(const AnalyticsBucketTriggerScope& scope, Completion completion);
    // Sends the buckets' events; without an Internet connection nothing is touched and the completion runs
    // at once on the calling thread.
    void trigger(BucketList buckets, Completion completion);
    // Writes each bucket's events to its archive (the newest that fit in the archive limit) and registers
    // the bucket; an empty bucket writes nothing.
    void store(BucketList buckets, const AnalyticsEventCoder& coder, Completion completion);
    // Deletes each bucket's archive, then removes the buckets from the list.
    void cleanup(BucketList buckets, Completion completion);
    // The application's end: every send in flight ends now and later sends end at once, keeping their
    // events in the buckets (see AnalyticsSender::cancelSends).
    void cancelSends();

    BucketList buckets() const;
    std::size_t maxArchiveBytes() const { return m_maxArchiveBytes; }

private:
    AnalyticsEventPipeline(DispatchQueuePtr callbackQueue, std::unique_ptr<AnalyticsSender> sender, std::shared_ptr<Logger> logger,
                           std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                           std::shared_ptr<AnalyticsBucketRegistry> registry, std::size_t maxArchiveBytes);
    void sendBucket(const std::shared_ptr<AnalyticsBucket>& bucket, AnalyticsBucketStorage& storage, AnalyticsBucket::Done done);
    void storeBucket(AnalyticsBucketStorage& storage, const AnalyticsEventCoder& coder);
    void removeBuckets(const BucketId& id);
    void removeArchive(AnalyticsBucketStorage& storage, bool logSuccess);

    // Set once in the constructor.
    const DispatchQueuePtr m_callbackQueue;
    const std::unique_ptr<AnalyticsSender> m_sender;
    const std::shared_ptr<Logger> m_logger;
    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
    const std::shared_ptr<AnalyticsBucketRegistry> m_registry;
    const std::size_t m_maxArchiveBytes;
    mutable Mutex m_mutex;
    BucketList m_buckets GUARDED_BY(m_mutex);
    std::vector<std::shared_ptr<AnalyticsBucketTrigger>> m_triggers GUARDED_BY(m_mutex);
};
