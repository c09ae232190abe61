// The log-file manager of the legacy user-interface logs: files named "<application> <GMT time>.log",
// rolled files archived into oldlog_archived-N.zip beside them.
#pragma once

#include <memory>

#include "Common/Logger/FileLogging/LogFileManager.h"
#include "Common/Logger/OVArchiveProvider.h"

// Thread: hooks are called on the file logger's queue.
class OrvaneLogFileManager : public LogFileManager {
public:
    OrvaneLogFileManager(std::filesystem::path logsDirectory, std::shared_ptr<OVArchiveProvider> logArchiveProvider);

    // Made once per process: the main bundle's identifier, else the process name, else "".
    static const std::string& applicationName();
    static std::string applicationNameFrom(const std::string& bundleIdentifier, const std::string& processName);
    // "yyyy'-'MM'-'dd' 'HH'-'mm'-'ss'" in GMT.
    static std::string logFileDate(std::chrono::system_clock::time_point time);

    std::string newLogFileName() override;
    bool isLogFile(const std::string& fileName) override;
    void didArchiveLogFile(const std::filesystem::path& path) override;
    void didRollAndArchiveLogFile(const std::filesystem::path& path) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVArchiveProvider> m_logArchiveProvider;
};
