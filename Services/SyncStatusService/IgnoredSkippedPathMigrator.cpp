/*
 * Gives a leftover folder its present name with one exclusive rename, so the files inside are not
 * copied or visited, and a second run after a success finds nothing to do.
 */
#include "Services/SyncStatusService/IgnoredSkippedPathMigrator.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>

#include "Services/SyncStatusService/IgnoredSkippedPath.h"

Status IgnoredSkippedPathMigrator::migrate() const
{
    auto older = m_desktopFolder / IgnoredSkippedPath::kOlderFolderName;
    auto current = m_desktopFolder / IgnoredSkippedPath::kFolderName;
    std::error_code error;
    // symlink_status does not follow links, so a link under the older name is left alone even when
    // it leads to a folder.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(older, error)))
        return {};
    // RENAME_NOREPLACE: a folder made meanwhile under the current name is never replaced.
    if (::renameat2(AT_FDCWD, older.c_str(), AT_FDCWD, current.c_str(), RENAME_NOREPLACE) == 0 || errno == EEXIST)
        return {};
    return makeUnexpected(Error::make("NSCocoaErrorDomain", errno, std::strerror(errno)));
}

IgnoredSkippedPathMigrator IgnoredSkippedPathMigratorFactory::makePathMigrator()
{
    return IgnoredSkippedPathMigrator(IgnoredSkippedPath::desktopFolder());
}
