// What a component implements to receive events from the event bus.
#pragma once

#include <memory>

#include "Common/EventBus/OVEvent.h"

class OVEventListener {
public:
    virtual ~OVEventListener() = default;

    // Called on the queue of the registration; on the dispatcher's default (concurrent) queue calls may
    // run in parallel and in any order, also for one listener.
    virtual void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) = 0;
};
