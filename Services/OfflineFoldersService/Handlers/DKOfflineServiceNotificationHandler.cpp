// What every sync-engine notification handler of the offline service shares.
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceNotificationHandler.h"

#include <algorithm>

bool DKOfflineServiceNotificationHandler::canHandleEventWithName(const std::string& name)
{
    auto names = notificationNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

Status DKOfflineServiceNotificationHandler::handle(const std::string& name, const nlohmann::json& params)
{
    auto service = m_service.lock();
    if (!service)
        return {};
    return handleWithService(*service, name, params);
}

void DKOfflineServiceNotificationHandler::handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                              Success success, Failure failure)
{
    auto result = handle(name, params);
    if (result && success)
        success({{"result", "ok"}});
    else if (!result && failure)
        failure(result.error());
}

std::string DKOfflineServiceNotificationHandler::textOf(const nlohmann::json& params, const char* key)
{
    auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool DKOfflineServiceNotificationHandler::flagOf(const nlohmann::json& params, const char* key)
{
    auto found = params.find(key);
    return found != params.end() && found->is_boolean() && found->get<bool>();
}

std::optional<std::string> DKOfflineServiceNotificationHandler::optionalPath(const nlohmann::json& params, const char* key)
{
    auto found = params.find(key);
    if (found == params.end() || !found->is_string())
        return std::nullopt;
    return SubscribedPath::normalizedPath(found->get<std::string>());
}
