/*
 * Sends each event call as one syncMetadata() request and checks the response before handing on
 * its JSON.
 */
#include "FileSystem/Events/CloudEventsWebAPI.h"

#include "Modules/Networking/APIClient/BackendService/Requests/DeviceRequests.h"

CloudEventsWebAPI::CloudEventsWebAPI(CFSWebAPI& webAPI) : m_webAPI(webAPI) {}

std::optional<nlohmann::json> CloudEventsWebAPI::getEventServiceUrl()
{
    auto response = m_webAPI.syncMetadata(std::make_shared<FetchEventServiceURLRequest>());
    // Every failure becomes nullopt, so the caller can't tell its cause. Only 200 passes here,
    // whereas requestEventInfo() goes by success().
    if (response.error || response.statusCode() != 200 || !response.responseObject)
        return std::nullopt;
    return response.responseObject;
}

Expected<nlohmann::json> CloudEventsWebAPI::requestEventInfo(std::int64_t fromEventId, std::int64_t toEventId,
                                                             const std::string& workgroupId)
{
    auto response = m_webAPI.syncMetadata(std::make_shared<EventsInfoRequest>(fromEventId, toEventId, workgroupId));
    // The order decides which cause is reported: the request's own error unchanged, then a bad
    // status, then the body. A successful response holding a JSON array ends as "no object".
    if (response.error)
        return std::unexpected(*response.error);
    if (!response.success())
        return std::unexpected(Error::make(kErrorDomain, response.statusCode(), "the events request failed"));
    if (!response.responseObject || !response.responseObject->is_object())
        return std::unexpected(Error::make(kErrorDomain, response.statusCode(), "the events response is no object"));
    return *response.responseObject;
}
