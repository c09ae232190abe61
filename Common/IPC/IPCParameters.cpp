#include "Common/IPC/IPCParameters.h"

#include <charconv>
#include <cmath>

namespace IPCParameters {

namespace {

std::optional<std::int64_t> withinRange(std::int64_t value, std::int64_t minimum, std::int64_t maximum)
{
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::string quoted(const char* key) { return std::string("\"") + key + "\""; }

std::string expected(const Expectation& expectation)
{
    switch (expectation.kind) {
    case Kind::text: return "a text";
    case Kind::flag: return "a boolean";
    case Kind::textArray: return "an array of texts";
    case Kind::integer: break;
    }
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    if (expectation.minimum == lowest && expectation.maximum == highest)
        return "an integer";
    if (expectation.maximum == highest)
        return "an integer of at least " + std::to_string(expectation.minimum);
    if (expectation.minimum == lowest)
        return "an integer of at most " + std::to_string(expectation.maximum);
    return "an integer from " + std::to_string(expectation.minimum) + " to " + std::to_string(expectation.maximum);
}

bool meets(const nlohmann::json& value, const Expectation& expectation)
{
    switch (expectation.kind) {
    case Kind::text: return value.is_string();
    case Kind::integer: return integer(value, expectation.minimum, expectation.maximum).has_value();
    case Kind::flag: return value.is_boolean() || value.is_string() || (value.is_number() && !std::isnan(value.get<double>()));
    case Kind::textArray:
        if (!value.is_array())
            return false;
        for (const auto& element : value)
            if (!element.is_string())
                return false;
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::int64_t> integer(const nlohmann::json& value, std::int64_t minimum, std::int64_t maximum)
{
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return withinRange(static_cast<std::int64_t>(number), minimum, maximum);
    }
    if (value.is_number_integer())
        return withinRange(value.get<std::int64_t>(), minimum, maximum);
    if (value.is_number_float()) {
        double number = value.get<double>();
        // 2^63 is the first double above the int64 range; converting anything at or beyond it is undefined.
        if (!std::isfinite(number) || number != std::trunc(number) || number >= 9223372036854775808.0 ||
            number < -9223372036854775808.0)
            return std::nullopt;
        return withinRange(static_cast<std::int64_t>(number), minimum, maximum);
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        const char* begin = text.data();
        const char* end = begin + text.size();
        if (begin != end && *begin == '+') {
            ++begin;
            if (begin != end && *begin == '-')
                return std::nullopt;
        }
        std::int64_t number = 0;
        auto [stop, error] = std::from_chars(begin, end, number);
        if (error != std::errc() || stop != end || begin == end)
            return std::nullopt;
        return withinRange(number, minimum, maximum);
    }
    return std::nullopt;
}

const nlohmann::json* find(const nlohmann::json& params, const char* key)
{
    if (!params.is_object())
        return nullptr;
    auto found = params.find(key);
    return found == params.end() || found->is_null() ? nullptr : &*found;
}

std::optional<std::string> problem(const nlohmann::json& params, const std::vector<Expectation>& expectations)
{
    if (!params.is_object() && !params.is_null())
        return std::string("Invalid parameters: expected an object");
    for (const auto& expectation : expectations) {
        const auto* value = find(params, expectation.key);
        if (!value) {
            if (expectation.required)
                return "Missing parameter " + quoted(expectation.key);
            continue;
        }
        if (!meets(*value, expectation))
            return "Invalid parameter " + quoted(expectation.key) + ": expected " + expected(expectation);
    }
    return std::nullopt;
}

}  // namespace IPCParameters
