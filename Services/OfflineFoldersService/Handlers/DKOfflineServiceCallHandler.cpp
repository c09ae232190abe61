// What every "offline_" call handler shares.
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceCallHandler.h"

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

std::optional<nlohmann::json> DKOfflineServiceCallHandler::handleEventWithName(const std::string&, const nlohmann::json& params,
                                                                               std::optional<Error>*)
{
    return replyTo(m_service.lock(), params);
}

std::string DKOfflineServiceCallHandler::textOf(const nlohmann::json& params, const char* key)
{
    auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> DKOfflineServiceCallHandler::pathsOf(const nlohmann::json& params)
{
    std::vector<std::string> paths;
    auto found = params.find("paths");
    if (found != params.end() && found->is_array())
        for (const auto& path : *found)
            if (path.is_string())
                paths.push_back(path.get<std::string>());
    return paths;
}

bool DKOfflineServiceCallHandler::connected(OVConnectionMonitorProtocol& monitor, const std::string& driveId)
{
    return monitor.hasInternetConnection() && monitor.hasConnectionForDriveId(driveId);
}

nlohmann::json DKOfflineServiceCallHandler::dictionariesWithPaths(const std::vector<SubscribedPath>& entries)
{
    auto list = nlohmann::json::array();
    for (const auto& entry : entries)
        if (!entry.path().empty())
            list.push_back(entry.toDictionary());
    return list;
}

nlohmann::json DKOfflineServicePathsChangeHandler::replyTo(const std::shared_ptr<DKOfflineService>& service,
                                                           const nlohmann::json& params)
{
    if (!service)
        return ok();
    auto driveId = textOf(params, "driveId");
    if (!connected(*m_connectionMonitor, driveId)) {
        service->notifications()->showInternetConnectionRequired();
        return ok();
    }
    if (!change(*service, pathsOf(params), driveId))
        service->logger()->error(m_failureText);
    return ok();
}
