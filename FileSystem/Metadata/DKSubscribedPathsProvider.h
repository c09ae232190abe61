// Keeps the drive's subscribed paths up to date from the application's offline events and tells the
// interested file systems when the lists change. Until the first event nothing is subscribed.
//
// The two event types belong to the daemon's notification handlers; the provider is given them and how to
// read their lists, so that it depends on nothing but the event bus.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVEventType.h"
#include "Common/EventBus/OVListenersDispatcherProtocol.h"
#include "FileSystem/Metadata/DKSubscribedPaths.h"
#include "FileSystem/Metadata/OVSubscriptionChangedProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. m_delegatesMutex guards the delegate table; delegates are called without it,
// on the thread that caused the change (the dispatcher's queue for events).
class DKSubscribedPathsProvider : public OVEventListener, public std::enable_shared_from_this<DKSubscribedPathsProvider> {
public:
    using Paths = DKSubscribedPaths::Paths;

    struct OfflineEvents {
        // "offline_subscribedPathsUpdated": the full subscribed and excluded lists.
        OVEventType subscribedPathsUpdated;
        std::function<std::pair<Paths, Paths>(const OVEvent&)> subscribedAndExcludedPaths;
        // "offline_exclusionChanged": an excluded path moved from source to target.
        OVEventType exclusionChanged;
        std::function<std::pair<std::string, std::string>(const OVEvent&)> sourceAndTarget;
    };

    // Registers on the dispatcher for both event types when `events` is given.
    static std::shared_ptr<DKSubscribedPathsProvider> create(const std::shared_ptr<OVListenersDispatcherProtocol>& listenersDispatcher,
                                                             std::optional<OfflineEvents> events);

    // Delegates are held weakly: a released one simply disappears.
    void addDelegate(const std::shared_ptr<OVSubscriptionChangedProtocol>& delegate);
    void removeDelegate(const std::shared_ptr<OVSubscriptionChangedProtocol>& delegate);

    // Replaces the lists; when something changed every delegate hears of both lists. True when changed.
    bool updateOfflineSubscribedPaths(const Paths& subscribed, const Paths& excluded);
    // A folder moved inside the volume from `source` to `target`: every entry at or under the source moves.
    bool moveExcludedRootPathFromPath(const std::string& source, const std::string& target);
    // Entries exactly equal to `source` leave the excluded list and `target` is appended.
    bool moveExcludedPathFromPath(const std::string& source, const std::string& target);

    void excludedPathChanged(const std::string& source, const std::string& target);
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    const std::shared_ptr<DKSubscribedPaths>& subscribedPaths() const { return m_subscribedPaths; }

private:
    explicit DKSubscribedPathsProvider(std::optional<OfflineEvents> events);
    void notify(const DKSubscribedPaths::Replacement& replacement, const Paths& subscribed, const Paths& excluded);
    std::vector<std::shared_ptr<OVSubscriptionChangedProtocol>> liveDelegates();

    // Set once in the constructor.
    const std::shared_ptr<DKSubscribedPaths> m_subscribedPaths;
    const std::optional<OfflineEvents> m_events;

    Mutex m_delegatesMutex;
    // Guarded by m_delegatesMutex.
    std::vector<std::weak_ptr<OVSubscriptionChangedProtocol>> m_delegates GUARDED_BY(m_delegatesMutex);
};
