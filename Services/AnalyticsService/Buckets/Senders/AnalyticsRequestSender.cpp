/*
 * Turns one analytics bucket into a group of requests and reports a single outcome when the send
 * has ended. send() makes its checks on the calling thread, then creates a shared state held by
 * the request handlers and the group's final block, while the sender keeps only a weak reference
 * to it for cancelSends(). A send ends either when its group runs empty or by a cancellation; both
 * set `ended` and take the completion under the state's lock, so it runs once. m_mutex and a
 * state's mutex are never held together, and completions run with neither held.
 */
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
    // Reached only by a value outside the enumerators, since each of those returns above.
    return "unknown";
}

// One send's state, kept by its handlers and completion until the send has ended.
struct AnalyticsSendState {
    Mutex mutex;
    // Starts as success and is written only on failure, so a send with nothing to issue also
    // reports success.
    AnalyticsSendOutcome outcome GUARDED_BY(mutex);
    // Taken by whichever ends the send first: its last request or a cancellation.
    AnalyticsSender::Completion completion GUARDED_BY(mutex);
    std::vector<URLSessionTaskPtr> tasks GUARDED_BY(mutex);
    // Ended: the storage is no longer touched, and the send's bucket may go.
    bool ended GUARDED_BY(mutex) = false;
};

