#include "Services/DesktopSync/DKDesktopSyncSettingsSink.h"

#include "Common/Logger/Logger.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncUpdateSettingsRequestObject.h"

void DKDesktopSyncSettingsSink::updateSettingsWithParameters(const nlohmann::json& representation)
{
    updateSettingsWithParameters(representation, std::nullopt);
}

void DKDesktopSyncSettingsSink::updateSettingsWithParameters(const nlohmann::json& representation,
                                                             std::optional<std::vector<std::string>> registeredDriveIDs)
{
    // The parameters hold the proxy password: only the outcome is logged.
    m_manager->updateSettingsWithParameters(
        DKDesktopSyncUpdateSettingsRequestObject::initWithPreferences(representation, std::move(registeredDriveIDs)),
        [](const std::optional<nlohmann::json>&) { Logger::sharedLogger()->info("Update settings to Desktop Sync successful"); },
        [](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
            Logger::sharedLogger()->error("Update settings to Desktop Sync failed",
                                          {{"error", error ? error->description() : std::string()}});
        });
}

void DKDesktopSyncSettingsSink::prepareLogs(std::function<void(bool success, std::optional<Error> error)> completion)
{
    m_manager->prepareLogs(
        [completion](const std::optional<nlohmann::json>&) {
            if (completion)
                completion(true, std::nullopt);
        },
        [completion](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
            if (completion)
                completion(false, error);
        });
}
