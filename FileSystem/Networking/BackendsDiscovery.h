// The discovery of the backends a drive may use besides the cloud (on-premises appliances): whether it
// runs, and a refresh on demand.
#pragma once

#include <functional>

// Interface; implementations are thread-safe and say where the completion runs.
class BackendsDiscovery {
public:
    virtual ~BackendsDiscovery() = default;

    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Looks for backends again; the completion gets whether that succeeded.
    virtual void refresh(std::function<void(bool success)> completion) = 0;
};
