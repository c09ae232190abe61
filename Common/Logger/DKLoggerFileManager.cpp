#include "Common/Logger/DKLoggerFileManager.h"

#include <cstdio>

DKLoggerFileManager::DKLoggerFileManager(std::filesystem::path logFilePath,
                                         std::shared_ptr<OVArchiveProvider> logArchiveProvider)
    : LogFileManager(logFilePath.parent_path()), m_logFilePath(std::move(logFilePath)),
      m_logArchiveProvider(std::move(logArchiveProvider))
{
}

std::string DKLoggerFileManager::newLogFileName() { return m_logFilePath.filename().string(); }

bool DKLoggerFileManager::isLogFile(const std::string& fileName)
{
    return fileName.starts_with(m_logFilePath.filename().string());
}

void DKLoggerFileManager::didArchiveLogFile(const std::filesystem::path&) { std::fputs("didArchiveLogFile\n", stderr); }

void DKLoggerFileManager::didRollAndArchiveLogFile(const std::filesystem::path& path)
{
    if (m_logArchiveProvider)
        m_logArchiveProvider->archiveFilesWithFilePath(path);
}
