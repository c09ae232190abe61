/*
 * Builds error values and turns them into text or JSON; a wrapped cause travels as nested JSON in
 * userInfo, so a chain survives toJson() and fromJson().
 */
#include "Platform/Error.h"

Error Error::make(std::string domain, int code, std::string message, nlohmann::json userInfo)
{
    if (!userInfo.is_object())
        userInfo = nlohmann::json::object();
    // The message is copied here before the move below, and replaces any value the caller passed
    // under this key.
    userInfo[kDebugDescriptionKey] = message;
    return Error{std::move(domain), code, std::move(message), std::move(userInfo)};
}

Error Error::wrapping(std::string domain, int code, std::string message, const Error& underlying)
{
    auto userInfo = nlohmann::json::object();
    // The cause's own userInfo comes along, so deeper causes stay nested inside it.
    userInfo[underlying.domain] = underlying.toJson();
    return make(std::move(domain), code, std::move(message), std::move(userInfo));
}

std::string Error::localizedDescription() const
{
    if (userInfo.is_object()) {
        auto it = userInfo.find(kLocalizedDescriptionKey);
        if (it != userInfo.end() && it->is_string())
            return it->get<std::string>();
    }
    return message;
}

std::string Error::description() const
{
    return domain + " (" + std::to_string(code) + "): " + message;
}

nlohmann::json Error::toJson() const
{
    return {{"domain", domain}, {"code", code}, {"message", message}, {"userInfo", userInfo}};
}

Error Error::fromJson(const nlohmann::json& json)
{
    Error error;
    // Anything but an object yields the default Error, with an empty domain and code 0; absent
    // keys get the same defaults.
    if (!json.is_object())
        return error;
    error.domain = json.value("domain", std::string());
    error.code = json.value("code", 0);
    error.message = json.value("message", std::string());
    if (auto it = json.find("userInfo"); it != json.end() && it->is_object())
        error.userInfo = *it;
    return error;
}
