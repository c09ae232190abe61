/*
 * Looks up a text and fills in its arguments, falling back to the unfilled English default.
 */
#include "Services/UIActionService/Strings/FormattedText.h"

#include "Platform/Localization/LocalizedStrings.h"

std::string formattedText(std::string_view table, std::string_view key, std::string_view englishDefault,
                          const std::vector<FormatArgument>& arguments)
{
    std::string text = localizedString(table, key, englishDefault);
    // A text equal to the default counts as untranslated and is returned unfilled, letters X and Y
    // included.
    if (text == englishDefault)
        return text;
    auto filled = PositionalFormatter::format(text, arguments);
    return filled ? *filled : std::string(englishDefault);
}
