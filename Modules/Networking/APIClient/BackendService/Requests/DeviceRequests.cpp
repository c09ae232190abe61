#include "Modules/Networking/APIClient/BackendService/Requests/DeviceRequests.h"

#include <cstdlib>

#include "Modules/Networking/APIClient/BackendService/Requests/RequestFields.h"

namespace {
constexpr const char* kClientRevision = "QRX/167236";

std::int64_t checkedAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        std::abort();
    return result;
}

std::int64_t checkedSubtract(std::int64_t a, std::int64_t b)
{
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        std::abort();
    return result;
}
}

TrackDeviceRequest::TrackDeviceRequest(const nlohmann::json& deviceInfo, const std::string& deviceId)
    : BaseRequest("TrackDeviceRequest",
                  requestFields("/rest/public/1.0/device/" + deviceId, HTTPMethod::post, ParameterEncoding::json,
                                deviceInfo, {{"Accept", "application/json"}, {"Content-Type", "application/json"}},
                                clientErrors(), true, "/rest/public/1.0/device/" + escapedSegment(deviceId)))
{
}

GetRemoteActionsRequest::GetRemoteActionsRequest(const std::string& deviceId)
    : BaseRequest("GetRemoteActionsRequest",
                  requestFields("/rest/public/1.0/devicetracking/" + deviceId + "/action", HTTPMethod::get,
                                ParameterEncoding::url, std::nullopt, {{"Accept", "application/json"}}, {}, true,
                                "/rest/public/1.0/devicetracking/" + escapedSegment(deviceId) + "/action"))
{
}

ConfirmRemoteWipeAction::ConfirmRemoteWipeAction(const std::string& deviceId, const std::string& actionId,
                                                 RemoteActionStatus wipeStatus)
    : BaseRequest("ConfirmRemoteWipeAction",
                  requestFields("/rest/public/1.0/devicetracking/" + deviceId + "/action/remotewipe/" + actionId,
                                HTTPMethod::post, ParameterEncoding::json,
                                nlohmann::json{{"wipeStatus", remoteActionStatusText(wipeStatus)}}, {}, {}, true,
                                "/rest/public/1.0/devicetracking/" + escapedSegment(deviceId) + "/action/remotewipe/" +
                                    escapedSegment(actionId)))
{
}

ConfirmNetworkDiagnosticsAction::ConfirmNetworkDiagnosticsAction(const std::string& deviceId,
                                                                 const std::string& actionId,
                                                                 RemoteActionStatus networkDiagnosticsStatus)
    : BaseRequest("ConfirmNetworkDiagnosticsAction",
                  requestFields("/rest/public/1.0/device/" + deviceId + "/" + actionId, HTTPMethod::post,
                                ParameterEncoding::json,
                                nlohmann::json{{"status", remoteActionStatusText(networkDiagnosticsStatus)}}, {}, {},
                                true,
                                "/rest/public/1.0/device/" + escapedSegment(deviceId) + "/" + escapedSegment(actionId)))
{
}

ConfirmLogPullActionRequest::ConfirmLogPullActionRequest(const std::string& actionId)
    : BaseRequest("ConfirmLogPullActionRequest",
                  requestFields("/email_to_support", HTTPMethod::post, ParameterEncoding::urlBody,
                                nlohmann::json{{"message", "Remote_log_pull"}, {"contact", "0000000000"}, {"actionId", actionId}},
                                {{"Orvane-Client-Revision", kClientRevision},
                                 {"Content-Type", "application/x-www-form-urlencoded"}}))
{
}

EventsInfoRequest::EventsInfoRequest(std::int64_t eventMinId, std::int64_t eventMaxId, const std::string& workgroupId)
    : BaseRequest("EventsInfoRequest",
                  requestFields("/rest/public/1.0/events/getEvents", HTTPMethod::post, ParameterEncoding::json,
                                nlohmann::json{{"maxBatchSize", checkedAdd(checkedSubtract(eventMaxId, eventMinId), 1)},
                                               {"maxEventId", checkedAdd(eventMaxId, 1)},
                                               {"minEventId", eventMinId},
                                               {"workgroupId", workgroupId}},
                                {{"Content-Type", "application/json"}}, {}, false))
{
}

FetchEventServiceURLRequest::FetchEventServiceURLRequest()
    : BaseRequest("FetchEventServiceURLRequest",
                  requestFields("/rest/public/1.0/servicediscovery", HTTPMethod::get, ParameterEncoding::url,
                                std::nullopt, {}, {}, false))
{
}

CloudConfigurationRequest::CloudConfigurationRequest()
    : BaseRequest("CloudConfigurationRequest",
                  requestFields("/settings-zd", HTTPMethod::get, ParameterEncoding::url, std::nullopt,
                                {{"Accept", "application/json"}, {"Orvane-Client-Revision", kClientRevision}},
                                clientErrors()))
{
}

FetchPartnerIntegrationsRequest::FetchPartnerIntegrationsRequest(const std::string& userId)
    : BaseRequest("FetchPartnerIntegrationsRequest",
                  requestFields("/rest/public/2.0/workgroup_apps/users/" + userId + "/apps", HTTPMethod::get,
                                ParameterEncoding::url, std::nullopt, {}, {}, true,
                                "/rest/public/2.0/workgroup_apps/users/" + escapedSegment(userId) + "/apps"))
{
}

ExecutePartnerIntegrationRequest::ExecutePartnerIntegrationRequest(const std::string& appId,
                                                                   const std::string& integrationId,
                                                                   const std::vector<std::string>& fileIds,
                                                                   const std::vector<std::string>& folderIds)
    : BaseRequest("ExecutePartnerIntegrationRequest",
                  requestFields("/rest/public/2.0/apps/" + appId + "/invoke", HTTPMethod::post, ParameterEncoding::json,
                                nlohmann::json{{"integrationId", integrationId}, {"folders", folderIds}, {"files", fileIds}},
                                {}, {}, true, "/rest/public/2.0/apps/" + escapedSegment(appId) + "/invoke"))
{
}
