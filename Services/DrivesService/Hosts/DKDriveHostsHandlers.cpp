// The hosts' IPC handlers.
#include "Services/DrivesService/Hosts/DKDriveHostsHandlers.h"

#include <cmath>

#include "Common/IPC/IPCParameters.h"
#include "Common/Models/ModelJson.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {
const nlohmann::json kOk = {{"status", "ok"}};

// A number's integer part; 0 for anything else, including numbers beyond the integer range (whose
// conversion would be undefined).
std::int64_t integer(const nlohmann::json& value)
{
    if (!value.is_number())
        return 0;
    if (value.is_number_float())
        return IPCParameters::integer(nlohmann::json(std::trunc(value.get<double>()))).value_or(0);
    return IPCParameters::integer(value).value_or(0);
}

std::vector<std::string> texts(const nlohmann::json& params, const char* key)
{
    std::vector<std::string> result;
    auto found = params.is_object() ? params.find(key) : params.end();
    if (found == params.end() || !found->is_array())
        return result;
    for (const auto& item : *found) {
        if (item.is_string())
            result.push_back(item.get<std::string>());
    }
    return result;
}
}  // namespace

std::optional<nlohmann::json> DKDrivesServiceDiscoveredServicesUpdatedHandler::handleEventWithName(
    const std::string&, const nlohmann::json& params, std::optional<Error>*)
{
    auto hosts = m_hosts.lock();
    if (!hosts)
        return std::nullopt;
    auto driveId = ModelJson::text(params, "driveId");
    auto now = std::chrono::system_clock::now();
    if (params.is_object() && params.contains("errorCode")) {
        auto code = integer(params["errorCode"]);
        bool connectionIssues = code == kNotConnectedCode;
        auto description = connectionIssues
                               ? localizedString("Advanced", "com.orvane.advanced.status.noConnection", "No connection")
                               : localizedString("Advanced", "com.orvane.advanced.error.refresh", "Failed to refresh");
        auto error = Error::make(kErrorDomain, static_cast<int>(code), description,
                                 {{Error::kLocalizedDescriptionKey, description}});
        hosts->updateDiscoveredServicesRefreshState(HostsRefreshState::failureWithTimestamp(now, connectionIssues, error), driveId);
        return kOk;
    }
    hosts->updateDiscoveredServicesRefreshState(HostsRefreshState::successWithTimestamp(now), driveId);
    std::vector<HostEntry> services;
    auto found = params.is_object() ? params.find("services") : params.end();
    if (found != params.end() && found->is_array()) {
        for (const auto& service : *found) {
            if (!service.is_object())
                continue;
            HostEntry entry;
            entry.name = service.contains("name") && service["name"].is_string()
                             ? service["name"].get<std::string>()
                             : localizedString("Drives", "com.orvane.drives.label.cloudConnection", "Cloud Connection");
            entry.url = ModelJson::text(service, "url");
            entry.latency = service.value("latency", nlohmann::json());
            entry.type = HostEntry::hostTypeFromBackendType(integer(service.value("type", nlohmann::json(0))));
            entry.status = HostEntry::hostStatusFromServiceStatus(integer(service.value("state", nlohmann::json(-1))));
            services.push_back(std::move(entry));
        }
    }
    hosts->updateDiscoveredServices(std::move(services), driveId);
    return kOk;
}

bool DKDrivesServiceVortiqConnectedHandler::canHandleEventWithName(const std::string& name)
{
    return name == "drives_selected_backend_changed" || name == "drives_switching_backend_status";
}

std::optional<nlohmann::json> DKDrivesServiceVortiqConnectedHandler::handleEventWithName(const std::string& name,
                                                                                        const nlohmann::json& params,
                                                                                        std::optional<Error>*)
{
    auto hosts = m_hosts.lock();
    if (!hosts)
        return std::nullopt;
    if (name == "drives_switching_backend_status") {
        hosts->handleBackendSwitchingStatus(ModelJson::text(params, "driveId"), ModelJson::text(params, "baseURL"),
                                            ModelJson::flag(params, "status"));
        return kOk;
    }
    if (!hosts->selectedBackendChanged(ModelJson::text(params, "driveId"), ModelJson::text(params, "baseURL"),
                                       ModelJson::text(params, "friendlyName"), ModelJson::flag(params, "isVortiq"),
                                       ModelJson::flag(params, "isOnline")))
        return nlohmann::json{{"status", "error"}};
    return kOk;
}

bool DKDrivesServiceVortiqSyncedHandler::canHandleEventWithName(const std::string& name)
{
    return name == "drives_load_vortiq_synced_folders" || name == "drives_update_vortiq_synced_folders";
}

std::optional<nlohmann::json> DKDrivesServiceVortiqSyncedHandler::handleEventWithName(const std::string& name,
                                                                                     const nlohmann::json& params,
                                                                                     std::optional<Error>*)
{
    auto hosts = m_hosts.lock();
    if (!hosts)
        return std::nullopt;
    auto driveId = ModelJson::text(params, "driveId");
    if (name == "drives_load_vortiq_synced_folders")
        return nlohmann::json{{"driveId", driveId}, {"folders", hosts->vortiqSyncedFolders(driveId)}};
    hosts->updateVortiqSyncedFolders(texts(params, "added"), driveId, false);
    hosts->updateVortiqSyncedFolders(texts(params, "removed"), driveId, true);
    return kOk;
}

void registerDriveHostsHandlers(const std::shared_ptr<DKDriveHosts>& hosts, DKNamedEventsSyncHandlersDispatcher& dispatcher)
{
    dispatcher.registerHandler(std::make_shared<DKDrivesServiceDiscoveredServicesUpdatedHandler>(hosts));
    dispatcher.registerHandler(std::make_shared<DKDrivesServiceVortiqConnectedHandler>(hosts));
    dispatcher.registerHandler(std::make_shared<DKDrivesServiceVortiqSyncedHandler>(hosts));
}
