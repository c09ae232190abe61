// The base of the handlers of the sync engine's notifications about offline folders. A kind names the
// notifications it takes and does its work on the service; the base itself takes none and does nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPC/NamedEvents/DKNamedEventsAsyncHandlersProtocol.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"

// Runs on the service's notification dispatcher, one notification at a time; holds the service weakly (the
// service owns its handlers through that dispatcher). The callbacks are called before handleEventWithName
// returns.
class DKOfflineServiceNotificationHandler : public DKNamedEventsAsyncHandlersProtocol {
public:
    explicit DKOfflineServiceNotificationHandler(std::weak_ptr<DKOfflineService> service) : m_service(std::move(service)) {}

    // The notification names this kind takes (letter case counts); none for the base.
    virtual std::vector<std::string> notificationNames() const { return {}; }
    bool canHandleEventWithName(const std::string& name) override;
    // Logs the notification, does the work, then success with {"result": "ok"} or failure with its error;
    // a gone service is a success. Either callback may be empty.
    void handleEventWithName(const std::string& name, const nlohmann::json& params, Success success, Failure failure) override;
    // The same, as the result alone.
    Status handle(const std::string& name, const nlohmann::json& params);

    // A text parameter, or "" when absent or not a text.
    static std::string textOf(const nlohmann::json& params, const char* key);
    // A boolean parameter; false when absent.
    static bool flagOf(const nlohmann::json& params, const char* key);
    // A path parameter without one trailing "/", or none when absent or null.
    static std::optional<std::string> optionalPath(const nlohmann::json& params, const char* key);

protected:
    // "Handling notification" with the name and the params, before the work.
    static void logHandling(const std::string& name, const nlohmann::json& params);
    virtual Status handleWithService(DKOfflineService&, const std::string& /*name*/, const nlohmann::json& /*params*/)
    {
        return {};
    }
    const std::weak_ptr<DKOfflineService>& offlineService() const { return m_service; }

private:
    const std::weak_ptr<DKOfflineService> m_service;
};
