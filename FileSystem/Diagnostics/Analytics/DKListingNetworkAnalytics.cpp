#include "FileSystem/Diagnostics/Analytics/DKListingNetworkAnalytics.h"

#include "Common/EventBus/OVEventType.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/Logger/Logger.h"
#include "FileSystem/Lifecycle/DKCloudConfigurationUpdatedEvent.h"

std::shared_ptr<DKListingNetworkAnalytics> DKListingNetworkAnalytics::create(Dependencies dependencies)
{
    auto bus = dependencies.listenersDispatcher;
    std::shared_ptr<DKListingNetworkAnalytics> analytics(new DKListingNetworkAnalytics(std::move(dependencies)));
    if (bus)
        bus->addListener(analytics, OVEventType::of<DKCloudConfigurationUpdatedEvent>());
    return analytics;
}

DKListingNetworkAnalytics::DKListingNetworkAnalytics(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)),
      m_analytics(m_dependencies.analytics ? *m_dependencies.analytics : OVAnalytics::sharedInstance()),
      m_scheduler(m_dependencies.scheduler ? m_dependencies.scheduler
                                           : std::make_shared<DispatchNetworkAnalyticsScheduler>()),
      m_data(m_dependencies.now, m_dependencies.makeUUID)
{
}

DKListingNetworkAnalytics::~DKListingNetworkAnalytics()
{
    cancelDecayTimer();
    cancelReportingTimer();
}

Logger& DKListingNetworkAnalytics::logger() const
{
    return m_dependencies.logger ? *m_dependencies.logger : *Logger::sharedLogger();
}

void DKListingNetworkAnalytics::analyseWithListingDuration(std::int64_t milliseconds)
{
    auto configuration = m_configuration.snapshot();
    if (!configuration.networkWarningsEnabled)
        return;
    if (static_cast<double>(milliseconds) > configuration.listingNetworkWarningTreshold) {
        auto counter = m_data.incrementWarningsCounterWithLimit(
            static_cast<std::int64_t>(configuration.maxNetworkWarningsCount));
        logger().debug("[Network Analytics] Incremented network warnings count", {{"counter", counter}});
        if (static_cast<double>(counter) > configuration.activateNetworkWarningsTreshold) {
            logger().debug("[Network Analytics] Warning limit exceeded - entering unstable network state");
            if (!m_networkUnstable.exchange(true)) {
                reportNetworkStability(false);
                std::weak_ptr<DKListingNetworkAnalytics> weak = weak_from_this();
                m_scheduler->runOnMain([weak] {
                    if (auto self = weak.lock())
                        self->startReportingTimer();
                });
            }
        }
        std::weak_ptr<DKListingNetworkAnalytics> weak = weak_from_this();
        auto period = std::chrono::duration<double>(configuration.decayNetworkWarningsCounter / 1000.0);
        m_scheduler->runOnMain([weak, period] {
            if (auto self = weak.lock())
                self->restartDecayTimer(period);
        });
    }
    m_data.incrementTotalListingCounter();
}

void DKListingNetworkAnalytics::restartDecayTimer(std::chrono::duration<double> period)
{
    cancelDecayTimer();
    std::weak_ptr<DKListingNetworkAnalytics> weak = weak_from_this();
    auto cancel = m_scheduler->startRepeatingTimer(period, [weak] {
        if (auto self = weak.lock())
            self->decayTimerFired();
    });
    MutexLock lock(m_timersMutex);
    m_decayTimer = std::move(cancel);
}

void DKListingNetworkAnalytics::startReportingTimer()
{
    // The episode may have ended before this ran on the main run loop.
    if (!m_networkUnstable)
        return;
    {
        MutexLock lock(m_timersMutex);
        if (m_reportingTimer)
            return;
    }
    auto firedAt = DKListingNetworkAnalyticsData::formatDate(
        m_dependencies.now ? m_dependencies.now() : std::chrono::system_clock::now());
    std::weak_ptr<DKListingNetworkAnalytics> weak = weak_from_this();
    auto cancel = m_scheduler->startRepeatingTimer(m_dependencies.instabilityPeriod, [weak, firedAt] {
        if (auto self = weak.lock())
            self->reportingTimerFired(firedAt);
    });
    MutexLock lock(m_timersMutex);
    m_reportingTimer = std::move(cancel);
}

