// The row model of a folder list, made from an offline folder: the folder's name, the folder above it
// (inside the drive's start folder), the picture of its offline state and that picture's tooltip.
#pragma once

#include <optional>
#include <string>

#include "Common/Models/OfflineFoldersEntry.h"

// Value type.
struct FolderCellModel {
    std::string path;  // the parent folder, relative to the drive's cloud start path
    std::string name;  // the last component of the subscribed path
    int mimeTypeKind = 22;  // 25 syncing, 23 synced, 24 partially synced, 22 the plain folder
    std::optional<std::string> thumbnailTooltip;

    static FolderCellModel ofOfflineFolder(const OfflineFoldersEntry& entry);
    bool operator==(const FolderCellModel&) const = default;
};
