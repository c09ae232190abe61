// The requests about the client itself: device registration, remote actions and their confirmations,
// file-system events, event-service discovery, the cloud configuration and partner integrations.
// Identifiers in paths travel as single encoded segments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

class TrackDeviceRequest final : public BaseRequest {
public:
    TrackDeviceRequest(const nlohmann::json& deviceInfo, const std::string& deviceId);
};

class GetRemoteActionsRequest final : public BaseRequest {
public:
    explicit GetRemoteActionsRequest(const std::string& deviceId);
};

class ConfirmRemoteWipeAction final : public BaseRequest {
public:
    ConfirmRemoteWipeAction(const std::string& deviceId, const std::string& actionId, RemoteActionStatus wipeStatus);
};

class ConfirmNetworkDiagnosticsAction final : public BaseRequest {
public:
    ConfirmNetworkDiagnosticsAction(const std::string& deviceId, const std::string& actionId,
                                    RemoteActionStatus networkDiagnosticsStatus);
};

class ConfirmLogPullActionRequest final : public BaseRequest {
public:
    explicit ConfirmLogPullActionRequest(const std::string& actionId);
};

class EventsInfoRequest final : public BaseRequest {
public:
    // Asks for the events eventMinId..eventMaxId inclusive; an overflow is a fatal stop.
    EventsInfoRequest(std::int64_t eventMinId, std::int64_t eventMaxId, const std::string& workgroupId);
};

class FetchEventServiceURLRequest final : public BaseRequest {
public:
    FetchEventServiceURLRequest();
};

class CloudConfigurationRequest final : public BaseRequest {
public:
    CloudConfigurationRequest();
};

class FetchPartnerIntegrationsRequest final : public BaseRequest {
public:
    explicit FetchPartnerIntegrationsRequest(const std::string& userId);
};

class ExecutePartnerIntegrationRequest final : public BaseRequest {
public:
    ExecutePartnerIntegrationRequest(const std::string& appId, const std::string& integrationId,
                                     const std::vector<std::string>& fileIds, const std::vector<std::string>& folderIds);
};
