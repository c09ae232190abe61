// Files every event into the bucket of its drive and kind, creating pipelines and buckets as they are
// first needed, and runs the whole-system operations: start() restores the buckets saved at the last
// shutdown, stop() sends what it can and saves the rest, flush(for:) sends and then discards one drive's
// buckets. Only UUID-shaped drive ids name buckets (they name files); other events are dropped and logged.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>

#include "Common/Constants/OVAnalyticsEventTimeInterval.h"
#include "Components/SupportLogs/Token/OVDrivesProvider.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Services/AnalyticsService/AnalyticsEventPipeline.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesNotifierProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// What the router is built with beyond its collaborators; the defaults are the application's.
struct AnalyticsRouterSettings {
    std::filesystem::path eventsFolder;  // "<application support>/data/events"
    DispatchQueuePtr timerQueue;         // where the timer triggers fire (the main queue)
    std::chrono::duration<double> bigQueryPeriod{OVAnalyticsEventTimeInterval::bigQueryEventsPeriod};
    std::chrono::duration<double> localReadDefaultPeriod{OVAnalyticsEventTimeInterval::localReadEventsPeriod};
    std::chrono::steady_clock::duration limitPause = std::chrono::seconds(60);
    std::size_t limit = 100;           // events at which a per-drive bucket is sent
    std::size_t maxBuckets = 64;       // per pipeline
    std::size_t maxEventCount = 20000; // per bucket
    std::size_t maxArchiveBytes = AnalyticsEventPipeline::kDefaultMaxArchiveBytes;
    // How long stop() waits for the sends of both pipelines before it cuts them off and stores what they
    // had not delivered: a quit does not wait the request time-out of a service that does not answer. An
    // answering service takes a fraction of it; what a slow one had not taken goes at the next start.
    std::chrono::steady_clock::duration stopSendingLimit = std::chrono::seconds(1);
};

// Owner: the facade (std::unique_ptr). Thread-safe: all methods. stop() and flush() block their caller
// until the buckets' queues, the pipelines' queues and the senders have finished (stop()'s sends at most
// its sending limit); nothing they wait for needs the caller's thread.
class AnalyticsEventRouter {
public:
    AnalyticsEventRouter(std::shared_ptr<OVBackendProvider> backendProvider, std::shared_ptr<OVDrivesProvider> drivesProvider,
                         std::shared_ptr<Logger> logger, const AnalyticsEventCoder& coder,
                         std::shared_ptr<AnalyticsBucketRegistry> registry,
                         std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> cloudConfigurationUpdatesNotifier,
                         std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor, AnalyticsRouterSettings settings);
    // Runs stop() first.
    ~AnalyticsEventRouter();

    void start();
    // Sends what it can within the sending limit, cuts off the sends still running then (their events stay
    // unsent, and no later send goes out), stores every bucket's unsent events and saves the registry.
    void stop();
    // As stop(), with the sends cut off at `sendsEndBy` when that comes before the sending limit (at once
    // when it has passed): the end that stops analytics has a bound of its own.
    void stop(std::chrono::steady_clock::time_point sendsEndBy);
    void flush(const std::string& driveId);
    void deliverEvent(const std::shared_ptr<AnalyticsEvent>& event);

    // The bucket of that identity, created (with its limit trigger) when there is none; none for a drive
    // id that is not UUID-shaped or when the pipeline already holds its most buckets.
    std::shared_ptr<AnalyticsBucket> bucket(const std::string& driveId, bool isLocal);
    // Queues on the bucket the loading of its archive file (all of its events or none).
    void loadArchive(const std::shared_ptr<AnalyticsBucket>& bucket, const AnalyticsEventCoder& coder,
                     const std::shared_ptr<Logger>& logger);

    std::shared_ptr<AnalyticsEventPipeline> bigQueryPipeline();
    std::shared_ptr<AnalyticsEventPipeline> localEventsPipeline();

private:
    using Step = std::function<void(AnalyticsEventPipeline&, const std::function<void()>&)>;
    void process(const Step& step);
    // False when the limit passed first; the steps still run then.
    bool process(const Step& step, std::chrono::steady_clock::duration limit);

    // Set once in the constructor.
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
    const std::shared_ptr<OVDrivesProvider> m_drivesProvider;
    const std::shared_ptr<Logger> m_logger;
    const AnalyticsEventCoder& m_coder;  // the facade's, which outlives the router
    const std::shared_ptr<AnalyticsBucketRegistry> m_registry;
    const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> m_notifier;
    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
    const AnalyticsRouterSettings m_settings;
    // Made once, on first use.
    Mutex m_mutex;
    std::shared_ptr<AnalyticsEventPipeline> m_bigQueryPipeline GUARDED_BY(m_mutex);
    std::shared_ptr<AnalyticsEventPipeline> m_localEventsPipeline GUARDED_BY(m_mutex);
};
