// What the skipped-file and upload handlers need of the sync-status side: the skipped files, their retry
// and their removal from the skipped lists, the recent files and a drive's scheduled uploads. The
// application implements it over the services that keep them; where it has none, each call answers an
// error ("... are not available"), never an empty success.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Error.h"

// Value type: one skipped file.
struct CommandLineSkippedFile {
    std::int64_t reason = 0;  // the skip reason (0 to 17)
    std::string path;
    std::chrono::system_clock::time_point timestamp;
    std::string driveId;
    std::string driveName;
    bool isOnline = true;  // an upload of a mounted drive; false: a file of an offline folder
};

// Value type: one recent file or scheduled transfer.
struct CommandLineRecentFile {
    std::string path;
    std::chrono::system_clock::time_point modifiedAt;
    std::string driveName;
    bool isOnline = true;
    bool isTransfering = false;
    double progress = 0;  // 0 to 1
};

// Interface. Implementations are thread-safe; each call returns once its answer is complete.
class CommandLineTransfers {
public:
    virtual ~CommandLineTransfers() = default;

    // The skipped files in their groups (each newest first), as the skipped-files provider gives them.
    virtual Expected<std::vector<std::vector<CommandLineSkippedFile>>> skippedFiles() = 0;
    // Hands the files over for a new attempt; the retry itself runs later.
    virtual Status retryUploads(const std::vector<CommandLineSkippedFile>& files) = 0;
    // Takes the files out of the skipped lists; waits until every drive's group has finished and fails
    // when any of them failed.
    virtual Status migrateSkippedFiles(const std::vector<CommandLineSkippedFile>& files) = 0;
    // The recents provider's groups: the scheduled uploads, then the recent files (newest first).
    virtual Expected<std::vector<std::vector<CommandLineRecentFile>>> recentFiles() = 0;
    // The drive's transferring and pending uploads, then its offline folders' transfers.
    virtual Expected<std::vector<CommandLineRecentFile>> scheduledUploads(const std::string& driveId) = 0;
};
