#include "Components/DrivesSettings/SizeCellContents.h"

#include "Components/DrivesSettings/OfflineFoldersStrings.h"
#include "Components/UIKit/Formatters/ByteSizeFormatter.h"

namespace {

// The one formatter of the size cells, made on first use (thread-safely) and kept for the process.
const ByteSizeFormatter& sizeCellFormatter()
{
    static const ByteSizeFormatter formatter;
    return formatter;
}

}  // namespace

SizeCellContents SizeCellContents::ofOfflineFolder(const OfflineFoldersEntry& entry)
{
    switch (entry.state()) {
    case OfflineFolderState::syncInProgress: return status(OfflineFoldersStrings::calculating());
    case OfflineFolderState::unsubscribing: return status(OfflineFoldersStrings::removing());
    case OfflineFolderState::synced:
    case OfflineFolderState::partiallySynced: return size(entry.size());
    }
    return status("");  // a state the provider never gives: an empty cell
}

std::string SizeCellContents::text() const
{
    if (const auto* bytes = std::get_if<std::int64_t>(&value))
        return sizeCellFormatter().string(*bytes);
    return std::get<std::string>(value);
}
