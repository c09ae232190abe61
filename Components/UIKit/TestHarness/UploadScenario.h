// The test scenario's uploads ("uploadScenario"): the upload entries the co-editing session follows,
// fixed for the run ("entries"). The default has none.
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/Collaboration/CollaborationUpload.h"
#include "Platform/Error.h"

// Immutable value; shared as std::shared_ptr<const UploadScenario>.
struct UploadScenario {
    std::vector<CollaborationUpload> entries;

    // {"entries": [{"path", "driveId", "state": {"base": "transfering" with "progress" | "transfered" |
    // "failed" with "reason"}, "timestamp": seconds since 1 January 2001}]}, every key required; an entry
    // that does not decode rejects it.
    static Expected<UploadScenario> decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    // No entries; one object for the process.
    static const std::shared_ptr<const UploadScenario>& defaultScenario();
};
