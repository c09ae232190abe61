// AuthPayload coding with the token answer's keys.
#include "Components/Authentication/Model/AuthPayload.h"

namespace {
// Leaves the field untouched when the key is missing. A key that is present must hold a string, so
// {"host": null} fails with code 2 instead of counting as absent.
Status readText(const nlohmann::json& json, const char* key, std::optional<std::string>& field)
{
    auto found = json.find(key);
    if (found == json.end())
        return {};
    if (!found->is_string())
        return makeUnexpected(Error::make(AuthPayload::kErrorDomain, 2, std::string("\"") + key + "\" is not a text"));
    field = found->get<std::string>();
    return {};
}
}  // namespace

Expected<AuthPayload> AuthPayload::decode(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(Error::make(kErrorDomain, 1, "The token answer is not an object"));
    AuthPayload payload;
    if (auto found = json.find("userId"); found != json.end()) {
        // The JSON library stores a parsed 42 as unsigned, but a value assigned from a signed int
        // as signed; both are accepted when not negative. -1 and 42.0 fail with code 3.
        if (!found->is_number_unsigned() && !(found->is_number_integer() && found->get<std::int64_t>() >= 0))
            return makeUnexpected(Error::make(kErrorDomain, 3, "\"userId\" is not an unsigned integer"));
        payload.userId = found->get<std::uint64_t>();
    }
    TRY(readText(json, "host", payload.host));
    TRY(readText(json, "username", payload.username));
    TRY(readText(json, "deviceId", payload.deviceId));
    TRY(readText(json, "domain", payload.domain));
    TRY(readText(json, "access_token", payload.accessToken));
    TRY(readText(json, "refresh_token", payload.refreshToken));
    TRY(readText(json, "workgroupId", payload.workgroupId));
    return payload;
}

// Empty fields are left out, not written as null, because decode() rejects a null. What is written
// here therefore decodes to the same payload.
nlohmann::json AuthPayload::encode() const
{
    nlohmann::json json = nlohmann::json::object();
    if (userId)
        json["userId"] = *userId;
    // The list holds pointers to the fields, so no token is copied to build it; the first *
    // reaches the optional, the second its text.
    for (auto [key, field] : {std::pair{"host", &host}, std::pair{"username", &username}, std::pair{"deviceId", &deviceId},
                              std::pair{"domain", &domain}, std::pair{"access_token", &accessToken},
                              std::pair{"refresh_token", &refreshToken}, std::pair{"workgroupId", &workgroupId}})
        if (*field)
            json[key] = **field;
    return json;
}
