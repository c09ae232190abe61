// The folder and limits of every rotated diagnostic log of the process: <logs>/diagnostic/<drive ID or
// "generic">, size rolling only, 3 files of 10 MiB. Support-log collection reads the same folder name.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (properties guarded by m_mutex).
class DKDiagnosticLoggingConfiguration {
public:
    // The one folder name under the logs folder where diagnostic logs are written and collected from.
    static constexpr const char* kDiagnosticFolderName = "diagnostic";
    static constexpr const char* kGenericFolderName = "generic";

    // The process's configuration, made on first call from the logs folder and the drive ID that the
    // registered provider answers at that moment.
    static std::shared_ptr<DKDiagnosticLoggingConfiguration> current();
    // Tells the configuration how to learn the current user's drive ID; call before the first current().
    static void setDriveIDProvider(std::function<std::optional<std::string>()> provider);

    DKDiagnosticLoggingConfiguration(const std::filesystem::path& logsFolder, const std::optional<std::string>& driveID);

    std::filesystem::path logsDirectoryPath() const;
    void setLogsDirectoryPath(std::filesystem::path path);
    std::chrono::duration<double> rollingFrequency() const;
    void setRollingFrequency(std::chrono::duration<double> seconds);
    std::uint32_t maximumNumberOfLogFiles() const;
    void setMaximumNumberOfLogFiles(std::uint32_t count);
    std::uint64_t maximumFileSize() const;
    void setMaximumFileSize(std::uint64_t bytes);

private:
    mutable Mutex m_mutex;
    std::filesystem::path m_logsDirectoryPath GUARDED_BY(m_mutex);
    std::chrono::duration<double> m_rollingFrequency GUARDED_BY(m_mutex){0};
    std::uint32_t m_maximumNumberOfLogFiles GUARDED_BY(m_mutex) = 3;
    std::uint64_t m_maximumFileSize GUARDED_BY(m_mutex) = 10485760;
};
