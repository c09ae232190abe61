// The local-events pipeline's sender: each sub-bucket's local-read events as one JSON array of upload
// records to "/api/StorageService/2.0/logLocalDownloadEvents".
#pragma once

#include "Services/AnalyticsService/Buckets/Senders/AnalyticsRequestSender.h"

struct LocalReadAnalyticsEvent;

// Queue: "com.orvane.analytics.localReadEventsSender". Thread-safe: all methods.
class LocalEventsAnalyticsSender final : public AnalyticsRequestSender {
public:
    LocalEventsAnalyticsSender(std::shared_ptr<OVBackendProvider> backendProvider, std::shared_ptr<OVDrivesProvider> drivesProvider,
                               std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor, std::shared_ptr<Logger> logger);

    // The thirteen-member upload record of one merged read.
    static nlohmann::json record(const LocalReadAnalyticsEvent& event, const Drive& drive);

protected:
    RequestPtr makeRequest(const Drive& drive, const AggregatableSubBucket& subBucket) const override;
};
