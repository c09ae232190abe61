#include "Components/SupportLogs/Token/SupportTokenRequest.h"

namespace {
BaseRequest::Fields tokenFields(const std::string& deviceId)
{
    BaseRequest::Fields fields;
    fields.endpoint = SupportTokenRequest::kEndpoint + deviceId;
    // The device id is one segment: a "/" or "?" in it cannot reach another endpoint.
    fields.encodedEndpoint = SupportTokenRequest::kEndpoint + BaseRequest::escapedSegment(deviceId);
    fields.method = HTTPMethod::get;
    fields.encoding = ParameterEncoding::json;
    fields.timeout = std::chrono::seconds(60);
    fields.vortiqSupported = true;
    return fields;
}
}

SupportTokenRequest::SupportTokenRequest(const std::string& deviceId)
    : BaseRequest("SupportTokenRequest", tokenFields(deviceId))
{
}
