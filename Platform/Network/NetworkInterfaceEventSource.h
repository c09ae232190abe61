// Where interface availability comes from: a source that reports the interface table once at start and
// again after every change. The rtnetlink monitor is the real one; tests inject their own.
#pragma once

#include <functional>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Error.h"
#include "Platform/Network/NetworkInterfaceSnapshot.h"

// Interface; implementations say their thread-safety.
class NetworkInterfaceEventSource {
public:
    using Handler = std::function<void(const NetworkInterfaceSnapshot& snapshot)>;

    virtual ~NetworkInterfaceEventSource() = default;

    // Starts reporting: the current table first, then the whole table after each change, every call on
    // `queue` (which the source keeps alive), one at a time and in order. Fails when the system cannot
    // be read; a source starts at most once.
    virtual Status start(DispatchQueuePtr queue, Handler handler) = 0;
    // Ends reporting: once it returns no further handler call begins. Idempotent.
    virtual void stop() = 0;
};
