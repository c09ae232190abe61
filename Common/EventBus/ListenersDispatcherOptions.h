// Options of one event-bus registration.
#pragma once

struct ListenersDispatcherOptions {
    // True: the registration receives every event at once, also of throttled types.
    bool ignoreThrottling = false;
};

// The older code's name for the same options.
using OVListenersDispatcherOptions = ListenersDispatcherOptions;
