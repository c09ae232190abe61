// The test scenario's outcome of ignoring skipped files ("skippedScenario"): with "ignoreShouldFail" the
// skipped-files provider mock reports the ignore step as failed.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Immutable value; shared as std::shared_ptr<const SkippedScenario>.
struct SkippedScenario {
    bool ignoreShouldFail = false;

    // "ignoreShouldFail" required, a boolean.
    static Expected<SkippedScenario> decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    // The ignore succeeds; one object for the process.
    static const std::shared_ptr<const SkippedScenario>& defaultScenario();
};
