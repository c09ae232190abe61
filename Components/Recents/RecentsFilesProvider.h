// The source of the home tab's recents list. Each load asks, for every mounted drive, the scheduled and
// running transfers, the recent uploads and the cloud's recently accessed files, and answers two
// sections: the transfers (in transfer before pending, newest first) and the recent files (uploads and
// accessed files merged, one entry per file, the newer kept, newest first, at most maxNumberOfEntries).
// Drive, upload and sync events ask for a refresh, coalesced on the event bus to one notification per
// 0.5 seconds.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVEventType.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Components/Recents/RecentlyAccessedFilesProvider.h"
#include "Components/Recents/RecentlyUploadedFilesProvider.h"
#include "Components/Recents/RecentsEntry.h"
#include "Components/Recents/RecentsSources.h"
#include "Components/UIKit/DataSource/Provider.h"

// Fired by the provider to ask for a coalesced refresh (throttled at 0.5 seconds).
class RecentsRefreshedEvent : public OVEvent {};

// Owner: the application. Thread-safe: all methods. Loads run on the global concurrent queue and
// complete there, in any order; events arrive on the bus's queues.
class RecentsFilesProvider final : public Provider<RecentsEntry>,
                                   public OVEventListener,
                                   public std::enable_shared_from_this<RecentsFilesProvider> {
public:
    static constexpr auto kRefreshThrottle = std::chrono::milliseconds(500);  // one reload per burst of events

    struct Collaborators {
        std::shared_ptr<RecentsDrivesSource> drivesService;
        std::shared_ptr<RecentlyUploadedFilesProvider> recentlyUploadedFilesProvider;
        std::shared_ptr<ScheduledTransfersSource> scheduledTransfersProvider;
        std::shared_ptr<RecentlyAccessedFilesProvider> recentlyAccessedFilesProvider;
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::int64_t maxNumberOfEntries = 20;
        // The application's "finished launching" event: until it arrives every load with drives fails
        // with applicationNotInitialized. None: initialized from the start.
        std::optional<OVEventType> applicationDidFinishLaunchingEvent;
        // Further events that change what a load finds (the upload side's), each asking for a refresh.
        std::vector<OVEventType> refreshEvents;
    };

    // Registers for its events on the bus.
    static std::shared_ptr<RecentsFilesProvider> create(Collaborators collaborators);

    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_refreshNotifier; }
    // The page is ignored: every load yields the whole list.
    void load(const ResultsPage& page, Completion completion) override;
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;
    // Fires a RecentsRefreshedEvent on the bus (notifies at once without a bus).
    void scheduleRefresh();
    bool isApplicationInitialized() const { return m_isApplicationInitialized.load(); }

    // The merge of one load's results, in the order the list shows them (exposed for its tests).
    static Sections merge(std::vector<RecentsEntry> transfers, std::vector<RecentsEntry> uploaded,
                          std::vector<RecentsEntry> accessed, std::int64_t maxNumberOfEntries);

private:
    explicit RecentsFilesProvider(Collaborators collaborators);
    void registerForEvents();

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const std::shared_ptr<RefreshNotifier> m_refreshNotifier;
    const std::shared_ptr<DispatchQueue> m_processingQueue;
    std::atomic<bool> m_isApplicationInitialized;
};
