// The test scenario's recent files ("recentsScenario"): the entries the home tab lists, in their order
// ("entries", each in the recents entry's JSON form), and whether they show only while a drive is mounted
// ("requireDrives"). The default lists the sample data: one file of each of 52 extensions on an unmounted
// sample drive "Drive 1", built once per run. The harness's own "error" (-1, -2 or -3, optional) makes
// every load fail with that error of the recents provider itself.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/Recents/RecentsEntry.h"
#include "Components/Recents/RecentsOperationErrorCode.h"
#include "Platform/Error.h"

// Immutable value; shared as std::shared_ptr<const RecentsScenario>.
struct RecentsScenario {
    std::vector<RecentsEntry> entries;
    bool requireDrives = false;
    std::optional<RecentsOperationErrorCode> error;

    // "entries" and "requireDrives" required; an entry that does not decode rejects it, and so does an
    // "error" that is not one of the three codes.
    static Expected<RecentsScenario> decode(const nlohmann::json& json);
    // "entries", "requireDrives", then "error" when there is one.
    nlohmann::ordered_json encode() const;
    // The 52 sample entries, "/mock/file.pdf" first; one object for the process.
    static const std::shared_ptr<const RecentsScenario>& defaultScenario();
};
