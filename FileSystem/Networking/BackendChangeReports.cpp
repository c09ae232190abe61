#include "FileSystem/Networking/BackendChangeReports.h"

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/BackendConfiguration.h"

namespace {

std::string baseURLOf(const OVHybridNetworkingBridge::Backend& backend)
{
    return backend && backend->configuration() ? backend->configuration()->baseURL() : std::string();
}

bool isAppliance(const OVHybridNetworkingBridge::Backend& backend)
{
    return backend && backend->configuration() && backend->configuration()->type() == BackendType::appliance;
}

bool isCloud(const OVHybridNetworkingBridge::Backend& backend)
{
    return backend && backend->configuration() && backend->configuration()->type() == BackendType::cloud;
}

nlohmann::json textOrNull(const std::optional<std::string>& text)
{
    return text ? nlohmann::json(*text) : nlohmann::json();
}

}  // namespace

void BackendChangeReports::install(OVHybridNetworkingBridge& bridge, ContextProvider context)
{
    bridge.setBackendChanged([context](const OVHybridNetworkingBridge::Backend& backend, bool isOnline,
                                       const std::shared_ptr<ConnectivityConfiguration>& configuration) {
        Logger::sharedLogger()->debug("CALLING BACKEND CHANGED BLOCK",
                                      {{"currentBackend", backend ? backend->identifier() : std::string()},
                                       {"isOnline", isOnline ? "YES" : "NO"}});
        backendChanged(context ? context() : std::nullopt, backend, isOnline, configuration);
    });
    bridge.setBackendSwitchingStatus([context](const OVHybridNetworkingBridge::Backend& backend, bool status) {
        backendSwitchingStatus(context ? context() : std::nullopt, backend, status);
    });
}

void BackendChangeReports::backendChanged(const std::optional<Context>& context,
                                          const OVHybridNetworkingBridge::Backend& backend, bool isOnline,
                                          const std::shared_ptr<ConnectivityConfiguration>& configuration)
{
    if (!context || !context->client)
        return;
    if (context->resetSyncedFolders)
        context->resetSyncedFolders();
    context->client->callMethod(
        "drives_selected_backend_changed", selectedBackendParams(context->driveUUID, backend, isOnline),
        [](const nlohmann::json&) { Logger::sharedLogger()->debug("Drives selected backend changed succefully"); },
        [](const Error& error) {
            Logger::sharedLogger()->error("Error: Drives selected backend changed", {{"error", error.message}});
        });
    if (!isCloud(backend) || isOnline)
        return;
    context->client->callMethod(
        "drives_network_diagnostics", networkDiagnosticsParams(context->driveUUID, configuration),
        [](const nlohmann::json&) { Logger::sharedLogger()->debug("Sending network diagnostics event succeded"); },
        [](const Error& error) {
            Logger::sharedLogger()->error("Sending network diagnostics event failed", {{"error", error.message}});
        });
}

void BackendChangeReports::backendSwitchingStatus(const std::optional<Context>& context,
                                                  const OVHybridNetworkingBridge::Backend& backend, bool status)
{
    if (!context || !context->client)
        return;
    context->client->callMethod(
        "drives_switching_backend_status", switchingStatusParams(context->driveUUID, backend, status),
        [](const nlohmann::json&) { Logger::sharedLogger()->debug("Backend switching status reported succefully"); },
        [](const Error& error) {
            Logger::sharedLogger()->error("Backend switching status reporting failed", {{"error", error.message}});
        });
}

nlohmann::json BackendChangeReports::selectedBackendParams(const std::string& driveUUID,
                                                           const OVHybridNetworkingBridge::Backend& backend,
                                                           bool isOnline)
{
    std::string friendlyName;
    if (backend && backend->configuration() && backend->configuration()->friendlyName())
        friendlyName = *backend->configuration()->friendlyName();
    return {{"driveId", driveUUID},
            {"isVortiq", isAppliance(backend) ? 1 : 0},
            {"isOnline", isOnline},
            {"baseURL", baseURLOf(backend)},
            {"friendlyName", friendlyName}};
}

nlohmann::json BackendChangeReports::networkDiagnosticsParams(const std::string& driveUUID,
                                                              const std::shared_ptr<ConnectivityConfiguration>& configuration)
{
    nlohmann::json params = {{"driveId", driveUUID},
                             {"troubleshootApiEndpoint", nullptr},
                             {"troubleshootIP", nullptr},
                             {"troubleshootPublicDomain", nullptr}};
    if (configuration) {
        params["troubleshootApiEndpoint"] = textOrNull(configuration->troubleshootApiEndpoint());
        params["troubleshootIP"] = textOrNull(configuration->troubleshootIP());
        params["troubleshootPublicDomain"] = textOrNull(configuration->troubleshootPublicDomain());
    }
    return params;
}

nlohmann::json BackendChangeReports::switchingStatusParams(const std::string& driveUUID,
                                                           const OVHybridNetworkingBridge::Backend& backend, bool status)
{
    return {{"driveId", driveUUID}, {"baseURL", baseURLOf(backend)}, {"status", status}};
}
