// Shorthand for filling a request's fields; internal to the request catalogue.
#pragma once

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

inline BaseRequest::Fields requestFields(std::string endpoint, HTTPMethod method, ParameterEncoding encoding,
                                         std::optional<nlohmann::json> parameters = std::nullopt, HeaderMap headers = {},
                                         std::set<int> excluded = {}, bool vortiq = true,
                                         std::optional<std::string> encodedEndpoint = std::nullopt)
{
    BaseRequest::Fields result;
    result.endpoint = std::move(endpoint);
    result.method = method;
    result.encoding = encoding;
    result.parameters = std::move(parameters);
    result.headers = std::move(headers);
    result.excludedStatusCodes = std::move(excluded);
    result.vortiqSupported = vortiq;
    result.encodedEndpoint = std::move(encodedEndpoint);
    return result;
}
