/*
 * Picks the alert for a failed rename, depending on whether a file name is known.
 */
#include "Services/UIActionService/Strings/RenameStrings.h"

#include "Platform/Localization/LocalizedStrings.h"
#include "Services/UIActionService/Strings/FormattedText.h"

std::string RenameStrings::itemRenameFailedForFilename(const std::optional<std::string>& fileName)
{
    // Only an absent name selects the general text; an empty one counts as a name.
    if (!fileName)
        return localizedString(kTable, "com.orvane.rename.alert.item.unable", "Cannot rename file.");
    return formattedText(kTable, "com.orvane.rename.alert.withPath.unable", "Cannot rename file 'X'.", {*fileName});
}
