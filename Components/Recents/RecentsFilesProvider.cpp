/*
 * Gathers the recents rows of the mounted drives and turns drive and upload events into refresh
 * requests. A load checks its preconditions, queries the sources drive by drive, counts the
 * accessed-files answers as they come back and merges the lists after the last one. Events take
 * another path: a change fires a RecentsRefreshedEvent, which the bus throttles and hands back to
 * this same listener, and that arrival notifies. The launch flag is atomic because events set it
 * while loads read it.
 */
#include "Components/Recents/RecentsFilesProvider.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "Common/CloudPath/CloudPath.h"
#include "Components/Recents/RecentsOperationErrorCode.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Platform/Dispatch/Mutex.h"

namespace {

std::size_t startPathComponents(const RecentsEntry& entry)
{
    return entry.drive() ? CloudPath::depth(entry.drive()->cloudStartPath) : 0;
}

// One load's lists, filled by the drives' sources (the accessed files from other queues).
struct LoadState {
    // Guards what the accessed-files callbacks touch. transfers and uploaded need no lock: the
    // load's loop alone writes them, each drive's before its callback can count down, and the
    // merge reads them after the last countdown.
    Mutex mutex;
    std::vector<RecentsEntry> transfers;
    std::vector<RecentsEntry> uploaded;
    std::vector<RecentsEntry> accessed GUARDED_BY(mutex);
    std::size_t outstanding GUARDED_BY(mutex) = 0;
};

}  // namespace

std::shared_ptr<RecentsFilesProvider> RecentsFilesProvider::create(Collaborators collaborators)
{
    // Registration waits until a shared_ptr owns the object, as shared_from_this throws inside the
    // constructor.
    auto provider = std::shared_ptr<RecentsFilesProvider>(new RecentsFilesProvider(std::move(collaborators)));
    provider->registerForEvents();
    return provider;
}

RecentsFilesProvider::RecentsFilesProvider(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_refreshNotifier(RefreshNotifier::create()),
      m_processingQueue(DispatchQueue::global()),
      m_isApplicationInitialized(!m_collaborators.applicationDidFinishLaunchingEvent.has_value())
{
}

void RecentsFilesProvider::registerForEvents()
{
    const auto& bus = m_collaborators.listenersDispatcher;
    if (!bus)
        return;
    auto self = shared_from_this();
    std::vector<OVEventType> types = {OVEventType::of<DrivesServiceMountedDriveEvent>(),
                                      OVEventType::of<DrivesServiceUnmountedDriveEvent>(),
                                      OVEventType::of<DrivesServiceRemovedDriveEvent>(),
                                      OVEventType::of<DrivesServiceUpdatedDriveEvent>(),
                                      OVEventType::of<RecentsRefreshedEvent>()};
    types.insert(types.end(), m_collaborators.refreshEvents.begin(), m_collaborators.refreshEvents.end());
    if (m_collaborators.applicationDidFinishLaunchingEvent)
        types.push_back(*m_collaborators.applicationDidFinishLaunchingEvent);
    for (const auto& type : types)
        bus->addListener(self, type);
    bus->setThrottle(std::chrono::duration<double>(kRefreshThrottle), OVEventType::of<RecentsRefreshedEvent>());
    bus->addListener(self, OVEventType::of<PendingDriveAddedEvent>(), DispatchQueue::main());
    bus->addListener(self, OVEventType::of<PendingDriveRemovedEvent>(), DispatchQueue::main());
}

void RecentsFilesProvider::scheduleRefresh()
{
    if (m_collaborators.listenersDispatcher)
        m_collaborators.listenersDispatcher->fireEvent(std::make_shared<RecentsRefreshedEvent>());
    else
        m_refreshNotifier->notify();
}

void RecentsFilesProvider::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (!event)
        return;
    // This test must stay ahead of scheduleRefresh below: a RecentsRefreshedEvent that fell
    // through would fire another one, without end. Pending-drive events also notify here, without
    // passing the throttle.
    if (std::dynamic_pointer_cast<const RecentsRefreshedEvent>(event) ||
        std::dynamic_pointer_cast<const PendingDriveEvent>(event)) {
        m_refreshNotifier->notify();
        return;
    }
    if (m_collaborators.applicationDidFinishLaunchingEvent &&
        m_collaborators.applicationDidFinishLaunchingEvent->matches(*event)) {
        m_isApplicationInitialized = true;
        return;
    }
    auto drives = std::dynamic_pointer_cast<const DrivesServiceEvent>(event);
    if (drives && (std::dynamic_pointer_cast<const DrivesServiceUnmountedDriveEvent>(event) ||
                   std::dynamic_pointer_cast<const DrivesServiceRemovedDriveEvent>(event))) {
        if (drives->drive && m_collaborators.recentlyAccessedFilesProvider)
            m_collaborators.recentlyAccessedFilesProvider->clearCache(*drives->drive);
    }
    scheduleRefresh();
}

