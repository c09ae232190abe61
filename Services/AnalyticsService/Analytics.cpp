/*
 * Passes fired events to a router that setup builds and may replace later. start, stop, flush and
 * fire copy the shared pointer under m_mutex and use the copy with the lock released, so a long
 * stop does not hold up threads that fire, and a replaced router lives until the calls using it
 * return. Descriptors are decoded first and then take the same path as typed events. Until setup
 * has run there is no router, and these calls do nothing.
 */
#include "Services/AnalyticsService/Analytics.h"

#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Services/AnalyticsService/Buckets/AnalyticsPaths.h"

Analytics& Analytics::sharedInstance()
{
    // Made once and kept for the life of the process: events may be fired while it ends.
    static auto* shared = new Analytics();
    return *shared;
}

Analytics::Analytics()
{
    // Done here rather than in setup, so descriptors of these kinds decode even earlier; fire then
    // finds no router and the event goes no further.
    m_coder.registerEveryKind();
}

Analytics::~Analytics()
{
    // Declared outside the locked block, so a last reference is released after m_mutex is free.
    std::shared_ptr<AnalyticsEventRouter> router;
    {
        MutexLock lock(m_mutex);
        router = std::move(m_router);
    }
}

void Analytics::setup(std::shared_ptr<OVBackendProvider> backendProvider, std::shared_ptr<OVDrivesProvider> drivesProvider,
                      std::shared_ptr<AnalyticsExtendedParams> extendedParams,
                      std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> cloudConfigurationUpdatesNotifier,
                      std::shared_ptr<Logger> logger, std::optional<AnalyticsRouterSettings> settings,
                      std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor)
{
    m_coder.registerType<HomeTabPressedAnalyticsEvent>()
        .registerType<SyncAvailabilityAnalyticsEvent>()
        .registerType<RecentSelectedAnalyticsEvent>()
        .registerType<SearchSelectedAnalyticsEvent>()
        .registerType<SearchInitiatedAnalyticsEvent>()
        .registerType<SearchLazyLoadedAnalyticsEvent>()
        .registerType<ConnectFolderAnalyticsEvent>()
        .registerType<DisconnectFolderAnalyticsEvent>();
    // Without a default events folder the path falls back to "data/events", relative to the
    // working directory.
    if (!settings) {
        settings = AnalyticsRouterSettings{};
        settings->eventsFolder = AnalyticsPaths::defaultEventsFolder().value_or(std::filesystem::path("data") / "events");
    }
    if (!settings->timerQueue)
        settings->timerQueue = DispatchQueue::main();
    if (!connectionMonitor)
        connectionMonitor = ConnectionMonitor::sharedInstance();
    auto registry = std::make_shared<AnalyticsBucketRegistry>(settings->eventsFolder);
    auto router = std::make_shared<AnalyticsEventRouter>(std::move(backendProvider), std::move(drivesProvider), logger, m_coder,
                                                         std::move(registry), std::move(cloudConfigurationUpdatesNotifier),
                                                         std::move(connectionMonitor), std::move(*settings));
    std::shared_ptr<AnalyticsEventRouter> previous;
    {
        MutexLock lock(m_mutex);
        m_extendedParams = std::move(extendedParams);
        m_logger = std::move(logger);
        // Swapped under the same lock as the parameters and logger, so fire never pairs the new
        // router with the old parameters. The new router is not started here; start must follow.
        previous = std::exchange(m_router, std::move(router));
    }
    // `previous` stops as it is released, outside the lock.
}

AnalyticsEventRouter* Analytics::router()
{
    // The caller gets no ownership: the pointer is null before setup, and a later setup may
    // release the router behind it.
    MutexLock lock(m_mutex);
    return m_router.get();
}

void Analytics::start()
{
    std::shared_ptr<AnalyticsEventRouter> router;
    {
        MutexLock lock(m_mutex);
        router = m_router;
    }
    if (router)
        router->start();
}

void Analytics::stop() { stop(std::chrono::steady_clock::time_point::max()); }

void Analytics::stop(std::chrono::steady_clock::time_point sendsEndBy)
{
    std::shared_ptr<AnalyticsEventRouter> router;
    {
        MutexLock lock(m_mutex);
        router = m_router;
    }
    if (router)
        router->stop(sendsEndBy);
}

void Analytics::flushWithDriveId(const std::string& driveId)
{
    std::shared_ptr<AnalyticsEventRouter> router;
    {
        MutexLock lock(m_mutex);
        router = m_router;
    }
    if (router)
        router->flush(driveId);
}

void Analytics::fireWithDescriptor(const AnalyticsEventDescriptor& descriptor)
{
    auto event = m_coder.decode(descriptor);
    if (!event) {
        std::shared_ptr<Logger> logger;
        {
            // Null until setup has stored a logger; the shared logger then takes the message.
            MutexLock lock(m_mutex);
            logger = m_logger;
        }
        (logger ? logger : Logger::sharedLogger())->error("Failed sending event: " + event.error().message,
                                                            {{"kind", descriptor.kind}});
        return;
    }
    fire(*event);
}

void Analytics::fire(const std::shared_ptr<AnalyticsEvent>& event)
{
    if (!event)
        return;
    std::shared_ptr<AnalyticsEventRouter> router;
    std::shared_ptr<AnalyticsExtendedParams> extendedParams;
    {
        MutexLock lock(m_mutex);
        router = m_router;
        extendedParams = m_extendedParams;
    }
    // Must precede deliverEvent, as it changes the event object itself. A general event asks for
    // the parameters of an empty drive id, any other for those of its own: driveId "d1" gives
    // params("d1"). Without extended parameters the event is delivered as it came.
    if (auto* warehouse = dynamic_cast<BigQueryAnalyticsEvent*>(event.get()); warehouse && extendedParams) {
        auto type = event->eventType();
        warehouse->setAdditionalParameters(extendedParams->params(type.base == AnalyticsEventType::Base::general ? std::string() : type.driveId));
    }
    if (router)
        router->deliverEvent(event);
}
