// The warehouse pipeline's sender: each sub-bucket's warehouse events as one {"product": "OVD", "events"}
// batch to "/rest/public/1.0/device/<device id>/events".
#pragma once

#include "Services/AnalyticsService/Buckets/Senders/AnalyticsRequestSender.h"

// Queue: "com.orvane.analytics.bigQueryEventsSender". Thread-safe: all methods.
class BigQueryAnalyticsSender final : public AnalyticsRequestSender {
public:
    BigQueryAnalyticsSender(std::shared_ptr<OVBackendProvider> backendProvider, std::shared_ptr<OVDrivesProvider> drivesProvider,
                            std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor, std::shared_ptr<Logger> logger);

    // The warehouse record of one event: "module", "event", "event_datetime" and "properties" (own
    // properties, then the additional parameters, then the drive's "username" and "orvane_domain", each
    // only where the key is still free).
    static nlohmann::json record(const BigQueryAnalyticsEvent& event, const Drive& drive);

protected:
    // A drive the service gave no device id has no events address yet.
    std::optional<std::string> cannotSend(const Drive& drive) const override
    {
        return drive.deviceID.empty() ? std::optional<std::string>("The drive has no device id") : std::nullopt;
    }
    RequestPtr makeRequest(const Drive& drive, const AggregatableSubBucket& subBucket) const override;
};
