/*
 * Builds the menus' items in one pass: selectedItems normalizes each path, asks the mirror first
 * for a connected folder, then tests the users folder, and last lets a mounted drive override that
 * result. The two path getters rerun this pass and keep one path of each item, so all three
 * results share the selection's order and length.
 */
#include "FinderExtension/Menus/DKSelectedItemsProvider.h"

#include <functional>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Models/SubscribedPath.h"
#include "FinderExtension/Badges/DKFinderSyncMirror.h"

bool DKSelectedItemsProvider::isAtOrUnder(const std::string& path, std::string folder)
{
    if (folder.empty() || path.empty())
        return false;
    return CloudPath::isWithin(path, folder, std::equal_to<>());
}

// The folder is normalized by its text alone, without touching the disk: "/home/x/.." becomes
// "/home/".
DKSelectedItemsProvider::DKSelectedItemsProvider(std::shared_ptr<const DKFinderSyncMirror> mirror,
                                                 std::filesystem::path usersFolder)
    : m_mirror(std::move(mirror)), m_usersFolder(usersFolder.lexically_normal().string())
{
}

std::vector<DKSelectedItem> DKSelectedItemsProvider::selectedItems(const std::vector<SelectedURL>& selection) const
{
    std::vector<DKSelectedItem> selected;
    selected.reserve(selection.size());
    for (const auto& url : selection) {
        DKSelectedItem item;
        // Normalized before any lookup, so the connected folders, the users folder and the drives
        // are all compared with the same form of the path.
        item.originalPath = SubscribedPath::normalizedPath(url.path);
        item.isDirectory = url.isDirectory;
        // Asked before the users folder test, so a connected folder lying under the users folder
        // counts as connected.
        if (auto volumePath = m_mirror->connectedFolders().cloudUrlForPath(item.originalPath)) {
            item.resolvedPath = SubscribedPath::normalizedPath(*volumePath);
            item.origin = DKSelectedItem::Origin::connectedFolder;
        } else {
            item.resolvedPath = item.originalPath;
            item.origin = isAtOrUnder(item.originalPath, m_usersFolder) ? DKSelectedItem::Origin::usersFolder
                                                                        : DKSelectedItem::Origin::drive;
        }
        // The drives' volumes are mounted inside the users folder here: an item on one is still the drive's.
        if (item.origin == DKSelectedItem::Origin::usersFolder && m_mirror->driveForPath(item.resolvedPath))
            item.origin = DKSelectedItem::Origin::drive;
        selected.push_back(std::move(item));
    }
    return selected;
}

std::vector<std::string> DKSelectedItemsProvider::selectedItemsResolvedURLs(const std::vector<SelectedURL>& selection) const
{
    std::vector<std::string> paths;
    // The items are a temporary made for this call, so their strings can be moved out.
    for (auto& item : selectedItems(selection))
        paths.push_back(std::move(item.resolvedPath));
    return paths;
}

std::vector<std::string> DKSelectedItemsProvider::selectedItemsOriginalURLs(const std::vector<SelectedURL>& selection) const
{
    std::vector<std::string> paths;
    for (auto& item : selectedItems(selection))
        paths.push_back(std::move(item.originalPath));
    return paths;
}
