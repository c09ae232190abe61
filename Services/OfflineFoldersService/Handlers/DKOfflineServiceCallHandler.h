// The base of the "offline_" IPC call handlers: one handler per method name, holding the service weakly
// (the service owns its handlers through its call table). Every call is answered at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"

class OVConnectionMonitorProtocol;

// Runs on the IPC server's callbacks queue, one call at a time.
class DKOfflineServiceCallHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    const std::string& methodName() const { return m_methodName; }
    // True for the handler's method name exactly (letter case counts).
    bool canHandleEventWithName(const std::string& name) override { return name == m_methodName; }
    // Never fails: the reply of replyTo (with the service, or none when it is gone).
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

    // The reply most calls give, whatever became of the work.
    static nlohmann::json ok() { return {{"status", "ok"}}; }
    // A text parameter, or "" when absent or not a text.
    static std::string textOf(const nlohmann::json& params, const char* key);
    // The texts of "paths", in order.
    static std::vector<std::string> pathsOf(const nlohmann::json& params);
    // An Internet connection and a connection for the drive.
    static bool connected(OVConnectionMonitorProtocol& monitor, const std::string& driveId);
    // The dictionary form of every entry whose path is not empty, in the given order.
    static nlohmann::json dictionariesWithPaths(const std::vector<SubscribedPath>& entries);

protected:
    DKOfflineServiceCallHandler(std::string methodName, std::weak_ptr<DKOfflineService> service)
        : m_methodName(std::move(methodName)), m_service(std::move(service))
    {
    }
    // service: none when the service is gone.
    virtual nlohmann::json replyTo(const std::shared_ptr<DKOfflineService>& service, const nlohmann::json& params) = 0;
    const std::weak_ptr<DKOfflineService>& service() const { return m_service; }

private:
    const std::string m_methodName;
    const std::weak_ptr<DKOfflineService> m_service;
};

// A change of a drive's subscriptions ("paths" for "driveId"): with both connections the service's
// operation, its failure logged; without, the internet-connection-required notice. Always {"status": "ok"}.
class DKOfflineServicePathsChangeHandler : public DKOfflineServiceCallHandler {
protected:
    DKOfflineServicePathsChangeHandler(std::string methodName, std::weak_ptr<DKOfflineService> service,
                                       std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor, std::string failureText)
        : DKOfflineServiceCallHandler(std::move(methodName), std::move(service)),
          m_connectionMonitor(std::move(connectionMonitor)),
          m_failureText(std::move(failureText))
    {
    }
    // True when the service took the paths.
    virtual bool change(DKOfflineService& service, const std::vector<std::string>& paths, const std::string& driveId) = 0;

private:
    nlohmann::json replyTo(const std::shared_ptr<DKOfflineService>& service, const nlohmann::json& params) final;

    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
    const std::string m_failureText;
};
