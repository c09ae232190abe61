// The command-line tool's transfers with its recent files taken from the recents files provider (the
// home tab's list: the transfers, then the recent files, newest first); everything else is answered by
// the transfers it wraps.
#pragma once

#include <chrono>
#include <memory>

#include "Components/Recents/RecentsFilesProvider.h"
#include "Services/CommandLineService/CommandLineTransfers.h"

// Thread-safe: all methods (the wrapped transfers and the provider are). recentFiles() waits for the
// provider's load (bounded).
class RecentsCommandLineTransfers final : public CommandLineTransfers {
public:
    static constexpr auto kLoadTimeout = std::chrono::seconds(30);  // the accessed files' request has 60

    RecentsCommandLineTransfers(std::shared_ptr<CommandLineTransfers> transfers, std::shared_ptr<RecentsFilesProvider> recents);

    Expected<std::vector<std::vector<CommandLineSkippedFile>>> skippedFiles() override { return m_transfers->skippedFiles(); }
    Status retryUploads(const std::vector<CommandLineSkippedFile>& files) override { return m_transfers->retryUploads(files); }
    Status migrateSkippedFiles(const std::vector<CommandLineSkippedFile>& files) override
    {
        return m_transfers->migrateSkippedFiles(files);
    }
    // The provider's two sections; its load error (no drive, none mounted) as the error.
    Expected<std::vector<std::vector<CommandLineRecentFile>>> recentFiles() override;
    Expected<std::vector<CommandLineRecentFile>> scheduledUploads(const std::string& driveId) override
    {
        return m_transfers->scheduledUploads(driveId);
    }

private:
    // Set once in the constructor.
    const std::shared_ptr<CommandLineTransfers> m_transfers;
    const std::shared_ptr<RecentsFilesProvider> m_recents;
};
