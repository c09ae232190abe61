// Lenient JSON member readers.
#include "Common/Models/ModelJson.h"

#include <cmath>

std::string ModelJson::text(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return {};
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool ModelJson::flag(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return false;
    auto found = object.find(key);
    if (found == object.end())
        return false;
    if (found->is_boolean())
        return found->get<bool>();
    if (found->is_number())
        return found->get<double>() != 0;
    return false;
}

std::optional<std::uint64_t> ModelJson::unsignedNumber(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    if (found->is_number_unsigned())
        return found->get<std::uint64_t>();
    if (found->is_number_integer()) {
        auto value = found->get<std::int64_t>();
        return value >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(value)) : std::nullopt;
    }
    if (found->is_number_float()) {
        double value = found->get<double>();
        if (value >= 0 && value < 18446744073709551616.0 && std::floor(value) == value)
            return static_cast<std::uint64_t>(value);
    }
    return std::nullopt;
}
