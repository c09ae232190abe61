/*
 * Builds the lock notification texts from the translation table, with English wording compiled in
 * for keys that have no translation. Titles are looked up once and kept in function statics, so a
 * later change of language does not reach them; messages are looked up on each call. The messages
 * share one helper, which detects a missing translation by comparing the result with the English
 * default and then follows the caller's fallback choice.
 */
#include "Components/Locking/LockingStrings.h"

#include <string_view>
#include <vector>

#include "Components/Strings/PositionalFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

// The table's text filled with the arguments; the default as it is when the table has no entry for the
// key or its entry does not fit the arguments.
std::string formatted(std::string_view key, std::string_view englishDefault, const std::vector<FormatArgument>& arguments,
                      LockingStrings::Fallback fallback = LockingStrings::Fallback::tableDefault, std::string_view placedEnglish = {})
{
    std::string text = localizedString(LockingStrings::kTable, key, englishDefault);
    // An entry that merely repeats the default counts as missing too. The default marks its
    // arguments with plain letters, not placeholders, so with tableDefault it is returned without
    // formatting and still reads "Your lock on X".
    if (text == englishDefault) {
        if (fallback == LockingStrings::Fallback::tableDefault || placedEnglish.empty())
            return text;
        text = std::string(placedEnglish);
    }
    // For example, "Your lock on %1$@ was released" with "Plan.docx" gives "Your lock on Plan.docx
    // was released".
    auto filled = PositionalFormatter::format(text, arguments);
    return filled ? *filled : std::string(englishDefault);
}

}  // namespace

const std::string& LockingStrings::lockExpiredTitle()
{
    static const std::string title = localizedString(kTable, "com.orvane.locking.notification.title.expired", "Lock expired");
    return title;
}

const std::string& LockingStrings::alreadyLockedTitle()
{
    static const std::string title = localizedString(kTable, "com.orvane.locking.notification.title.locked", "File is locked");
    return title;
}

std::string LockingStrings::expiredMessage(const std::string& filename, Fallback fallback)
{
    return formatted("com.orvane.locking.notification.message.expired",
                     "Your lock on X was released due to a loss in connection to the cloud.", {filename}, fallback,
                     "Your lock on %1$@ was released due to a loss in connection to the cloud.");
}

std::string LockingStrings::lockedMessage(const std::string& filename, Fallback fallback)
{
    return formatted("com.orvane.locking.notification.message.locked",
                     "X is currently locked for editing. Any changes made must be saved to a different location.", {filename}, fallback,
                     "%1$@ is currently locked for editing. Any changes made must be saved to a different location.");
}

std::string LockingStrings::alreadyLockedByMessage(const std::string& filename, const std::string& userFirstName,
                                                   const std::string& userLastName, Fallback fallback)
{
    // The placeholder numbers follow the order of this argument list: 1 is the file, 2 the first
    // name, 3 the last name. A translation may therefore put the last name first, but the list
    // itself must keep its order.
    return formatted("com.orvane.locking.notification.message.lockedBy",
                     "X is currently locked for editing by 'Y Z'. Any changes made must be saved to a different location.",
                     {filename, userFirstName, userLastName}, fallback,
                     "%1$@ is currently locked for editing by '%2$@ %3$@'. Any changes made must be saved to a different location.");
}
