// The handlers of the "drives" IPC calls, each a small named-call handler over the drives service. The
// "drives_details" reply carries the drive's tokens and the proxy password: it answers only the drive
// asked for and is never logged.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DrivesCollaborators.h"

// Every handler: queue of the server's callbacks; holds the service weakly (the service owns the handlers
// through its dispatcher). A call for a service that is gone answers none.

// "drives_all", "drives_mounted": drive UUID -> the drive's JSON object.
class DKDrivesServiceAllDrivesHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    explicit DKDrivesServiceAllDrivesHandler(std::weak_ptr<DKDrivesService> service) : m_service(std::move(service)) {}
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    const std::weak_ptr<DKDrivesService> m_service;
};

// "drives_observedPathsUpdated": refreshes the shortcuts; {"status": true}.
class DKDrivesServiceObservedPathsUpdatedHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    explicit DKDrivesServiceObservedPathsUpdatedHandler(std::weak_ptr<DKDrivesService> service) : m_service(std::move(service)) {}
    bool canHandleEventWithName(const std::string& name) override { return name == "drives_observedPathsUpdated"; }
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    const std::weak_ptr<DKDrivesService> m_service;
};

// "drives_file_opened", "drives_file_closed": records the file on a mounted drive; always "ok".
class DKDrivesServiceOpenedFilesHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    explicit DKDrivesServiceOpenedFilesHandler(std::weak_ptr<DKDrivesService> service) : m_service(std::move(service)) {}
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    const std::weak_ptr<DKDrivesService> m_service;
};

// "drives_network_stability": "ok".
class DKDrivesServiceNetworkQualityHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    bool canHandleEventWithName(const std::string& name) override { return name == "drives_network_stability"; }
    std::optional<nlohmann::json> handleEventWithName(const std::string&, const nlohmann::json&, std::optional<Error>*) override
    {
        return nlohmann::json{{"status", "ok"}};
    }
};

// "drives_details": {"drive", "token", "preferences"} of the drive asked for; none (and an error of code
// -1) when the drive is not loaded or has no token.
class DKDrivesServiceDriveDetailsHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    DKDrivesServiceDriveDetailsHandler(std::weak_ptr<DKDrivesService> service,
                                       std::shared_ptr<DKUserPreferencesProviding> userPreferences)
        : m_service(std::move(service)), m_preferences(std::move(userPreferences))
    {
    }
    bool canHandleEventWithName(const std::string& name) override { return name == "drives_details"; }
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;
    // The fourteen preference keys with the defaults for values not held.
    static nlohmann::json preferencesObject(const nlohmann::json& held);

private:
    const std::weak_ptr<DKDrivesService> m_service;
    const std::shared_ptr<DKUserPreferencesProviding> m_preferences;
};

// "drives_trigger_sync": asks the sync engine to sync the drive; the answer is only logged; empty reply.
class DKDrivesServiceTriggerSyncHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    explicit DKDrivesServiceTriggerSyncHandler(std::shared_ptr<DKDesktopSyncManaging> manager) : m_manager(std::move(manager)) {}
    bool canHandleEventWithName(const std::string& name) override { return name == "drives_trigger_sync"; }
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    const std::shared_ptr<DKDesktopSyncManaging> m_manager;
};

// Registers the handlers above on the service in the order the calls are matched.
void registerDrivesServiceHandlers(const std::shared_ptr<DKDrivesService>& service,
                                   std::shared_ptr<DKUserPreferencesProviding> userPreferences);
