// One answer of the service's storage API: the decoded body (JSON, or text), the error of the transport
// or the service, and the HTTP response.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Modules/Networking/URLLoading/URLRequest.h"
#include "Platform/Error.h"

struct CFSWebAPIResponse {
    std::optional<nlohmann::json> responseObject;
    std::optional<Error> error;
    std::shared_ptr<const URLResponse> response;

    // 0 when there is no HTTP response.
    int statusCode() const { return response && response->isHTTP ? response->statusCode : 0; }
    bool success() const { return statusCode() >= 200 && statusCode() <= 299; }
    std::optional<std::string> header(const std::string& name) const
    {
        return response && response->isHTTP ? response->value(name) : std::nullopt;
    }
};
