/*
 * Passes the Saving table, key and English entry to the formatter, with the file name as "%1$@".
 */
#include "Components/Strings/SavingStrings.h"

#include "Components/Strings/PositionalFormatter.h"

std::string SavingStrings::saveFailedForFilename(const std::string& fileName)
{
    return PositionalFormatter::localized(kTable, "com.orvane.saving.alert.save.failed", "Unable to save '%1$@'.", {fileName});
}
