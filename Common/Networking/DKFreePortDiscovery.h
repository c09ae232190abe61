// Finds a TCP port that is free right now by letting the system pick one for a listening socket. The
// socket is closed before returning, so nothing reserves the port until the caller binds it.
#pragma once

#include <cstdint>
#include <optional>

// Stateless; thread-safe.
class DKFreePortDiscovery {
public:
    virtual ~DKFreePortDiscovery() = default;
    // A free port, or none when the system gives none.
    virtual std::optional<uint16_t> getFreePort() const;
};
