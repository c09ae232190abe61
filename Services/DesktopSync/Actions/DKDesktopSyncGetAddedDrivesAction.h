// The engine's "ping", read for its "drives" member: an object keyed by the drive ids the engine knows.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncGetAddedDrivesAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncGetAddedDrivesAction() = default;

    std::string method() const override { return "ping"; }
    nlohmann::json params() const override
    {
        return nlohmann::json::object();
    }

};
