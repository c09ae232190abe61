/*
 * Each function forwards unchanged to DesktopFolder, so the rule for finding the desktop and the
 * name of the uploads folder are kept in one place there.
 */
#include "Services/SyncStatusService/IgnoredSkippedPath.h"

#include "Platform/Paths/DesktopFolder.h"

std::filesystem::path IgnoredSkippedPath::desktopFolderFor(const std::filesystem::path& home,
                                                           const std::optional<std::string>& userDirsText)
{
    return DesktopFolder::folderFor(home, userDirsText);
}

std::filesystem::path IgnoredSkippedPath::desktopFolder()
{
    return DesktopFolder::path();
}

std::filesystem::path IgnoredSkippedPath::path()
{
    return DesktopFolder::cancelledUploadsPath();
}
