#include "Services/CommandLineService/DKCommandLineSkippedProvider.h"

#include "Common/FileManager/PathPredicates.h"
#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"

namespace {

Error providerError(const std::string& text)
{
    return Error::make(DKCommandLineSkippedProvider::kErrorDomain, -1, text, {{Error::kLocalizedDescriptionKey, text}});
}

}  // namespace

DKCommandLineSkippedProvider::DKCommandLineSkippedProvider(std::shared_ptr<CommandLineDriveOperations> drivesService,
                                                           std::shared_ptr<CommandLineTransfers> skippedFilesProvider)
    : m_drivesService(std::move(drivesService)), m_skippedFilesProvider(std::move(skippedFilesProvider))
{
}

Expected<std::vector<CommandLineSkippedFile>> DKCommandLineSkippedProvider::skippedFilesWithDriveName(
    const std::optional<std::string>& driveName, const std::optional<std::string>& path) const
{
    if (auto drive = CommandLineDriveLookup::connectedDriveIfNamed(*m_drivesService, driveName); !drive)
        return makeUnexpected(providerError(drive.error()));
    auto groups = m_skippedFilesProvider->skippedFiles();
    if (!groups)
        return makeUnexpected(groups.error());
    std::vector<CommandLineSkippedFile> kept;
    for (const auto& group : *groups) {
        for (const auto& entry : group) {
            if (driveName && entry.driveName != *driveName)
                continue;
            if (path && !hasPrefixPath(entry.path, *path))
                continue;
            kept.push_back(entry);
        }
    }
    return kept;
}
