#include "Modules/Networking/APIClient/BackendService/ParameterEncoder.h"

namespace {
bool isEmpty(const std::optional<nlohmann::json>& parameters)
{
    return !parameters || parameters->is_null() || parameters->empty();
}

std::expected<std::string, Error> writeJSON(const nlohmann::json& value)
{
    try {
        return value.dump();
    } catch (const nlohmann::json::exception& exception) {
        return std::unexpected(Error::make(ParameterEncoderError::kDomain, ParameterEncoderError::jsonEncodingFailed,
                                           std::string("JSON encoding failed: ") + exception.what()));
    }
}
}

std::expected<URLRequest, Error> URLEncoding::encode(URLRequest request,
                                                     const std::optional<nlohmann::json>& parameters) const
{
    if (isEmpty(parameters))
        return request;
    if (request.url.empty())
        return std::unexpected(
            Error::make(ParameterEncoderError::kDomain, ParameterEncoderError::missingURL, "request has no URL"));
    std::string query = QuerySerialization::query(*parameters, m_boolEncoding, m_arrayEncoding);
    size_t fragment = request.url.find('#');
    std::string tail = fragment == std::string::npos ? std::string() : request.url.substr(fragment);
    std::string head = fragment == std::string::npos ? request.url : request.url.substr(0, fragment);
    if (head.find('?') != std::string::npos)
        head += "&" + query;
    else
        head += "?" + query;
    request.url = head + tail;
    return request;
}

std::expected<URLRequest, Error> URLBodyEncoding::encode(URLRequest request,
                                                         const std::optional<nlohmann::json>& parameters) const
{
    if (isEmpty(parameters))
        return request;
    std::string query = QuerySerialization::query(*parameters, m_boolEncoding, m_arrayEncoding);
    if (!request.value("Content-Type"))
        request.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
    std::string body;
    static constexpr std::string_view kEscapedBrackets = "%5B%5D=";
    for (size_t position = 0; position < query.size();) {
        if (query.compare(position, kEscapedBrackets.size(), kEscapedBrackets) == 0) {
            body.push_back('=');
            position += kEscapedBrackets.size();
        } else {
            body.push_back(query[position++]);
        }
    }
    request.httpBody = std::move(body);
    return request;
}

std::expected<URLRequest, Error> JSONEncoding::encode(URLRequest request,
                                                      const std::optional<nlohmann::json>& parameters) const
{
    if (isEmpty(parameters))
        return request;
    auto body = TRY(writeJSON(*parameters));
    if (!request.value("Content-Type"))
        request.setValue("application/json", "Content-Type");
    request.httpBody = std::move(body);
    return request;
}

std::expected<URLRequest, Error> JSONArrayEncoding::encode(URLRequest request,
                                                           const std::optional<nlohmann::json>& parameters) const
{
    if (isEmpty(parameters) || !parameters->is_object() || !parameters->contains("payload") ||
        (*parameters)["payload"].is_null())
        return request;
    auto body = TRY(writeJSON((*parameters)["payload"]));
    if (!request.value("Content-Type"))
        request.setValue("application/json", "Content-Type");
    request.httpBody = std::move(body);
    return request;
}
