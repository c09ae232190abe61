#include "Components/DrivesSettings/FolderCellModel.h"

#include "Components/DrivesSettings/OfflineFoldersStrings.h"

namespace {

// The path without its last component ("/A/B" -> "/A", "/A" -> "", "A" -> "").
std::string parentOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return slash == 0 && path.size() > 1 ? "/" : "";
    return path.substr(0, slash);
}

std::string lastComponent(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FolderCellModel FolderCellModel::ofOfflineFolder(const OfflineFoldersEntry& entry)
{
    const auto& full = entry.subscribedPath().path();
    const auto& start = entry.drive().cloudStartPath;
    std::string display = !start.empty() && full.starts_with(start) ? full.substr(start.size()) : full;
    FolderCellModel model;
    model.path = parentOf(display);
    model.name = lastComponent(full);
    switch (entry.state()) {
    case OfflineFolderState::syncInProgress: model.mimeTypeKind = 25; break;
    case OfflineFolderState::synced:
        model.mimeTypeKind = 23;
        model.thumbnailTooltip = OfflineFoldersStrings::syncedForOfflineTooltip();
        break;
    case OfflineFolderState::partiallySynced:
        model.mimeTypeKind = 24;
        model.thumbnailTooltip = OfflineFoldersStrings::partiallySyncedForOfflineTooltip();
        break;
    default: model.mimeTypeKind = 22; break;
    }
    return model;
}
