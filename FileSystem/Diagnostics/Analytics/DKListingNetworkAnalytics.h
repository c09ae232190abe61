// Watches how long the cloud takes to answer folder listings. Slow listings raise a bounded warning
// counter that decays with time; above a threshold the drive is in an unstable-network episode, reported
// to the application ("drives_network_stability") when it starts and ends, and to analytics every
// instability period while it lasts and once when it ends. Thresholds follow the cloud configuration's
// "netWarnings" on the event bus. One per drive, owned by the listing data provider.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Common/EventBus/OVEventListener.h"
#include "FileSystem/Diagnostics/Analytics/DKListingNetworkAnalyticsData.h"
#include "FileSystem/Diagnostics/Analytics/DKNetworkAnalyticsConfiguration.h"
#include "FileSystem/Diagnostics/Analytics/DKNetworkAnalyticsScheduler.h"
#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"
#include "Platform/Dispatch/Mutex.h"

class Logger;
class OrvaneDriveClient;
class OVListenersDispatcher;

// Thread-safe: all methods. Listings are analysed on the file-system threads; the timers run through the
// scheduler (the main run loop); reports and the end-of-episode event go out in the background. Lock
// order: m_timersMutex is never held while calling out (a timer's cancel waits for its running handler).
class DKListingNetworkAnalytics : public OVEventListener,
                                  public std::enable_shared_from_this<DKListingNetworkAnalytics> {
public:
    static constexpr const char* kStabilityMethod = "drives_network_stability";
    static constexpr std::chrono::seconds kDefaultInstabilityPeriod{3600};

    struct Dependencies {
        OVAnalytics* analytics = nullptr;  // null: the shared facade; outlives this object
        std::chrono::duration<double> instabilityPeriod = kDefaultInstabilityPeriod;
        std::shared_ptr<OrvaneDriveClient> orvaneDriveClient = nullptr;  // null: no stability reports
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher = nullptr;  // null: the defaults stay
        std::optional<std::string> driveId = std::nullopt;
        std::shared_ptr<DKNetworkAnalyticsScheduler> scheduler = nullptr;  // null: main queue and global queue
        DKListingNetworkAnalyticsData::Now now = {};                       // empty: the system clock
        DKListingNetworkAnalyticsData::MakeUUID makeUUID = {};             // empty: random UUIDs
        std::shared_ptr<Logger> logger = nullptr;                          // null: the shared logger
    };

    // Listens for DKCloudConfigurationUpdatedEvent on the given bus (default queue).
    static std::shared_ptr<DKListingNetworkAnalytics> create(Dependencies dependencies);
    ~DKListingNetworkAnalytics() override;

    // One folder listing answered by the cloud (not failed) took `milliseconds`.
    void analyseWithListingDuration(std::int64_t milliseconds);
    // "drives_network_stability" with {"driveId", "stable"}, sent in the background.
    void reportNetworkStability(bool stable);
    // The episode as an analytics event, from the current counters.
    NetworkAnalyticsEvent newtorkAnalyticsEvent() const;
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    bool isNetworkUnstable() const { return m_networkUnstable.load(); }
    DKNetworkAnalyticsConfiguration::Snapshot configuration() const { return m_configuration.snapshot(); }
    DKListingNetworkAnalyticsData::Values data() const { return m_data.values(); }

private:
    explicit DKListingNetworkAnalytics(Dependencies dependencies);
    void startReportingTimer();
    void restartDecayTimer(std::chrono::duration<double> period);
    void reportingTimerFired(const std::string& firedAt);
    void decayTimerFired();
    void cancelDecayTimer();
    void cancelReportingTimer();
    void updateConfiguration(const nlohmann::json& netWarnings);
    Logger& logger() const;

    // Set once in the constructor.
    const Dependencies m_dependencies;
    OVAnalytics& m_analytics;
    const std::shared_ptr<DKNetworkAnalyticsScheduler> m_scheduler;
    DKNetworkAnalyticsConfiguration m_configuration;  // locks itself
    DKListingNetworkAnalyticsData m_data;             // locks itself
    std::atomic<bool> m_networkUnstable{false};
    // Guarded by m_timersMutex.
    Mutex m_timersMutex;
    DKNetworkAnalyticsScheduler::Cancel m_decayTimer GUARDED_BY(m_timersMutex);
    DKNetworkAnalyticsScheduler::Cancel m_reportingTimer GUARDED_BY(m_timersMutex);
};
