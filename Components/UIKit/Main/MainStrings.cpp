#include "Components/UIKit/Main/MainStrings.h"

#include <regex>

#include "Platform/Localization/LocalizedStrings.h"

namespace {

constexpr const char* kSkippedDefault = "X items / item skipped";

// The text with its one count written in: a printf-like or positional integer, or the letter X.
std::string filled(const std::string& format, std::int64_t count)
{
    static const std::regex argument("%(?:1\\$)?(?:l{0,2}[du]|@)|\\bX\\b");
    std::smatch match;
    if (!std::regex_search(format, match, argument))
        return format;
    return match.prefix().str() + std::to_string(count) + match.suffix().str();
}

}  // namespace

std::string MainStrings::skipped(std::int64_t count)
{
    // Without a translation the English counted text answers ("%ld {1:item|items} skipped"), never the
    // translators' default itself.
    return filled(localizedString(kTable, kSkippedKey, kSkippedDefault, {count}), count);
}
