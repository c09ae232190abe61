// The engine packs its logs for support, "prepare_logs".
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncPrepareLogsAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncPrepareLogsAction() = default;

    std::string method() const override { return "prepare_logs"; }
    nlohmann::json params() const override
    {
        return nlohmann::json::object();
    }

};
