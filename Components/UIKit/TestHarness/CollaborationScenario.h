// The test scenario's co-editing ("collaborationScenario"): whether files count as existing
// ("enabled"), who holds a lock on which file ("locks": a full local path, the drive's mount point joined
// with the path in the drive, to a lock record in its JSON form) and whether the default co-editing
// application is offered ("defaultApplication"); besides, the co-editing windows the harness shows
// ("windows", optional, read by the co-editing windows' test harness).
#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Components/Locking/RemoteFileLockBridge.h"
#include "Platform/Error.h"

// Immutable value; shared as std::shared_ptr<const CollaborationScenario>.
struct CollaborationScenario {
    bool enabled = false;
    std::map<std::string, OVRemoteFileLock> locks;
    bool defaultApplication = true;
    nlohmann::json windows;  // none: no co-editing window

    // "enabled", "locks" and "defaultApplication" required; a lock record that does not decode rejects it.
    static Expected<CollaborationScenario> decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    // Files do not exist, nothing is locked, the default application is offered. One object for the process.
    static const std::shared_ptr<const CollaborationScenario>& defaultScenario();
};
