// What every service that answers IPC calls implements: one named call in, a result document (or none)
// out.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

class OrvaneDriveServerDelegate {
public:
    virtual ~OrvaneDriveServerDelegate() = default;
    // Queue: "com.orvane.ipc.server.callbacks.queue" (one call at a time); must not wait for work on that
    // queue. method: the full name; params: the request's "params" as received (null when none). Returns
    // the result object, or none (the caller then gets an empty reply); may set `error`, which is only
    // logged, never sent.
    virtual std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                         std::optional<Error>& error) = 0;
};
