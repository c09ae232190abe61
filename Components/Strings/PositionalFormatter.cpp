#include "Components/Strings/PositionalFormatter.h"

#include <cctype>

#include "Common/Logger/Logger.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

constexpr std::size_t kMaximumPosition = 99;  // "%100$@" is not a placeholder any table needs

Error formatError(PositionalFormatter::Code code, std::string message)
{
    return Error::make(PositionalFormatter::kErrorDomain, static_cast<int>(code), std::move(message));
}

}  // namespace

Expected<std::string> PositionalFormatter::format(std::string_view format, const std::vector<FormatArgument>& arguments)
{
    std::string result;
    result.reserve(format.size());
    std::vector<bool> used(arguments.size(), false);
    std::size_t next = 0;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%') {
            result += format[at];
            continue;
        }
        std::size_t cursor = at + 1;
        if (cursor < format.size() && format[cursor] == '%') {
            result += '%';
            at = cursor;
            continue;
        }
        std::size_t position = 0;
        bool positional = false;
        std::size_t digits = cursor;
        while (digits < format.size() && std::isdigit(static_cast<unsigned char>(format[digits])) &&
               position <= kMaximumPosition)
            position = position * 10 + static_cast<std::size_t>(format[digits++] - '0');
        if (digits > cursor) {
            if (digits >= format.size() || format[digits] != '$' || position == 0 || position > kMaximumPosition)
                return std::unexpected(formatError(Code::unknownConversion, "bad positional placeholder at " + std::to_string(at)));
            positional = true;
            cursor = digits + 1;
        }
        if (cursor >= format.size() || (format[cursor] != '@' && format[cursor] != 'd'))
            return std::unexpected(formatError(Code::unknownConversion, "unknown conversion at " + std::to_string(at)));
        std::size_t index = positional ? position - 1 : next++;
        if (index >= arguments.size())
            return std::unexpected(formatError(Code::missingArgument, "no argument " + std::to_string(index + 1)));
        const auto& argument = arguments[index];
        if (format[cursor] == '@') {
            if (!std::holds_alternative<std::string>(argument))
                return std::unexpected(formatError(Code::wrongType, "argument " + std::to_string(index + 1) + " is not a text"));
            result += std::get<std::string>(argument);
        } else {
            if (!std::holds_alternative<std::int64_t>(argument))
                return std::unexpected(formatError(Code::wrongType, "argument " + std::to_string(index + 1) + " is not an integer"));
            result += std::to_string(std::get<std::int64_t>(argument));
        }
        used[index] = true;
        at = cursor;
    }
    for (std::size_t index = 0; index < used.size(); ++index)
        if (!used[index])
            return std::unexpected(formatError(Code::unusedArgument, "argument " + std::to_string(index + 1) + " is not placed"));
    return result;
}

std::string PositionalFormatter::localized(std::string_view table, std::string_view key, std::string_view englishEntry,
                                           const std::vector<FormatArgument>& arguments)
{
    auto text = localizedString(table, key, englishEntry);
    if (auto formatted = format(text, arguments))
        return std::move(*formatted);
    else if (text != englishEntry)
        Logger::sharedLogger()->error("Translation does not fit its arguments; English used",
                                      {{"table", std::string(table)}, {"key", std::string(key)},
                                       {"error", formatted.error().message}});
    if (auto english = format(englishEntry, arguments))
        return std::move(*english);
    return std::string(englishEntry);
}