void RecentsFilesProvider::load(const ResultsPage&, Completion completion)
{
    std::weak_ptr<RecentsFilesProvider> weakSelf = weak_from_this();
    // The weak pointer lets the provider go while the block waits; the load then completes with
    // nothing and no error.
    m_processingQueue->async([weakSelf, completion = std::move(completion)]() mutable {
        auto self = weakSelf.lock();
        if (!self) {
            completion({{}}, std::nullopt);
            return;
        }
        const auto& c = self->m_collaborators;
        const auto limit = c.maxNumberOfEntries;
        auto drives = c.drivesService ? c.drivesService->loadedDrives() : std::vector<std::shared_ptr<const Drive>>{};
        bool pending = c.drivesService && c.drivesService->hasPendingDrives();
        // The order of the tests decides the error: no drives, then launch not finished, then
        // nothing mounted. A pending drive is enough to pass this one, even with no drive loaded.
        if (drives.empty() && !pending) {
            completion({{}}, makeRecentsError(RecentsOperationErrorCode::noDrivesAdded));
            return;
        }
        if (!self->m_isApplicationInitialized.load()) {
            completion({{}}, makeRecentsError(RecentsOperationErrorCode::applicationNotInitialized));
            return;
        }
        // drivesService is not null here: without it there are neither drives nor pending ones,
        // and the first test has returned.
        if (!c.drivesService->isAnyDriveMounted()) {
            completion({{}}, makeRecentsError(RecentsOperationErrorCode::noDriveMounted));
            return;
        }
        auto state = std::make_shared<LoadState>();
        std::vector<std::shared_ptr<const Drive>> mounted;
        for (const auto& drive : drives)
            if (drive && c.drivesService->isDriveMounted(drive->driveUUID))
                mounted.push_back(drive);
        auto queue = self->m_processingQueue;
        // Moves the completion out, so it may run once only. The hop to the processing queue keeps
        // the sorting off the thread of whichever source answered last.
        auto finish = [state, queue, limit, completion = std::move(completion)]() mutable {
            queue->async([state, limit, completion = std::move(completion)] {
                std::vector<RecentsEntry> accessed;
                {
                    MutexLock lock(state->mutex);
                    accessed = state->accessed;
                }
                completion(merge(state->transfers, state->uploaded, std::move(accessed), limit), std::nullopt);
            });
        };
        // The mount state can change after the test above. With no drive to count down, nothing
        // else would call the completion.
        if (mounted.empty()) {
            finish();
            return;
        }
        {
            MutexLock lock(state->mutex);
            // Set to the full count before the loop because a source may answer inside its call:
            // if each drive added itself in turn, the first of three could reach zero and finish
            // the load early.
            state->outstanding = mounted.size();
        }
        auto shared = std::make_shared<decltype(finish)>(std::move(finish));
        for (const auto& drive : mounted) {
            if (c.recentlyUploadedFilesProvider) {
                auto uploads = c.recentlyUploadedFilesProvider->recentlyUploaded(drive);
                state->uploaded.insert(state->uploaded.end(), uploads.begin(), uploads.end());
            }
            if (c.scheduledTransfersProvider) {
                auto transfers = c.scheduledTransfersProvider->scheduledUploads(drive);
                state->transfers.insert(state->transfers.end(), transfers.begin(), transfers.end());
            }
            // Must run exactly once per drive, or the load does not complete. The decrement is
            // under the lock, so a single caller sees zero: with three drives the counts are 2, 1
            // and 0.
            auto leave = [state, shared, drive](std::vector<RecentFile> files) {
                bool last = false;
                {
                    MutexLock lock(state->mutex);
                    for (auto& file : files)
                        state->accessed.push_back(RecentsEntry::cloudFile(std::move(file.path), std::move(file.entryId),
                                                                          file.lastAccessedTimestamp, drive));
                    last = --state->outstanding == 0;
                }
                if (last)
                    (*shared)();
            };
            // An error from one drive is dropped and the files delivered with it still count, so
            // the other drives' rows appear regardless.
            if (c.recentlyAccessedFilesProvider)
                c.recentlyAccessedFilesProvider->recents(
                    *drive, [leave](std::vector<RecentFile> files, std::optional<Error>) { leave(std::move(files)); });
            else
                leave({});
        }
    });
}

RecentsFilesProvider::Sections RecentsFilesProvider::merge(std::vector<RecentsEntry> transfers,
                                                           std::vector<RecentsEntry> uploaded,
                                                           std::vector<RecentsEntry> accessed,
                                                           std::int64_t maxNumberOfEntries)
{
    // Pending transfers go last whatever their times. This section is not compared with the recent
    // files, so one file can stand in both.
    std::stable_sort(transfers.begin(), transfers.end(), [](const RecentsEntry& a, const RecentsEntry& b) {
        if (a.isPending() != b.isPending())
            return !a.isPending();
        return a.modifiedAt() > b.modifiedAt();
    });
    std::vector<RecentsEntry> recent = std::move(uploaded);
    recent.insert(recent.end(), std::make_move_iterator(accessed.begin()), std::make_move_iterator(accessed.end()));
    std::stable_sort(recent.begin(), recent.end(), [](const RecentsEntry& a, const RecentsEntry& b) {
        // This order decides which duplicate survives below: the newest, and at equal times the
        // one whose drive starts higher up. For a file listed with one time through drives
        // starting at /a and /a/b, the entry of /a is kept.
        if (a.modifiedAt() != b.modifiedAt())
            return a.modifiedAt() > b.modifiedAt();
        return startPathComponents(a) < startPathComponents(b);
    });
    std::unordered_set<RecentsEntry> seen;
    std::vector<RecentsEntry> unique;
    // The set stores a copy, so moving the entry out afterwards leaves its key intact.
    for (auto& entry : recent)
        if (seen.insert(entry).second)
            unique.push_back(std::move(entry));
    std::stable_sort(unique.begin(), unique.end(),
                     [](const RecentsEntry& a, const RecentsEntry& b) { return a.modifiedAt() > b.modifiedAt(); });
    // A negative maximum means no limit; 0 empties the section. Cutting after the duplicates are
    // gone keeps them from using up places: with a maximum of 2, the rows A, A, B give A and B.
    if (maxNumberOfEntries >= 0 && unique.size() > static_cast<std::size_t>(maxNumberOfEntries))
        unique.erase(unique.begin() + maxNumberOfEntries, unique.end());
    return {std::move(transfers), std::move(unique)};
}
