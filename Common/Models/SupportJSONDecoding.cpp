#include "Common/Models/SupportJSONDecoding.h"

Expected<nlohmann::json> SupportJSONDecoding::object(const std::string& body, const std::string& typeName)
{
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return makeUnexpected(Error::make(kErrorDomain, kDataCorrupted,
                                          "The data couldn't be read because it isn't a JSON object (" + typeName + ")"));
    return parsed;
}

Expected<std::string> SupportJSONDecoding::requiredText(const nlohmann::json& object, const std::string& key,
                                                        const std::string& typeName)
{
    auto found = object.find(key);
    if (found == object.end())
        return makeUnexpected(Error::make(kErrorDomain, kValueMissing,
                                          "No value associated with key \"" + key + "\" (" + typeName + ")"));
    if (!found->is_string())
        return makeUnexpected(Error::make(kErrorDomain, kValueMissing,
                                          "Expected text under key \"" + key + "\" (" + typeName + ")"));
    return found->get<std::string>();
}