namespace {

// Carries error code 2, which sets a cut-off send apart from the code 1 of a refusal by
// cannotSend().
AnalyticsSendOutcome cancelledOutcome()
{
    return {AnalyticsSendOutcome::Kind::requestFailed, {},
            Error::make("AnalyticsSender", 2, "The application is ending: the send was cut off")};
}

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

// A 404 gives true and its batch is cleared; 429, 500 and 0 (no response) give false, so the
// events stay for a later send.
bool AnalyticsRequestSender::dropsBatch(int status)
{
    return status >= 400 && status <= 499 && status != 401 && status != 408 && status != 429;
}

void AnalyticsRequestSender::send(const BucketId& bucketId, AnalyticsBucketStorage& storage, Completion completion)
{
    const std::string& driveId = bucketId.driveId;
    {
        // A cancelled sender stays cancelled, as nothing resets the flag. The lock is released
        // before the completion because that is the caller's code.
        MutexLock lock(m_mutex);
        if (m_cancelled) {
            lock.unlock();
            completion(cancelledOutcome());
            return;
        }
    }
    std::shared_ptr<const Drive> drive;
    // Without a provider the list is empty and the send ends as driveNotFound. Null entries are
    // skipped, and the first drive with the UUID wins.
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
    // With no monitor given, the drive counts as connected.
    if (m_connectionMonitor && !m_connectionMonitor->hasConnectionForDriveId(driveId)) {
        completion({AnalyticsSendOutcome::Kind::noConnection, driveId, std::nullopt});
        return;
    }
    // The subclass's veto comes before any makeRequest(), which can therefore rely on what was
    // checked here. The storage is left untouched.
    if (auto reason = cannotSend(*drive)) {
        if (m_logger)
            m_logger->warning("Sending events bucket failed", {{"error", *reason}, {"bucketId", bucketId.text()}});
        completion({AnalyticsSendOutcome::Kind::requestFailed, {}, Error::make("AnalyticsSender", 1, *reason)});
        return;
    }
    auto backend = m_backendProvider ? m_backendProvider->backendForDrive(*drive) : nullptr;
    auto group = DispatchGroup::create();
    auto state = std::make_shared<AnalyticsSendState>();
    {
        // The completion must be in place before the state is registered: from then on a
        // cancellation on another thread can take it.
        MutexLock stateLock(state->mutex);
        state->completion = std::move(completion);
    }
    {
        MutexLock lock(m_mutex);
        // cancelSends() may have run since the first check. Testing the flag and registering under
        // one lock leaves no gap: either the flag is seen here or cancelSends() finds this send in
        // the list.
        if (m_cancelled) {
            lock.unlock();
            Completion cancelled;
            {
                MutexLock stateLock(state->mutex);
                state->ended = true;
                cancelled = std::move(state->completion);
            }
            cancelled(cancelledOutcome());
            return;
        }
        // Finished sends leave expired references behind; pruning them on each new send keeps the
        // list from growing without end.
        std::erase_if(m_inFlight, [](const std::weak_ptr<AnalyticsSendState>& send) { return send.expired(); });
        m_inFlight.push_back(state);
    }
    auto bucketText = bucketId.text();
    for (std::size_t index = 0; index < storage.subBucketCount(); ++index) {
        const auto& subBucket = storage.subBucket(index);
        if (subBucket.entryCount() == 0)
            continue;
        // Each enter() needs exactly one leave(): below when there is no backend, otherwise in the
        // handler that runs. Without it the group's final block would never run.
        group->enter();
        if (!backend) {
            MutexLock lock(state->mutex);
            state->outcome = {AnalyticsSendOutcome::Kind::requestFailed, {}, Error::make("BackendError", -1, "No backend for the drive")};
            group->leave();
            continue;
        }
        // The handlers capture copies and no `this`, so they do not need the sender to exist any
        // more; dropsBatch() is callable from them because it is static.
        auto logger = m_logger;
        auto* storagePointer = &storage;  // alive until the send has ended: the bucket's queue waits for that
        auto task = backend->metadata(
            makeRequest(*drive, subBucket),
            [logger, storagePointer, index, bucketText, group, state](Bytes, ResponsePtr) {
                std::optional<std::size_t> delivered;
                {
                    // The test of `ended` and the clearing share one lock, so a cancellation
                    // cannot release the storage between them. The count is taken first, for the
                    // log.
                    MutexLock lock(state->mutex);
                    if (!state->ended) {
                        delivered = storagePointer->subBucket(index).entryCount();
                        storagePointer->clearSubBucket(index);
                    }
                }
                if (delivered && logger)
                    logger->debug("Sending events bucket succeeded", {{"bucketId", bucketText}, {"count", *delivered}});
                // Leaving comes last, so the completion runs only after this sub-bucket has been
                // cleared.
                group->leave();
            },
            [logger, storagePointer, index, bucketText, group, state](BackendError error, ResponsePtr response) {
                int status = response ? response->statusCode : 0;
                std::optional<std::size_t> dropped;
                bool ended = false;
                {
                    MutexLock lock(state->mutex);
                    ended = state->ended;
                    if (!ended) {
                        if (dropsBatch(status)) {
                            dropped = storagePointer->subBucket(index).entryCount();
                            storagePointer->clearSubBucket(index);
                        }
                        // A later failure overwrites an earlier one. If the second of three
                        // sub-buckets fails with 500 and the others are delivered, only the second
                        // keeps its events and the whole send reports requestFailed.
                        state->outcome = {AnalyticsSendOutcome::Kind::requestFailed, {}, error.toError()};
                    }
                }
                if (!ended && logger) {
                    logger->warning("Sending events bucket failed",
                                    {{"error", error.description()}, {"bucketId", bucketText}, {"status", status}});
                    if (dropped)
                        logger->error("Dropping events the service refused",
                                      {{"bucketId", bucketText}, {"status", status}, {"count", *dropped}});
                }
                group->leave();
            });
        if (task) {
            bool ended = false;
            {
                // A cancellation may come between starting the request and storing its task.
                // cancelSends() has then not seen the task, so it is cancelled here.
                MutexLock lock(state->mutex);
                ended = state->ended;
                if (!ended)
                    state->tasks.push_back(task);
            }
            if (ended)
                task->cancel();  // cut off while it started
        }
    }
    group->notify(m_callbackQueue, [state] {
        Completion completion;
        AnalyticsSendOutcome outcome;
        {
            MutexLock lock(state->mutex);
            if (state->ended)
                return;  // cut off: its completion already ran
            state->ended = true;
            completion = std::move(state->completion);
            outcome = state->outcome;
            state->tasks.clear();
        }
        completion(std::move(outcome));
    });
}

void AnalyticsRequestSender::cancelSends()
{
    std::vector<std::weak_ptr<AnalyticsSendState>> inFlight;
    {
        MutexLock lock(m_mutex);
        m_cancelled = true;
        // Taking the list out lets the loop below work without m_mutex.
        inFlight.swap(m_inFlight);
    }
    for (const auto& weakSend : inFlight) {
        auto send = weakSend.lock();
        if (!send)
            continue;
        Completion completion;
        std::vector<URLSessionTaskPtr> tasks;
        {
            MutexLock lock(send->mutex);
            if (send->ended)
                continue;
            // Set before any task is cancelled, so a handler that still runs leaves the storage
            // alone. The cancelling itself waits until the lock is released, because the handlers
            // take the same lock.
            send->ended = true;
            completion = std::move(send->completion);
            tasks.swap(send->tasks);
        }
        for (const auto& task : tasks)
            task->cancel();
        if (m_logger)
            m_logger->warning("Sending events bucket cut off at the application's end: its events are kept");
        // Handed to the queue, so the caller of cancelSends() does not run the completions itself.
        m_callbackQueue->async([completion = std::move(completion)] { completion(cancelledOutcome()); });
    }
}
