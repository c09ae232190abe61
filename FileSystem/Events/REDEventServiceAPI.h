// The two calls of the service that the cloud events need: the service discovery that names the event
// socket's host, and the events request that turns event ids into events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Thread-safe: all methods; each blocks its thread until the service answered (the request's own time-out
// ends a hung request).
class REDEventServiceAPI {
public:
    virtual ~REDEventServiceAPI() = default;
    // The discovery response object after a 200 without error; none otherwise.
    virtual std::optional<nlohmann::json> getEventServiceUrl() = 0;
    // The response object of the events request for ids `fromEventId` to `toEventId` (both included) of
    // the workgroup; the error of the transport or the service otherwise.
    virtual Expected<nlohmann::json> requestEventInfo(std::int64_t fromEventId, std::int64_t toEventId,
                                                      const std::string& workgroupId) = 0;
};
