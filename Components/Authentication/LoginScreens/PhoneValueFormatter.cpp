#include "Components/Authentication/LoginScreens/PhoneValueFormatter.h"

#include <charconv>
#include <cstdint>

bool PhoneValueFormatter::isPartialStringValid(const std::string& text)
{
    std::string_view rest = text;
    if (rest.starts_with('+'))
        rest.remove_prefix(1);
    if (rest.empty())
        return true;
    // from_chars takes a "-" but no "+": a second plus sign is the number's own sign.
    std::string_view number = rest;
    if (number.starts_with('+'))
        number.remove_prefix(1);
    if (number.empty() || number.front() == '+')
        return false;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    return error == std::errc() && end == number.data() + number.size();
}
