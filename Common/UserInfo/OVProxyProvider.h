// What the networking code asks for the proxy of its sessions.
#pragma once

#include <optional>

#include "Common/Models/NetworkingProxy.h"

// Interface; implementations say their thread-safety.
class OVProxyProvider {
public:
    virtual ~OVProxyProvider() = default;
    // The proxy to use, or none for a direct connection.
    virtual std::optional<NetworkingProxy> proxy() const = 0;
};
