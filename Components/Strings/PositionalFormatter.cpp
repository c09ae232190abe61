/*
 * Fills the placeholders of a translated text with typed arguments and falls back to English when
 * the translation does not fit them. localized() looks the text up and tries the strict format(),
 * then tries it on the English text, and at last uses the lenient fill(), which cannot fail. Both
 * fillers walk the text once and leave the reading of each "%" form to readPlaceholder() and the
 * type check to argumentText(). Nothing is kept between calls.
 */
#include "Components/Strings/PositionalFormatter.h"

#include <cctype>
#include <optional>

#include "Common/Logger/Logger.h"
#include "Platform/Localization/EnglishCountedTexts.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

constexpr std::size_t kMaximumPosition = 99;  // "%100$@" is not a placeholder any table needs

Error formatError(PositionalFormatter::Code code, std::string message)
{
    return Error::make(PositionalFormatter::kErrorDomain, static_cast<int>(code), std::move(message));
}

// One "%" form read at `at` (which holds the "%").
struct Placeholder {
    enum class Kind { percent, object, integer, unknown } kind = Kind::unknown;
    std::optional<std::size_t> position;  // 1-based for "%N$@" and "%N$d"
    std::size_t last = 0;                 // index of the form's last character
};

// Accepts "%%", "%@", "%d", "%N$@" and "%N$d". Anything else, such as "%5d", "%0$@" or a "%" at
// the end of the text, comes back as unknown with no position.
Placeholder readPlaceholder(std::string_view format, std::size_t at)
{
    std::size_t cursor = at + 1;
    if (cursor < format.size() && format[cursor] == '%')
        return {Placeholder::Kind::percent, std::nullopt, cursor};
    Placeholder placeholder;
    // Until a whole form is recognised, the placeholder covers the "%" alone.
    placeholder.last = at;
    std::size_t position = 0;
    std::size_t digits = cursor;
    // Stopping once the position passes the maximum also rules out overflow: the largest value
    // reached is 99 * 10 + 9 = 999. The cast matters because isdigit is undefined for negative
    // char values, which UTF-8 bytes can be.
    while (digits < format.size() && std::isdigit(static_cast<unsigned char>(format[digits])) && position <= kMaximumPosition)
        position = position * 10 + static_cast<std::size_t>(format[digits++] - '0');
    if (digits > cursor) {
        if (digits >= format.size() || format[digits] != '$' || position == 0 || position > kMaximumPosition)
            return placeholder;
        placeholder.position = position;
        cursor = digits + 1;
    }
    if (cursor >= format.size() || (format[cursor] != '@' && format[cursor] != 'd')) {
        placeholder.position.reset();
        return placeholder;
    }
    placeholder.kind = format[cursor] == '@' ? Placeholder::Kind::object : Placeholder::Kind::integer;
    placeholder.last = cursor;
    return placeholder;
}

// The argument's text when it has the placeholder's type.
std::optional<std::string> argumentText(const Placeholder& placeholder, const FormatArgument& argument)
{
    // The types have to match exactly: a number is not accepted for "%@", nor a text for "%d".
    if (placeholder.kind == Placeholder::Kind::object && std::holds_alternative<std::string>(argument))
        return std::get<std::string>(argument);
    if (placeholder.kind == Placeholder::Kind::integer && std::holds_alternative<std::int64_t>(argument))
        return std::to_string(std::get<std::int64_t>(argument));
    return std::nullopt;
}

}  // namespace

