// The one formatter of texts with arguments. Translations come from outside the program, so a table text
// is never handed to printf: it may only hold "%@" (the next text argument), "%N$@" (the Nth text),
// "%d" and "%N$d" (integers) and "%%". Anything else, a missing argument, an argument of the wrong type
// or an argument the text does not place is refused, and the caller falls back to its English entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/Error.h"

using FormatArgument = std::variant<std::string, std::int64_t>;

// Stateless. Thread-safe: all methods.
class PositionalFormatter {
public:
    static constexpr const char* kErrorDomain = "com.orvane.strings.format";
    enum class Code : int { unknownConversion = 1, missingArgument = 2, wrongType = 3, unusedArgument = 4 };

    // The text with its placeholders filled in. Errors (kErrorDomain): unknownConversion for any "%"
    // other than the forms above (also a lone "%" at the end), missingArgument for a placeholder beyond
    // the arguments, wrongType for "%@" given an integer or "%d" given a text, unusedArgument when an
    // argument is placed nowhere.
    [[nodiscard]] static Expected<std::string> format(std::string_view format, const std::vector<FormatArgument>& arguments);

    // The lenient form of the same placeholders, for a text that must be shown whatever it holds: each
    // placeholder with an argument of its type is filled, "%%" is a percent sign, and anything else (an
    // unknown conversion, a lone "%", a placeholder without a fitting argument) stays as it stands.
    // Arguments are never formatted again and need not all be placed.
    static std::string fill(std::string_view format, const std::vector<FormatArgument>& arguments);

    // Looks up (table, key) with `englishEntry` as default and formats it; when the looked-up text does
    // not fit the arguments, logs the key and formats `englishEntry` instead (which the tests prove fits;
    // an English entry that would not is filled leniently rather than refused).
    static std::string localized(std::string_view table, std::string_view key, std::string_view englishEntry,
                                 const std::vector<FormatArgument>& arguments);
};
