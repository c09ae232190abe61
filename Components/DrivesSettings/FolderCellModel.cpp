#include "Components/DrivesSettings/FolderCellModel.h"

#include "Common/CloudPath/CloudPath.h"
#include "Components/DrivesSettings/OfflineFoldersStrings.h"
#include "Components/UIKit/Main/DriveRelativePath.h"

namespace {

}  // namespace

FolderCellModel FolderCellModel::ofOfflineFolder(const OfflineFoldersEntry& entry)
{
    const auto& full = entry.subscribedPath().path();
    const auto& start = entry.drive().cloudStartPath;
    const std::string display = DriveRelativePath::rowPath(full, start);
    FolderCellModel model;
    model.path = CloudPath::parent(display);
    model.name = CloudPath::lastComponent(full);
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
