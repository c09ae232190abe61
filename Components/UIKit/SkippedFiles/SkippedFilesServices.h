// What the skipped-files screen needs of the application, as narrow interfaces: the sync-status side
// that marks skips seen and retries them, the uploading-files migrator that cancels uploads and moves
// their files to the desktop, and the file system that opens and reveals a drive's files.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Components/UIKit/SkippedFiles/SkippedFilesEntry.h"

// Thread-safe: all methods; each returns without waiting for the engine.
class SkippedFilesManager {
public:
    virtual ~SkippedFilesManager() = default;
    // The entries were listed as new: they stay new until markViewed.
    virtual void markOpened(const std::vector<SkippedFilesEntry>& entries) = 0;
    // The entries were shown: from the next load they are listed as earlier.
    virtual void markViewed(const std::vector<SkippedFilesEntry>& entries) = 0;
    // Hands the entries over for a new upload attempt.
    virtual void retryUploads(const std::vector<SkippedFilesEntry>& entries) = 0;
};

// Thread-safe. The completion runs once, on any thread.
class UploadingFilesMigrator {
public:
    // Failures by drive identifier, each a table of path to error text; empty on success.
    using Failures = std::map<std::string, std::map<std::string, std::string>>;
    virtual ~UploadingFilesMigrator() = default;
    // Cancels the uploads of the entries and moves their local files to the cancelled-uploads folder.
    virtual void migrateSkippedFiles(const std::vector<SkippedFilesEntry>& entries,
                                     std::function<void(std::optional<Failures> failures)> completion) = 0;
};

// Thread-safe; each call may wait (for the mount or the desktop's opener): never on the main queue.
class SkippedFilesFileSystemInteractor {
public:
    virtual ~SkippedFilesFileSystemInteractor() = default;
    // True when the file was handed to its application.
    virtual bool openFile(const std::string& path, const std::string& driveId) = 0;
    // True when the file manager was asked to show the item in its folder.
    virtual bool showInFinder(const std::string& path, const std::string& driveId) = 0;
};
