// Hands the engine the user's settings ("update_settings", built from the preferences' dictionary form)
// and asks it to prepare its logs ("prepare_logs"), for the preferences updater; the offline folders
// service does this once it exists. A failed request is only logged.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/UserPreferences/OVPreferencesUpdater.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"

// Thread-safe: stateless beyond the manager; completions run on the manager's callbacks queue.
class DKDesktopSyncSettingsSink final : public OVSyncEngineSettingsSink {
public:
    explicit DKDesktopSyncSettingsSink(std::shared_ptr<DKDesktopSyncManager> manager) : m_manager(std::move(manager)) {}

    // Without drive ids: "registered_drives" is left out.
    void updateSettingsWithParameters(const nlohmann::json& representation) override;
    // With the ids of the drives the application has loaded (at start-up).
    void updateSettingsWithParameters(const nlohmann::json& representation,
                                      std::optional<std::vector<std::string>> registeredDriveIDs);
    void prepareLogs(std::function<void(bool success, std::optional<Error> error)> completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDesktopSyncManager> m_manager;
};
