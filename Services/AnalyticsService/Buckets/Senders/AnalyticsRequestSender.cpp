#include "Services/AnalyticsService/Buckets/Senders/AnalyticsRequestSender.h"

#include <mutex>

#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/Mutex.h"

std::string toString(AnalyticsSendOutcome::Kind kind)
{
    switch (kind) {
    case AnalyticsSendOutcome::Kind::success:
        return "success";
    case AnalyticsSendOutcome::Kind::noConnection:
        return "noConnection";
    case AnalyticsSendOutcome::Kind::driveNotFound:
        return "driveNotFound";
    case AnalyticsSendOutcome::Kind::requestFailed:
        return "requestFailed";
    }
    return "unknown";
}

namespace {

// One send's state, kept by its handlers and completion until the completion has run.
struct SendState {
    Mutex mutex;
    AnalyticsSendOutcome outcome GUARDED_BY(mutex);
};

}  // namespace

AnalyticsRequestSender::AnalyticsRequestSender(std::string queueLabel, std::shared_ptr<OVBackendProvider> backendProvider,
                                               std::shared_ptr<OVDrivesProvider> drivesProvider,
                                               std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                               std::shared_ptr<Logger> logger)
    : m_backendProvider(std::move(backendProvider)),
      m_drivesProvider(std::move(drivesProvider)),
      m_connectionMonitor(std::move(connectionMonitor)),
      m_logger(std::move(logger)),
      m_callbackQueue(DispatchQueue::createSerial(std::move(queueLabel)))
{
}

bool AnalyticsRequestSender::dropsBatch(int status)
{
    return status >= 400 && status <= 499 && status != 401 && status != 408 && status != 429;
}

void AnalyticsRequestSender::send(const BucketId& bucketId, AnalyticsBucketStorage& storage, Completion completion)
{
    const std::string& driveId = bucketId.driveId;
    std::shared_ptr<const Drive> drive;
    for (const auto& candidate : m_drivesProvider ? m_drivesProvider->configuredDrives() : std::vector<std::shared_ptr<const Drive>>{}) {
        if (candidate && candidate->driveUUID == driveId) {
            drive = candidate;
            break;
        }
    }
    if (!drive) {
        completion({AnalyticsSendOutcome::Kind::driveNotFound, driveId, std::nullopt});
        return;
    }
    if (m_connectionMonitor && !m_connectionMonitor->hasConnectionForDriveId(driveId)) {
        completion({AnalyticsSendOutcome::Kind::noConnection, driveId, std::nullopt});
        return;
    }
    if (auto reason = cannotSend(*drive)) {
        if (m_logger)
            m_logger->warning("Sending events bucket failed", {{"error", *reason}, {"bucketId", bucketId.text()}});
        completion({AnalyticsSendOutcome::Kind::requestFailed, {}, Error::make("AnalyticsSender", 1, *reason)});
        return;
    }
    auto backend = m_backendProvider ? m_backendProvider->backendForDrive(*drive) : nullptr;
    auto group = DispatchGroup::create();
    auto state = std::make_shared<SendState>();
    auto bucketText = bucketId.text();
    for (std::size_t index = 0; index < storage.subBucketCount(); ++index) {
        const auto& subBucket = storage.subBucket(index);
        if (subBucket.entryCount() == 0)
            continue;
        group->enter();
        if (!backend) {
            MutexLock lock(state->mutex);
            state->outcome = {AnalyticsSendOutcome::Kind::requestFailed, {}, Error::make("BackendError", -1, "No backend for the drive")};
            group->leave();
            continue;
        }
        auto logger = m_logger;
        auto* storagePointer = &storage;  // alive: the bucket's queue waits for the completion
        backend->metadata(
            makeRequest(*drive, subBucket),
            [logger, storagePointer, index, bucketText, group](Bytes, ResponsePtr) {
                if (logger)
                    logger->debug("Sending events bucket succeeded",
                                  {{"bucketId", bucketText}, {"count", storagePointer->subBucket(index).entryCount()}});
                storagePointer->clearSubBucket(index);
                group->leave();
            },
            [logger, storagePointer, index, bucketText, group, state](BackendError error, ResponsePtr response) {
                int status = response ? response->statusCode : 0;
                if (logger)
                    logger->warning("Sending events bucket failed",
                                    {{"error", error.description()}, {"bucketId", bucketText}, {"status", status}});
                if (dropsBatch(status)) {
                    if (logger)
                        logger->error("Dropping events the service refused",
                                      {{"bucketId", bucketText}, {"status", status},
                                       {"count", storagePointer->subBucket(index).entryCount()}});
                    storagePointer->clearSubBucket(index);
                }
                {
                    MutexLock lock(state->mutex);
                    state->outcome = {AnalyticsSendOutcome::Kind::requestFailed, {}, error.toError()};
                }
                group->leave();
            });
    }
    group->notify(m_callbackQueue, [state, completion = std::move(completion)] {
        AnalyticsSendOutcome outcome;
        {
            MutexLock lock(state->mutex);
            outcome = state->outcome;
        }
        completion(std::move(outcome));
    });
}
