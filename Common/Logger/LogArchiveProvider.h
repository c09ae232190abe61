// Keeps a numbered series of zip archives of rolled log files beside the log: the newest rolled file
// becomes archive 1, older archives move up one number and the one at the rolling limit is dropped.
#pragma once

#include <filesystem>
#include <memory>

#include "Common/Logger/ArchiveNameProvider.h"
#include "Common/Logger/OVArchiveProvider.h"
#include "Common/Logger/ZipArchiver.h"

// Thread: archiveFilesWithFilePath runs synchronously on the caller's thread (the file logger's queue
// when a log rolls); one provider serves one log series.
class LogArchiveProvider : public OVArchiveProvider {
public:
    static std::shared_ptr<LogArchiveProvider> makeLogArchiverWithRollingLimit(long rollingLimit, std::string baseName,
                                                                               std::string archiveNameFormat);
    LogArchiveProvider(long rollingLimit, ArchiveNameProvider nameProvider, ZipArchiver archiver);

    void archiveFilesWithFilePath(const std::filesystem::path& filePath) override;
    void archiveFiles(const std::filesystem::path& filePath) { archiveFilesWithFilePath(filePath); }

    long rollingLimit() const { return m_rollingLimit; }
    const ArchiveNameProvider& nameProvider() const { return m_nameProvider; }

    void makeRoomForNewArchive(const std::filesystem::path& directory) const;
    void shiftArchives(const std::filesystem::path& directory) const;
    static void removeItemIfExists(const std::filesystem::path& path);

private:
    // Set once in the constructor.
    const long m_rollingLimit;
    const ArchiveNameProvider m_nameProvider;
    const ZipArchiver m_archiver;
};

using OVLogArchiveProvider = LogArchiveProvider;