// Strict: the first misfit ends the work with an error, and no partial text is returned. An
// argument may be placed more than once, but each one has to be placed at least once.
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
        const Placeholder placeholder = readPlaceholder(format, at);
        if (placeholder.kind == Placeholder::Kind::percent) {
            result += '%';
            at = placeholder.last;
            continue;
        }
        if (placeholder.kind == Placeholder::Kind::unknown)
            return std::unexpected(formatError(Code::unknownConversion, "unknown conversion at " + std::to_string(at)));
        // Only placeholders without a number move the counter. In "%2$@ %@" the first takes
        // argument 2 and the second takes argument 1.
        std::size_t index = placeholder.position ? *placeholder.position - 1 : next++;
        if (index >= arguments.size())
            return std::unexpected(formatError(Code::missingArgument, "no argument " + std::to_string(index + 1)));
        auto text = argumentText(placeholder, arguments[index]);
        if (!text)
            return std::unexpected(formatError(Code::wrongType, "argument " + std::to_string(index + 1) +
                                                                    (placeholder.kind == Placeholder::Kind::object
                                                                         ? " is not a text"
                                                                         : " is not an integer")));
        result += *text;
        used[index] = true;
        // Ends on the form's last character; the loop's own increment then steps past it.
        at = placeholder.last;
    }
    // Catches a translation that dropped a value, for example a text with only "%1$@" for two
    // arguments. It can run only after the whole text has been read.
    for (std::size_t index = 0; index < used.size(); ++index)
        if (!used[index])
            return std::unexpected(formatError(Code::unusedArgument, "argument " + std::to_string(index + 1) + " is not placed"));
    return result;
}

// Lenient counterpart of format(): what cannot be filled stays visible as written, and unplaced
// arguments are ignored. With the one argument "a", "%1$@ %5$@" becomes "a %5$@".
std::string PositionalFormatter::fill(std::string_view format, const std::vector<FormatArgument>& arguments)
{
    std::string result;
    result.reserve(format.size());
    std::size_t next = 0;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%') {
            result += format[at];
            continue;
        }
        const Placeholder placeholder = readPlaceholder(format, at);
        if (placeholder.kind == Placeholder::Kind::percent) {
            result += '%';
            at = placeholder.last;
            continue;
        }
        std::optional<std::string> text;
        if (placeholder.kind != Placeholder::Kind::unknown) {
            // A sequential placeholder takes the next argument only when it can show it.
            std::size_t index = placeholder.position ? *placeholder.position - 1 : next;
            if (index < arguments.size())
                text = argumentText(placeholder, arguments[index]);
            if (text && !placeholder.position)
                ++next;
        }
        if (!text) {
            // Copies just the "%"; the rest of the form follows as ordinary characters in the next
            // rounds.
            result += format[at];
            continue;
        }
        result += *text;
        at = placeholder.last;
    }
    return result;
}

std::string PositionalFormatter::localized(std::string_view table, std::string_view key, std::string_view englishEntry,
                                           const std::vector<FormatArgument>& arguments)
{
    // The integer arguments are the counts a counted text chooses its forms by.
    std::vector<std::int64_t> counts;
    // The counts keep the order of the arguments and skip the texts, so {"a", 2, 1} gives {2, 1}.
    for (const auto& argument : arguments) {
        if (const auto* count = std::get_if<std::int64_t>(&argument))
            counts.push_back(*count);
    }
    auto text = LocalizedStrings::main().string(table, key, englishEntry, counts);
    if (auto formatted = format(text, arguments))
        return std::move(*formatted);
    // English: the entry with the forms of the counts where the text is counted, else the default.
    const auto counted = EnglishCountedTexts::text(table, key, counts);
    const std::string english = counted ? *counted : std::string(englishEntry);
    // Logs only when a differing translation was at fault. Asking for error() relies on format()
    // failing again, which it does because the text and the arguments are the same as in the first
    // attempt.
    if (text != english)
        Logger::sharedLogger()->error("Translation does not fit its arguments; English used",
                                      {{"table", std::string(table)}, {"key", std::string(key)},
                                       {"error", format(text, arguments).error().message}});
    if (auto formatted = format(english, arguments))
        return std::move(*formatted);
    // Reached when the English text does not fit either; the caller still gets a readable string
    // and has no error to handle.
    return fill(english, arguments);
}
