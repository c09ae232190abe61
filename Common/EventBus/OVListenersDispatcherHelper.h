// One registration on the event bus: who listens, for which type, on which queue, with which options.
// Listener, queue and dispatcher are held weakly: a registration keeps none of them alive.
#pragma once

#include <memory>
#include <optional>

#include "Common/EventBus/ListenersDispatcherOptions.h"
#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVEventType.h"
#include "Platform/Dispatch/DispatchQueue.h"

class OVListenersDispatcher;

// Immutable after creation; shared between the dispatcher's table and queued deliveries.
struct OVListenersDispatcherHelper {
    std::weak_ptr<OVEventListener> listenerObject;
    std::weak_ptr<DispatchQueue> queue;
    std::optional<OVEventType> eventType;  // none: every event
    std::weak_ptr<OVListenersDispatcher> dispatcher;
    std::optional<ListenersDispatcherOptions> options;

    bool ignoresThrottling() const { return options && options->ignoreThrottling; }
    bool wants(const OVEvent& event) const { return !eventType || eventType->matches(event); }
};
