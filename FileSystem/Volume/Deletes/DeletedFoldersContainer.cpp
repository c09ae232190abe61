/*
 * Keeps the paths of deleted folders and scans them all per query, so parents must be marked
 * before their children are asked about.
 */
#include "FileSystem/Volume/Deletes/DeletedFoldersContainer.h"

#include <vector>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"

void DeletedFoldersContainer::markItemDeleted(const FileSystemItem& item)
{
    if (item.type() == FileSystemItemType::folder)
        m_deletedFoldersPaths.insert(item.path());
}

bool DeletedFoldersContainer::isParentAlreadyDeletedForItem(const FileSystemItem& item) const
{
    const auto itemComponents = CloudPath::componentsFromRoot(item.path());
    for (const auto& folder : m_deletedFoldersPaths) {
        // Also skips the item's own recorded path: a folder is not below itself.
        if (folder.size() >= item.path().size())
            continue;
        // Whole components are compared: /a/b covers /A/B/c, not /a/bc.
        if (CloudPath::leadBy(itemComponents, CloudPath::componentsFromRoot(folder), Unicode::equalIgnoringCase))
            return true;
    }
    return false;
}
