// Told by the throttle helper when a window closes with an event waiting.
#pragma once

#include <memory>

#include "Common/EventBus/OVEvent.h"

class OVListenersDispatcherThrottleHelper;

class OVListenersDispatcherThrottleHelperDelegate {
public:
    virtual ~OVListenersDispatcherThrottleHelperDelegate() = default;

    // Called on the timer's queue (the main queue by default), with no lock of the helper held.
    virtual void listenersDispatcherThrottleHelper(OVListenersDispatcherThrottleHelper& helper,
                                                   const std::shared_ptr<const OVEvent>& event) = 0;
};
