// The one shape every settings provider over a service shares: a listener of the event bus that fires the
// provider's refresh notifier after each event of the given types (and, when a filter is given, only for
// the events it lets through). The provider keeps the listener for its life.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVEventType.h"
#include "Components/UIKit/DataSource/RefreshNotifier.h"

class OVListenersDispatcher;

// Thread-safe: all methods (events arrive on the dispatcher's queues).
class EventsRefreshListener final : public OVEventListener {
public:
    using Filter = std::function<bool(const OVEvent& event)>;

    // Registers for each type on the dispatcher (null: no registration, the listener never fires).
    static std::shared_ptr<EventsRefreshListener> listen(const std::shared_ptr<OVListenersDispatcher>& dispatcher,
                                                         std::weak_ptr<RefreshNotifier> notifier, const std::vector<OVEventType>& types,
                                                         Filter filter = {});

    EventsRefreshListener(std::weak_ptr<RefreshNotifier> notifier, Filter filter);
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<RefreshNotifier> m_notifier;
    const Filter m_filter;
};
