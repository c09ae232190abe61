// Strict integer and text readers for the sync engine's offline payloads.
#include "Services/OfflineFoldersService/Payloads/OfflinePayloadDecoding.h"

#include <cmath>
#include <limits>

// Reads single JSON values for the payload decoders and reports failures as errors that name the
// key. The optional readers first settle whether the member is there, then check its type;
// optionalInteger leaves the number rules to integer. Nothing is rounded, clamped or converted
// from text.
Error OfflinePayloadDecoding::error(const std::string& key, const std::string& what)
{
    return Error::make(kErrorDomain, 1, key + ": " + what);
}

Expected<std::int64_t> OfflinePayloadDecoding::integer(const nlohmann::json& value, const std::string& key)
{
    // Must come before the signed check: the library's is_number_integer is also true for unsigned
    // numbers, and 9223372036854775808 would then turn negative instead of failing.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return makeUnexpected(error(key, "number does not fit in 64 bits"));
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    // Accepts 3.0 as 3 and refuses 3.5. The range is checked before the cast because converting a
    // double outside it is undefined behaviour.
    if (value.is_number_float()) {
        auto number = value.get<double>();
        // 2^63 is the first double outside the range.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0
            && number < 9223372036854775808.0)
            return static_cast<std::int64_t>(number);
        return makeUnexpected(error(key, "number is not a whole 64-bit integer"));
    }
    // Booleans, texts, null and containers end here, since the library does not count them as
    // numbers.
    return makeUnexpected(error(key, std::string("expected an integer, found ") + value.type_name()));
}

Expected<std::optional<std::int64_t>> OfflinePayloadDecoding::optionalInteger(const nlohmann::json& object,
                                                                               const char* key)
{
    // On a value that is not an object, find gives end, so the result is none and not an error.
    auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(TRY(integer(*found, key)));
}

Expected<std::optional<std::string>> OfflinePayloadDecoding::optionalText(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::optional<std::string>();
    if (!found->is_string())
        return makeUnexpected(error(key, std::string("expected a text, found ") + found->type_name()));
    // An empty text is returned as a text, distinct from none.
    return std::optional<std::string>(found->get<std::string>());
}
