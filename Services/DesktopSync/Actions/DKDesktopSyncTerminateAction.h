// The engine quits, "terminate".
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncTerminateAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncTerminateAction() = default;

    std::string method() const override { return "terminate"; }
    nlohmann::json params() const override
    {
        return nlohmann::json::object();
    }

};
