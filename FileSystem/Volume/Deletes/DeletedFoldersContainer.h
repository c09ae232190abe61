// The folders one run of the delete manager has already deleted in the cloud, so that items below them
// need no request of their own. Made for one run and dropped after it.
#pragma once

#include <set>
#include <string>

#include "Common/Models/FileSystemItem.h"

// Used by the one thread of its run.
class DeletedFoldersContainer {
public:
    // Records the item's path when it is a folder; files are ignored.
    void markItemDeleted(const FileSystemItem& item);
    // A recorded folder lies strictly above the item (components compared without regard to letter case).
    bool isParentAlreadyDeletedForItem(const FileSystemItem& item) const;

private:
    std::set<std::string> m_deletedFoldersPaths;
};
