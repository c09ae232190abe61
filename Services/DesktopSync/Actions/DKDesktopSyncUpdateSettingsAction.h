// The user's settings and the known drives for the engine, "update_settings". The params hold the proxy
// password: never log them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncUpdateSettingsRequestObject.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncUpdateSettingsAction final : public DKDesktopSyncAction {
public:
    explicit DKDesktopSyncUpdateSettingsAction(DKDesktopSyncUpdateSettingsRequestObject params) : m_params(std::move(params)) {}

    std::string method() const override { return "update_settings"; }
    nlohmann::json params() const override { return m_params.settings(); }

private:
    // Set once in the constructor.
    const DKDesktopSyncUpdateSettingsRequestObject m_params;
};
