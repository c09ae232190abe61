// A watch on the reachability of the internet connection: whether the machine can reach a network now,
// and a callback for each report of the connection as reachable or as not reachable.
#pragma once

#include <functional>

#include "Platform/Error.h"

// Interface; implementations say their thread-safety and on which queue the callbacks run.
class NetworkReachability {
public:
    using Callback = std::function<void()>;

    virtual ~NetworkReachability() = default;

    // The connection's state as last known.
    virtual bool isReachable() const = 0;
    // Set before startNotifier(). Each report calls one of them, also when the state did not change.
    virtual void setReachableBlock(Callback block) = 0;
    virtual void setUnreachableBlock(Callback block) = 0;
    // Starts the reports; when it returns, isReachable() answers the state the system reports now.
    virtual Status startNotifier() = 0;
    // Ends the reports: once it returns no callback begins. Idempotent.
    virtual void stopNotifier() = 0;
};
