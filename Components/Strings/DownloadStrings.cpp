/*
 * Formats the failed-download message anew on each call, with the file name as its single
 * argument.
 */
#include "Components/Strings/DownloadStrings.h"

#include "Components/Strings/PositionalFormatter.h"

std::string DownloadStrings::fileDownloadFailedWithFilename(const std::string& fileName)
{
    return PositionalFormatter::localized(kTable, "com.orvane.downloads.alert.download.failed", "Unable to download '%1$@'.", {fileName});
}
