/*
 * Keeps a numbered series of zip archives in the folder of a rolled log file, number 1 being the
 * newest. For each new file the archive at the rolling limit is deleted, the others move up by
 * one, and the file is zipped into the freed first place by way of a temporary file. A failure is
 * reported and not returned to the caller.
 */
#include "Common/Logger/LogArchiveProvider.h"

#include <cstdio>
#include <system_error>

#include "Common/Logger/CrashReport/CrashReportLoggerBackend.h"
#include "Common/Logger/Logger.h"

namespace fs = std::filesystem;

std::shared_ptr<LogArchiveProvider> LogArchiveProvider::makeLogArchiverWithRollingLimit(long rollingLimit,
                                                                                        std::string baseName,
                                                                                        std::string archiveNameFormat)
{
    return std::make_shared<LogArchiveProvider>(
        rollingLimit, ArchiveNameProvider(std::move(baseName), std::move(archiveNameFormat)), ZipArchiver{});
}

LogArchiveProvider::LogArchiveProvider(long rollingLimit, ArchiveNameProvider nameProvider, ZipArchiver archiver)
    : m_rollingLimit(rollingLimit), m_nameProvider(std::move(nameProvider)), m_archiver(archiver)
{
}

void LogArchiveProvider::removeItemIfExists(const fs::path& path)
{
    // The error is dropped: a file that is already absent is the wanted result.
    std::error_code ec;
    fs::remove(path, ec);
}

void LogArchiveProvider::makeRoomForNewArchive(const fs::path& directory) const
{
    removeItemIfExists(directory / m_nameProvider.archiveFileName(m_rollingLimit));
}

void LogArchiveProvider::shiftArchives(const fs::path& directory) const
{
    // Runs from the highest number down, so that each target is already free. With a limit of 3, 2
    // moves to 3 and then 1 to 2; the other way round, 1 would overwrite 2 first.
    for (long index = m_rollingLimit - 1; index >= 1; --index) {
        fs::path from = directory / m_nameProvider.archiveFileName(index);
        std::error_code ec;
        if (fs::exists(from, ec))
            fs::rename(from, directory / m_nameProvider.archiveFileName(index + 1), ec);
    }
}

void LogArchiveProvider::archiveFilesWithFilePath(const fs::path& filePath)
{
    // A limit of zero or less turns archiving off and leaves the file untouched.
    if (m_rollingLimit <= 0)
        return;
    fs::path directory = filePath.parent_path();
    makeRoomForNewArchive(directory);
    shiftArchives(directory);

    fs::path temporary = directory / m_nameProvider.temporaryFileName();
    Status result;
    std::error_code ec;
    if (fs::exists(temporary, ec))
        fs::rename(filePath, temporary, ec);  // a stale copy of an interrupted run: the rolled file replaces it
    else
        fs::copy_file(filePath, temporary, fs::copy_options::overwrite_existing, ec);
    if (ec)
        result = makeUnexpected(Error::make("NSCocoaErrorDomain", ec.value(), ec.message()));
    else
        result = m_archiver.archive(temporary, directory / m_nameProvider.archiveFileName(1), {"-r", "-j"});
    // Done after success and failure alike, so that the next run normally finds no stale copy.
    removeItemIfExists(temporary);

    if (!result) {
        std::fputs("Archiving logs failed\n", stdout);
        std::fflush(stdout);
        CrashReportLoggerBackend().logMessage("Archiving logs failed", 200, asLoggingParams(result.error()), __FILE__,
                                              "archiveFiles(filePath:)", __LINE__);
    }
}
