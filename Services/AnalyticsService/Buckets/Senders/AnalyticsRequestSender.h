// The send that both senders share: find the bucket's drive, check its connection, issue one request per
// non-empty sub-bucket through the drive's backend, clear what was delivered. A sub-bucket rejected with a
// client error other than 401, 408 and 429 is dropped (logged with its status and count): sending it
// again would be rejected again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/Logger/Logger.h"
#include "Components/SupportLogs/Token/OVDrivesProvider.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Services/AnalyticsService/Buckets/Senders/AnalyticsSender.h"

struct AnalyticsSendState;

// Thread-safe: all methods. Handlers run on the backend's threads; completions on the sender's queue.
// m_mutex guards the sends in flight; each send's own lock guards its storage's sub-buckets against a
// cancellation.
class AnalyticsRequestSender : public AnalyticsSender {
public:
    AnalyticsRequestSender(std::string queueLabel, std::shared_ptr<OVBackendProvider> backendProvider,
                           std::shared_ptr<OVDrivesProvider> drivesProvider,
                           std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor, std::shared_ptr<Logger> logger);

    void send(const BucketId& bucketId, AnalyticsBucketStorage& storage, Completion completion) override;
    void cancelSends() override;

    // Whether a failed answer's status means the batch itself is refused for good.
    static bool dropsBatch(int status);

protected:
    // Why nothing can be sent for the drive (kept for a later send), or none.
    virtual std::optional<std::string> cannotSend(const Drive&) const { return std::nullopt; }
    // The request of one sub-bucket's events for the drive.
    virtual RequestPtr makeRequest(const Drive& drive, const AggregatableSubBucket& subBucket) const = 0;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
    const std::shared_ptr<OVDrivesProvider> m_drivesProvider;
    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
    const std::shared_ptr<Logger> m_logger;
    const DispatchQueuePtr m_callbackQueue;
    Mutex m_mutex;
    bool m_cancelled GUARDED_BY(m_mutex) = false;
    std::vector<std::weak_ptr<AnalyticsSendState>> m_inFlight GUARDED_BY(m_mutex);
};
