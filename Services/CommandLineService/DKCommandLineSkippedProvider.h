// Selects the skipped files of one drive (by its exact name) and at or under one path for the three
// skipped-file handlers, after checking that a named drive exists and is mounted.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/CommandLineTransfers.h"

// Thread-safe: keeps no state; runs on its caller's queue and waits for the skipped-files provider.
class DKCommandLineSkippedProvider {
public:
    static constexpr const char* kErrorDomain = "DKCommandLineSkippedProvider";
    // The reply of the skipped-file and upload handlers when the application has no such service.
    static constexpr const char* kUnavailable = "Skipped files and uploads are not available";

    // Both must not be null.
    DKCommandLineSkippedProvider(std::shared_ptr<CommandLineDriveOperations> drivesService,
                                 std::shared_ptr<CommandLineTransfers> skippedFilesProvider);

    // With a drive name: the drive (found by label, case ignored) must exist ("No such drive exists") and
    // be mounted ("Drive is not connected."). Keeps the entries of every group, in order, whose drive name
    // equals the name exactly and whose path lies at or under `path` by whole components.
    Expected<std::vector<CommandLineSkippedFile>> skippedFilesWithDriveName(const std::optional<std::string>& driveName,
                                                                           const std::optional<std::string>& path) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<CommandLineDriveOperations> m_drivesService;
    const std::shared_ptr<CommandLineTransfers> m_skippedFilesProvider;
};
