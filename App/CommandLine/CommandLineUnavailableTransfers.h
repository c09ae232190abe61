// The skipped files, recent files and scheduled uploads come from the sync engine and the file-system
// daemons' upload records, which this application does not keep yet: every call answers that they are
// not available (never an empty list that would read as "nothing skipped").
#pragma once

#include "Services/CommandLineService/CommandLineTransfers.h"

// Stateless; thread-safe.
class CommandLineUnavailableTransfers final : public CommandLineTransfers {
public:
    static constexpr const char* kErrorDomain = "com.orvane.commandLine.transfers";
    static constexpr const char* kSkippedFilesUnavailable = "Skipped files are not available";
    static constexpr const char* kRecentFilesUnavailable = "Recent files are not available";
    static constexpr const char* kUploadsUnavailable = "Uploads are not available";

    Expected<std::vector<std::vector<CommandLineSkippedFile>>> skippedFiles() override { return failure(kSkippedFilesUnavailable); }
    Status retryUploads(const std::vector<CommandLineSkippedFile>&) override { return failure(kSkippedFilesUnavailable); }
    Status migrateSkippedFiles(const std::vector<CommandLineSkippedFile>&) override { return failure(kSkippedFilesUnavailable); }
    Expected<std::vector<std::vector<CommandLineRecentFile>>> recentFiles() override { return failure(kRecentFilesUnavailable); }
    Expected<std::vector<CommandLineRecentFile>> scheduledUploads(const std::string&) override { return failure(kUploadsUnavailable); }

private:
    static std::unexpected<Error> failure(const char* text) { return makeUnexpected(Error::make(kErrorDomain, -1, text)); }
};
