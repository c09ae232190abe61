/*
 * Provides one logging configuration for the whole process, built on first request from the logs
 * folder and a drive id that a registered provider supplies. The provider therefore has to be set
 * before the first request; the finished object is not rebuilt afterwards. A global mutex guards
 * the shared instance and the provider, while each configuration guards its own values with a
 * second one.
 */
#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"

#include "Common/Logger/LoggingPaths.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {
Mutex gMutex;
// Made once and kept for the life of the process.
auto* gCurrent PT_GUARDED_BY(gMutex) = new std::shared_ptr<DKDiagnosticLoggingConfiguration>();
auto* gDriveIDProvider PT_GUARDED_BY(gMutex) = new std::function<std::optional<std::string>()>();
}

std::shared_ptr<DKDiagnosticLoggingConfiguration> DKDiagnosticLoggingConfiguration::current()
{
    std::function<std::optional<std::string>()> provider;
    {
        MutexLock lock(gMutex);
        if (*gCurrent)
            return *gCurrent;
        provider = *gDriveIDProvider;
    }
    // Without a provider, or when it returns none, the generic folder is used. As the lock is free
    // here, the provider may take its own locks or be slow.
    std::optional<std::string> driveID = provider ? provider() : std::nullopt;  // asked without our lock
    auto made = std::make_shared<DKDiagnosticLoggingConfiguration>(LoggingPaths::logsFolder(), driveID);
    MutexLock lock(gMutex);
    // Two threads may both have built one; the first to store it wins and both return that one.
    if (!*gCurrent)
        *gCurrent = made;
    return *gCurrent;
}

// Has no effect on a configuration that current() has already made.
void DKDiagnosticLoggingConfiguration::setDriveIDProvider(std::function<std::optional<std::string>()> provider)
{
    MutexLock lock(gMutex);
    *gDriveIDProvider = std::move(provider);
}

// The check matters for absolute ids as well: joining a path with "/tmp" would discard everything
// before it.
DKDiagnosticLoggingConfiguration::DKDiagnosticLoggingConfiguration(const std::filesystem::path& logsFolder,
                                                                   const std::optional<std::string>& driveID)
    // A drive id that is not one plain folder name (it comes from the drive's data) never leads the logs
    // out of the diagnostic folder: such a drive logs into the generic folder.
    : m_logsDirectoryPath(logsFolder / kDiagnosticFolderName /
                          (driveID && ApplicationSupportPaths::isPlainComponent(*driveID) ? *driveID
                                                                                           : std::string(kGenericFolderName)))
{
}

std::filesystem::path DKDiagnosticLoggingConfiguration::logsDirectoryPath() const
{
    MutexLock lock(m_mutex);
    return m_logsDirectoryPath;
}

// Takes the path as given; the folder-name check applies only to the id passed to the constructor.
void DKDiagnosticLoggingConfiguration::setLogsDirectoryPath(std::filesystem::path path)
{
    MutexLock lock(m_mutex);
    m_logsDirectoryPath = std::move(path);
}

// Each getter locks on its own, so reading several values in a row can mix old and new settings.
std::chrono::duration<double> DKDiagnosticLoggingConfiguration::rollingFrequency() const
{
    MutexLock lock(m_mutex);
    return m_rollingFrequency;
}

void DKDiagnosticLoggingConfiguration::setRollingFrequency(std::chrono::duration<double> seconds)
{
    MutexLock lock(m_mutex);
    m_rollingFrequency = seconds;
}

std::uint32_t DKDiagnosticLoggingConfiguration::maximumNumberOfLogFiles() const
{
    MutexLock lock(m_mutex);
    return m_maximumNumberOfLogFiles;
}

// Stored without a range check, zero included, like the other limits.
void DKDiagnosticLoggingConfiguration::setMaximumNumberOfLogFiles(std::uint32_t count)
{
    MutexLock lock(m_mutex);
    m_maximumNumberOfLogFiles = count;
}

std::uint64_t DKDiagnosticLoggingConfiguration::maximumFileSize() const
{
    MutexLock lock(m_mutex);
    return m_maximumFileSize;
}

void DKDiagnosticLoggingConfiguration::setMaximumFileSize(std::uint64_t bytes)
{
    MutexLock lock(m_mutex);
    m_maximumFileSize = bytes;
}
