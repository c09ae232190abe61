// The application's analytics facade: the one entry point to analytics. Code of the application fires
// typed events; the IPC service fires the descriptors the daemons send. Warehouse-bound events get the
// extended parameters; every event then goes to the router, which owns the pipelines, buckets and
// triggers. Set up once during service wiring, started after the other services, stopped while the
// application quits, flushed for a drive that is removed.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "Common/Logger/Logger.h"
#include "Components/AnalyticsEvents/AnalyticsEventCoder.h"
#include "Components/AnalyticsEvents/ApplicationAnalyticsEvents.h"
#include "Services/AnalyticsService/AnalyticsEventRouter.h"
#include "Services/AnalyticsService/AnalyticsExtendedParams.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the process (sharedInstance), or a test. Thread-safe: all methods. The router and parameters are
// set by setup, before the IPC server serves and before start; fire runs on the raiser's thread; stop and
// flushWithDriveId block their caller until the router has finished.
class Analytics {
public:
    static Analytics& sharedInstance();
    // A facade with the eleven cross-process kinds registered (the shared one, or a test's own).
    Analytics();
    ~Analytics();

    // Registers the eight application kinds, keeps the parameters and builds a new router over a new
    // registry (a router set before is stopped and released). `settings` defaults to the application's
    // folder, the main queue and the standard periods.
    void setup(std::shared_ptr<OVBackendProvider> backendProvider, std::shared_ptr<OVDrivesProvider> drivesProvider,
               std::shared_ptr<AnalyticsExtendedParams> extendedParams,
               std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> cloudConfigurationUpdatesNotifier,
               std::shared_ptr<Logger> logger, std::optional<AnalyticsRouterSettings> settings = std::nullopt,
               std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor = nullptr);
    void start();
    void stop();
    // As stop(), its sends cut off at `sendsEndBy` at the latest (the router's stop).
    void stop(std::chrono::steady_clock::time_point sendsEndBy);
    void flushWithDriveId(const std::string& driveId);

    // Decodes and fires; a descriptor that does not decode is logged and dropped.
    void fireWithDescriptor(const AnalyticsEventDescriptor& descriptor);
    // Fills in the extended parameters of a warehouse-bound event and hands it to the router; dropped
    // before setup.
    void fire(const std::shared_ptr<AnalyticsEvent>& event);
    void fireFileMissingEvent(std::shared_ptr<FileMissingAnalyticsEvent> event) { fire(event); }
    void fireFileSkippedEvent(std::shared_ptr<FileSkippedAnalyticsEvent> event) { fire(event); }
    void fireAppStartupEvent(std::shared_ptr<AppStartupAnalyticsEvent> event) { fire(event); }
    void fireNetworkEvent(std::shared_ptr<NetworkAnalyticsEvent> event) { fire(event); }
    void firePerformanceEvent(std::shared_ptr<CallbackListingPerformanceAnalyticsEvent> event) { fire(event); }
    void fireContextMenuEvent(std::shared_ptr<ContextMenuAnalyticsEvent> event) { fire(event); }
    void fireOpenedContextMenuEvent(std::shared_ptr<OpenedContextMenuAnalyticsEvent> event) { fire(event); }
    void firePartnerIntegrationEvent(std::shared_ptr<PartnerIntegrationAnalyticsEvent> event) { fire(event); }
    void fireRenamingExcludedPathEvent(std::shared_ptr<RenamingExcludedPathAnalyticsEvent> event) { fire(event); }
    void fireConnectFolderEvent(std::shared_ptr<ConnectFolderAnalyticsEvent> event) { fire(event); }
    void fireDisconnectFolderEvent(std::shared_ptr<DisconnectFolderAnalyticsEvent> event) { fire(event); }

    const AnalyticsEventCoder& coder() const { return m_coder; }
    // The router, once set up (tests and the benchmark wait on its buckets).
    AnalyticsEventRouter* router();

private:
    // Written by setup only, under m_mutex; fire reads a snapshot.
    AnalyticsEventCoder m_coder;
    Mutex m_mutex;
    std::shared_ptr<AnalyticsEventRouter> m_router GUARDED_BY(m_mutex);
    std::shared_ptr<AnalyticsExtendedParams> m_extendedParams GUARDED_BY(m_mutex);
    std::shared_ptr<Logger> m_logger GUARDED_BY(m_mutex);
};
