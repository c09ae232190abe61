/*
 * Builds its message anew at each call, placing the folder name as given between the quotes.
 */
#include "Components/Strings/ListingStrings.h"

#include "Components/Strings/PositionalFormatter.h"

std::string ListingStrings::unableToListDirectoryWithFolderName(const std::string& folderName)
{
    return PositionalFormatter::localized(kTable, "com.orvane.listing.alert.list.directory.failed", "Unable to list contents in '%1$@'.", {folderName});
}
