// The log-file manager of one rotated log file: the current file always keeps the log's name, rolled
// files are archived by the log archive provider.
#pragma once

#include <memory>

#include "Common/Logger/FileLogging/LogFileManager.h"
#include "Common/Logger/OVArchiveProvider.h"

// Thread: hooks are called on the file logger's queue.
class DKLoggerFileManager : public LogFileManager {
public:
    // The logs folder is the folder of logFilePath.
    DKLoggerFileManager(std::filesystem::path logFilePath, std::shared_ptr<OVArchiveProvider> logArchiveProvider);

    const std::filesystem::path& logFilePath() const { return m_logFilePath; }

    // Always the last path component of the log path.
    std::string newLogFileName() override;
    // Names that begin with that last path component.
    bool isLogFile(const std::string& fileName) override;
    void didArchiveLogFile(const std::filesystem::path& path) override;
    void didRollAndArchiveLogFile(const std::filesystem::path& path) override;

private:
    // Set once in the constructor.
    const std::filesystem::path m_logFilePath;
    const std::shared_ptr<OVArchiveProvider> m_logArchiveProvider;
};
