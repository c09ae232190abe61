// The sync engine's subscribed paths of a drive, each with its state and excluded sub-paths, as
// SubscribedPath values: from the reply to "get_subscribed_paths" and from the end of a sync batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/SubscribedPath.h"
#include "Platform/Error.h"

// One entry of "subscribed_paths" while decoding.
struct PathDetails {
    std::int64_t state = 0;                                  // "state", required
    std::optional<std::vector<std::string>> excludedPaths;   // "excluded_paths"

    static Expected<PathDetails> decodeFrom(const nlohmann::json& json);
    // "state", and "excluded_paths" when present.
    nlohmann::json encode() const;
};

// Immutable; made only by decoding.
class OfflineServiceSubscribedPathsPayload {
public:
    // The status that the engine's state bits give: 0x10 unsubscribing, else without 0x2 pending, else 0x8
    // removed, else 0x4 stashed, else synced.
    static SubscribedPathStatus statusOfState(std::int64_t state);

    // The params object {"subscribed_paths": {path: {"state", "excluded_paths"}}}; without
    // "subscribed_paths" (or with null) no paths. Any malformed entry fails the whole payload.
    static Expected<OfflineServiceSubscribedPathsPayload> payloadFromParams(const nlohmann::json& params);
    static Expected<OfflineServiceSubscribedPathsPayload> decodeFrom(const nlohmann::json& json)
    {
        return payloadFromParams(json);
    }
    // A payload with no paths (what a report without an end of sync carries).
    static OfflineServiceSubscribedPathsPayload empty() { return OfflineServiceSubscribedPathsPayload(); }

    // In no particular order.
    const std::vector<SubscribedPath>& paths() const { return m_paths; }

private:
    OfflineServiceSubscribedPathsPayload() = default;

    std::vector<SubscribedPath> m_paths;
};
