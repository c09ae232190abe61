// The test scenario's help tab ("helpScenario"): whether debug logging shows as on ("logsEnabled") and
// whether sending a support message fails ("shouldContactSupportFail").
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Immutable value; shared as std::shared_ptr<const HelpScenario>.
struct HelpScenario {
    bool logsEnabled = false;
    bool shouldContactSupportFail = false;

    // Both keys required, booleans.
    static Expected<HelpScenario> decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    // Both flags false; one object for the process.
    static const std::shared_ptr<const HelpScenario>& defaultScenario();
};
