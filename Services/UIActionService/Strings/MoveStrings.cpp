/*
 * Picks the alert for a failed move, depending on whether a file name is known.
 */
#include "Services/UIActionService/Strings/MoveStrings.h"

#include "Platform/Localization/LocalizedStrings.h"
#include "Services/UIActionService/Strings/FormattedText.h"

std::string MoveStrings::itemMoveFailedForFilename(const std::optional<std::string>& fileName)
{
    // Only an absent name selects the general text; an empty one counts as a name.
    if (!fileName)
        return localizedString(kTable, "com.orvane.move.alert.item.unable", "Cannot move file.");
    return formattedText(kTable, "com.orvane.move.alert.withPath.unable", "Cannot move file 'X'.", {*fileName});
}
