/*
 * Names each log file after the application and its UTC creation time, recognises files by that
 * same prefix and suffix, and hands rolled files to the archive provider.
 */
#include "Common/Logger/OrvaneLogFileManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Common/Logger/FileLogging/LogTimeFormat.h"

OrvaneLogFileManager::OrvaneLogFileManager(std::filesystem::path logsDirectory,
                                           std::shared_ptr<OVArchiveProvider> logArchiveProvider)
    : LogFileManager(std::move(logsDirectory)), m_logArchiveProvider(std::move(logArchiveProvider))
{
}

std::string OrvaneLogFileManager::applicationNameFrom(const std::string& bundleIdentifier,
                                                      const std::string& processName)
{
    return !bundleIdentifier.empty() ? bundleIdentifier : processName;
}

const std::string& OrvaneLogFileManager::applicationName()
{
    // The bundle identifier comes from the environment the launcher gives the process.
    static const std::string name = [] {
        // Read once, at the first call; later changes to the environment do not alter the name. An
        // unset variable becomes an empty string, which selects the process name.
        const char* identifier = std::getenv("ORVANE_BUNDLE_IDENTIFIER");
        return applicationNameFrom(identifier ? identifier : "",
                                   program_invocation_short_name ? program_invocation_short_name : "");
    }();
    return name;
}

std::string OrvaneLogFileManager::logFileDate(std::chrono::system_clock::time_point time)
{
    // Whole seconds in UTC, so names sort by time and ignore time zone changes; 13:07:09 is
    // written "13-07-09".
    return formatLogTime(time, "%Y-%m-%d %H-%M-%S", LogTimeZone::utc, 0);
}

std::string OrvaneLogFileManager::newLogFileName()
{
    return applicationName() + " " + logFileDate(std::chrono::system_clock::now()) + ".log";
}

bool OrvaneLogFileManager::isLogFile(const std::string& fileName)
{
    // Must stay in step with newLogFileName; the time between prefix and suffix is not checked.
    return fileName.starts_with(applicationName()) && fileName.ends_with(".log");
}

void OrvaneLogFileManager::didArchiveLogFile(const std::filesystem::path&)
{
    std::fputs("didArchiveLogFile\n", stderr);
}

void OrvaneLogFileManager::didRollAndArchiveLogFile(const std::filesystem::path& path)
{
    // Without a provider the rolled file is left as it is.
    if (m_logArchiveProvider)
        m_logArchiveProvider->archiveFilesWithFilePath(path);
}
