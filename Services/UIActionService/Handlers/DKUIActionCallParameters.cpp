/*
 * Gives handlers typed reads of untyped JSON: a missing key, a wrong type or parameters that are
 * not an object give none instead of an exception, so a caller only tests the optional.
 */
#include "Services/UIActionService/Handlers/DKUIActionCallParameters.h"

const nlohmann::json& DKUIActionCallParameters::okReply()
{
    // Built once, on first use, and valid until the program ends, so returning a reference is
    // fine.
    static const nlohmann::json reply = {{"status", "ok"}};
    return reply;
}

std::optional<std::string> DKUIActionCallParameters::text(const nlohmann::json& params, const char* key)
{
    if (!params.is_object())
        return std::nullopt;
    auto found = params.find(key);
    // get_ref throws on a value of another type, so it must stay behind the is_string test.
    if (found == params.end() || !found->is_string() || found->get_ref<const std::string&>().empty())
        return std::nullopt;
    return found->get<std::string>();
}

std::optional<bool> DKUIActionCallParameters::flag(const nlohmann::json& params, const char* key)
{
    if (!params.is_object())
        return std::nullopt;
    auto found = params.find(key);
    if (found == params.end())
        return std::nullopt;
    if (found->is_boolean())
        return found->get<bool>();
    // 0 gives false, 1 and -0.5 give true; the text "true" gives none.
    if (found->is_number())
        return found->get<double>() != 0;
    return std::nullopt;
}

std::optional<std::vector<std::string>> DKUIActionCallParameters::texts(const nlohmann::json& params, const char* key)
{
    if (!params.is_object())
        return std::nullopt;
    auto found = params.find(key);
    if (found == params.end() || !found->is_array() || found->empty())
        return std::nullopt;
    std::vector<std::string> values;
    for (const auto& value : *found) {
        // One bad entry rejects the whole list: ["a", ""] gives none, not ["a"].
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            return std::nullopt;
        values.push_back(value.get<std::string>());
    }
    return values;
}

void DKUIActionCallParameters::logOutcome(Logger& logger, nlohmann::json parameters, const std::optional<Error>& error)
{
    if (error) {
        parameters["error"] = error->message;
        logger.error("Failure while calling UIAction.", std::move(parameters));
    } else {
        logger.info("Success calling UIAction.", std::move(parameters));
    }
}
