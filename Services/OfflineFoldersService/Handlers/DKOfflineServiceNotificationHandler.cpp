// What every sync-engine notification handler of the offline service shares.
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceNotificationHandler.h"

#include <algorithm>

#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"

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
    auto result = handleWithService(*service, name, params);
    // The service must not end on its notification dispatcher's thread: the dispatcher would wait there
    // for this very operation. This reference is let go on another thread, so that it may be the last one
    // whatever the other owners do meanwhile.
    DispatchQueue::global()->async([service = std::move(service)] {});
    return result;
}

void DKOfflineServiceNotificationHandler::handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                              Success success, Failure failure)
{
    logHandling(name, params);
    auto result = handle(name, params);
    if (result && success)
        success({{"result", "ok"}});
    else if (!result && failure)
        failure(result.error());
}

void DKOfflineServiceNotificationHandler::logHandling(const std::string& name, const nlohmann::json& params)
{
    Logger::sharedLogger()->debug("Handling notification",
                                  {{"eventName", name}, {"params", params.is_null() ? nlohmann::json::object() : params}});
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