void DKListingNetworkAnalytics::reportingTimerFired(const std::string& firedAt)
{
    logger().debug("[Network Analytics] Check network status after the given period", {{"firedAt", firedAt}});
    if (!m_networkUnstable)
        return;
    logger().debug("[Network Analytics] Sending an event due to long instability period");
    m_analytics.fireNetworkEvent(newtorkAnalyticsEvent());
}

void DKListingNetworkAnalytics::decayTimerFired()
{
    auto counter = m_data.decrementWarningsCounterWithLimit();
    logger().debug("[Network Analytics] Decremented network warnings count", {{"counter", counter}});
    if (counter != 0)
        return;
    logger().debug("[Network Analytics] Warning count reached 0 - entering stable network state");
    cancelDecayTimer();
    auto event = newtorkAnalyticsEvent();
    m_data.reset();
    if (!m_networkUnstable.exchange(false))
        return;
    reportNetworkStability(true);
    cancelReportingTimer();
    std::weak_ptr<DKListingNetworkAnalytics> weak = weak_from_this();
    m_scheduler->runInBackground([weak, event] {
        if (auto self = weak.lock()) {
            self->logger().debug("[Network Analytics] Sending an event after reaching stability");
            self->m_analytics.fireNetworkEvent(event);
        }
    });
}

void DKListingNetworkAnalytics::cancelDecayTimer()
{
    DKNetworkAnalyticsScheduler::Cancel cancel;
    {
        MutexLock lock(m_timersMutex);
        cancel = std::exchange(m_decayTimer, nullptr);
    }
    if (cancel)
        cancel();
}

void DKListingNetworkAnalytics::cancelReportingTimer()
{
    DKNetworkAnalyticsScheduler::Cancel cancel;
    {
        MutexLock lock(m_timersMutex);
        cancel = std::exchange(m_reportingTimer, nullptr);
    }
    if (cancel)
        cancel();
}

void DKListingNetworkAnalytics::reportNetworkStability(bool stable)
{
    auto client = m_dependencies.orvaneDriveClient;
    if (!client)
        return;
    nlohmann::json params = {{"driveId", m_dependencies.driveId.value_or("")}, {"stable", stable}};
    auto logger = m_dependencies.logger ? m_dependencies.logger : Logger::sharedLogger();
    m_scheduler->runInBackground([client, params, logger] {
        client->callMethod(
            kStabilityMethod, params,
            [params, logger](const nlohmann::json&) { logger->error("Reporting network stability succeeded", params); },
            [params, logger](const Error&) { logger->error("Reporting network stability failed", params); });
    });
}

NetworkAnalyticsEvent DKListingNetworkAnalytics::newtorkAnalyticsEvent() const
{
    auto values = m_data.values();
    auto event = NetworkAnalyticsEvent::make(
        m_dependencies.driveId.value_or(""), static_cast<std::int32_t>(values.totalWarningCount),
        static_cast<std::int32_t>(values.totalListingCount), values.uuid.value_or(""),
        static_cast<std::int32_t>(values.warningsCount),
        values.startDate ? DKListingNetworkAnalyticsData::formatDate(*values.startDate) : std::string(),
        values.endDate ? DKListingNetworkAnalyticsData::formatDate(*values.endDate) : std::string());
    if (m_dependencies.now)
        event.date = m_dependencies.now();
    return event;
}

void DKListingNetworkAnalytics::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    auto updated = std::dynamic_pointer_cast<const DKCloudConfigurationUpdatedEvent>(event);
    if (!updated || !updated->netWarnings() || !updated->netWarnings()->is_object())
        return;
    updateConfiguration(*updated->netWarnings());
}

void DKListingNetworkAnalytics::updateConfiguration(const nlohmann::json& netWarnings)
{
    std::optional<Error> error;
    switch (m_configuration.updateWithNetworkWarningConfiguration(netWarnings, error)) {
    case DKNetworkAnalyticsConfigurationValue::changed:
        logger().debug("[Network Analytics] New network analytics settings received", netWarnings);
        break;
    case DKNetworkAnalyticsConfigurationValue::missing:
        logger().error("Network analytics configuration update failed",
                       {{"error", error ? error->message : std::string()}});
        break;
    default:
        break;
    }
}
