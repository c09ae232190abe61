#include "Modules/Networking/APIClient/BackendService/RequestEncoder.h"

#include "Modules/Networking/URLLoading/RecentURLParts.h"
#include "Platform/Network/URLParts.h"
#include "Platform/Text/PercentEncoding.h"

#include <cctype>
#include <memory>
#include <string_view>

#include "Modules/Networking/APIClient/BackendService/ParameterEncoder.h"
#include "Common/Logger/LogRedaction.h"

namespace {
bool keptInQuery(unsigned char c)
{
    return std::isalnum(c) || std::string_view("!$&'()*+,-./:;=?@_~").find(static_cast<char>(c)) != std::string_view::npos;
}


bool hasSecretParameter(const nlohmann::json& parameters)
{
    if (!parameters.is_object())
        return false;
    for (const auto& [key, value] : parameters.items())
        if (LogRedaction::isSecretKey(key) || hasSecretParameter(value))
            return true;
    return false;
}

std::unique_ptr<ParameterEncoder> encoderFor(ParameterEncoding encoding)
{
    switch (encoding) {
    case ParameterEncoding::url:
        return std::make_unique<URLEncoding>(ArrayEncoding::brackets, BoolEncoding::numeric);
    case ParameterEncoding::urlBody:
        return std::make_unique<URLBodyEncoding>(ArrayEncoding::noBrackets, BoolEncoding::numeric);
    case ParameterEncoding::json:
        return std::make_unique<JSONEncoding>();
    case ParameterEncoding::jsonArray:
        return std::make_unique<JSONArrayEncoding>();
    }
    return std::make_unique<URLEncoding>(ArrayEncoding::brackets, BoolEncoding::numeric);
}
}

std::string RequestEncoder::escapedBaseURL(const std::string& baseURL)
{
    return percentEncoded(baseURL, keptInQuery);
}

bool RequestEncoder::isPlainHTTPToRemoteHost(const std::string& url)
{
    thread_local RecentURLParts recent;
    const auto& parts = recent.parse(url);
    return parts && parts->scheme == "http" && !URLParts::isLoopbackHost(parts->host);
}

std::optional<URLRequest> RequestEncoder::encode(const OVRequest& request, const std::string& baseURL,
                                                 const std::optional<HeaderMap>& authHeaders,
                                                 bool includeAdditionalHeaders) const
{
    URLRequest urlRequest;
    // A backend sends all its requests to one base URL: its escaped form is kept from the last request.
    thread_local std::pair<std::string, std::string> lastBase;
    if (lastBase.first != baseURL || lastBase.second.empty())
        lastBase = {baseURL, escapedBaseURL(baseURL)};
    urlRequest.url = lastBase.second + request.encodedEndpoint();
    thread_local RecentURLParts recent;
    if (const auto& parts = recent.parse(urlRequest.url); !parts || parts->host.empty())
        return std::nullopt;
    urlRequest.timeoutInterval = std::chrono::milliseconds(60000);

    auto encoded = encoderFor(request.encoding())->encode(std::move(urlRequest), request.parameters());
    if (!encoded)
        return std::nullopt;

    HeaderMap headerSet = authHeaders.value_or(HeaderMap{});
    for (const auto& [key, value] : request.headers())
        headerSet[key] = value;
    if (includeAdditionalHeaders && request.additionalHeaders())
        for (const auto& [key, value] : *request.additionalHeaders())
            headerSet[key] = value;

    URLRequest result = std::move(*encoded);
    result.timeoutInterval =
        std::chrono::duration_cast<std::chrono::milliseconds>(request.timeout());
    result.awaitsAnswerOnceSent = request.awaitsAnswerOnceSent();
    for (const auto& [key, value] : headerSet)
        result.setValue(value, key);
    result.httpMethod = methodText(request.method());

    if (isPlainHTTPToRemoteHost(result.url)) {
        bool carriesCredentials = result.value("Authorization") || result.value("Cookie") ||
                                  (request.parameters() && hasSecretParameter(*request.parameters()));
        if (carriesCredentials)
            return std::nullopt;
    }
    return result;
}
