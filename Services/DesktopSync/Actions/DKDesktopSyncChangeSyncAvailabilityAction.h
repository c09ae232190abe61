// Sync switched on or off, "enable_sync" or "disable_sync".
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncChangeSyncAvailabilityAction final : public DKDesktopSyncAction {
public:
    explicit DKDesktopSyncChangeSyncAvailabilityAction(bool availabilityState)
        : m_availabilityState(availabilityState)
    {
    }

    std::string method() const override { return m_availabilityState ? "enable_sync" : "disable_sync"; }
    nlohmann::json params() const override
    {
        return nlohmann::json::object();
    }
    const auto& availabilityState() const { return m_availabilityState; }

private:
    // Set once in the constructor.
    const bool m_availabilityState;
};
