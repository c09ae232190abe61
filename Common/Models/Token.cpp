// The token object of the "drives_details" reply.
#include "Common/Models/Token.h"

#include "Common/Models/ModelJson.h"

void to_json(nlohmann::json& json, const Token& token)
{
    json = {
        {"uuid", token.UUID},
        {"accessToken", token.accessToken},
        {"domain", token.domain},
        {"refreshToken", token.refreshToken},
        {"userId", token.userId.value_or(0)},
        {"workgroupId", token.workgroupID},
    };
}

void from_json(const nlohmann::json& json, Token& token)
{
    token.UUID = ModelJson::text(json, "uuid");
    token.accessToken = ModelJson::text(json, "accessToken");
    token.domain = ModelJson::text(json, "domain");
    token.refreshToken = ModelJson::text(json, "refreshToken");
    token.userId = ModelJson::unsignedNumber(json, "userId");
    token.workgroupID = ModelJson::text(json, "workgroupId");
}
