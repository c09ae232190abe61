/*
 * Answers from a per-drive cache while it is fresh, and otherwise joins or starts a request for
 * that drive. recents() first looks for a fresh answer, then checks the connection, then queues
 * the completion; the caller that finds the queue empty sends the request. Both reply handlers hop
 * to m_syncQueue, where the cache and the waiting completions live, and end in answerAllOnQueue().
 * Blocks that run later hold the provider weakly, so a pending reply does not keep it alive.
 */
#include "Components/Recents/RecentlyAccessedFilesProvider.h"

#include "Components/Recents/RecentlyAccessedFilesRequest.h"

std::shared_ptr<RecentlyAccessedFilesProvider> RecentlyAccessedFilesProvider::create(
    std::shared_ptr<OVBackendProvider> backendProvider, std::chrono::duration<double> cacheTimeInterval,
    std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor, std::function<Clock::time_point()> currentDate)
{
    if (!currentDate)
        currentDate = [] { return Clock::now(); };
    // The constructor is private, so std::make_shared cannot reach it; a shared_ptr must own the
    // object for weak_from_this() to work in recents() and clearCache().
    return std::shared_ptr<RecentlyAccessedFilesProvider>(new RecentlyAccessedFilesProvider(
        std::move(backendProvider), cacheTimeInterval, std::move(connectionMonitor), std::move(currentDate)));
}

RecentlyAccessedFilesProvider::RecentlyAccessedFilesProvider(std::shared_ptr<OVBackendProvider> backendProvider,
                                                             std::chrono::duration<double> cacheTimeInterval,
                                                             std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                                             std::function<Clock::time_point()> currentDate)
    : m_backendProvider(std::move(backendProvider)),
      m_cacheTimeInterval(cacheTimeInterval),
      m_connectionMonitor(std::move(connectionMonitor)),
      m_currentDate(std::move(currentDate)),
      m_syncQueue(DispatchQueue::createSerial(kQueueLabel))
{
}

// With strict, an answer older than m_cacheTimeInterval is treated as missing, and one exactly
// that old still counts. Without it, age is ignored. Stale entries stay in the map, because the
// offline and failure paths still use them.
std::optional<std::vector<RecentFile>> RecentlyAccessedFilesProvider::storedOnQueue(const std::string& driveUUID,
                                                                                   bool strict) const
{
    auto found = m_recentsCache.find(driveUUID);
    if (found == m_recentsCache.end())
        return std::nullopt;
    if (strict) {
        auto age = std::chrono::duration<double>(m_currentDate() - found->second.first);
        if (age > m_cacheTimeInterval)
            return std::nullopt;
    }
    return found->second.second;
}

void RecentlyAccessedFilesProvider::answerAllOnQueue(const std::string& driveUUID, const std::vector<RecentFile>& files,
                                                     const std::optional<Error>& error)
{
    // The list leaves the map before any completion runs, so the drive no longer counts as having
    // a request in flight and the next caller starts a new one.
    auto waiting = m_enqueuedCompletions.extract(driveUUID);
    if (waiting.empty())
        return;
    for (auto& completion : waiting.mapped())
        completion(files, error);
}

void RecentlyAccessedFilesProvider::recents(const Drive& drive, Completion completion)
{
    const std::string driveUUID = drive.driveUUID;
    std::optional<std::vector<RecentFile>> fresh;
    // Blocks the caller until the queue has run the lookup, which is why calling recents() from a
    // completion already running on this queue would deadlock.
    m_syncQueue->sync([&] { fresh = storedOnQueue(driveUUID, true); });
    if (fresh) {
        completion(std::move(*fresh), std::nullopt);
        return;
    }
    std::weak_ptr<RecentlyAccessedFilesProvider> weakSelf = weak_from_this();
    // Without a connection monitor the drive counts as unreachable, and no backend is asked for.
    bool connected = m_connectionMonitor && m_connectionMonitor->hasInternetConnection() &&
                     m_connectionMonitor->hasConnectionForDriveId(driveUUID);
    auto backend = connected && m_backendProvider ? m_backendProvider->backendForDrive(drive) : nullptr;
    if (!backend) {
        // Offline is not reported as an error: the caller gets the stored files of any age, or an
        // empty list if there are none.
        m_syncQueue->async([weakSelf, driveUUID, completion = std::move(completion)] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            completion(self->storedOnQueue(driveUUID, false).value_or(std::vector<RecentFile>{}), std::nullopt);
        });
        return;
    }
    auto request = std::make_shared<RecentlyAccessedFilesRequest>(drive.cloudStartPath);
    bool first = false;
    // Testing for an empty list and adding the completion happen in one block on the queue, so of
    // several callers arriving together exactly one sees first as true. If three ask at once, one
    // request goes out and its reply answers all three.
    m_syncQueue->sync([&] {
        auto& waiting = m_enqueuedCompletions[driveUUID];
        first = waiting.empty();
        waiting.push_back(std::move(completion));
    });
    if (!first)
        return;
    backend->metadata(
        request,
        [weakSelf, driveUUID](Bytes data, ResponsePtr) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->m_syncQueue->async([weakSelf, driveUUID, data = std::move(data)] {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                auto decoded = RecentFilesContainer::decode(data);
                if (decoded) {
                    // Stored together with the time of arrival, from which storedOnQueue() later
                    // measures the age.
                    self->m_recentsCache[driveUUID] = {self->m_currentDate(), *decoded};
                    self->answerAllOnQueue(driveUUID, *decoded, std::nullopt);
                } else {
                    // After an unreadable reply the callers get the decoding error, with stored
                    // files only if these are still fresh; the request failure below passes them
                    // on at any age.
                    self->answerAllOnQueue(driveUUID, self->storedOnQueue(driveUUID, true).value_or(std::vector<RecentFile>{}),
                                           decoded.error());
                }
            });
        },
        [weakSelf, driveUUID](BackendError error, ResponsePtr) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->m_syncQueue->async([weakSelf, driveUUID, error = error.toError()] {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                self->answerAllOnQueue(driveUUID, self->storedOnQueue(driveUUID, false).value_or(std::vector<RecentFile>{}),
                                       error);
            });
        });
}

// Leaves the waiting completions alone, so callers of a request in flight are still answered.
void RecentlyAccessedFilesProvider::clearCache(const Drive& drive)
{
    std::weak_ptr<RecentlyAccessedFilesProvider> weakSelf = weak_from_this();
    m_syncQueue->async([weakSelf, driveUUID = drive.driveUUID] {
        if (auto self = weakSelf.lock())
            self->m_recentsCache.erase(driveUUID);
    });
}
