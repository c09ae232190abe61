// Turns the file manager's selection into the items the menus act on: each item keeps the path the file
// manager gave and gets the path to act on (inside a connected folder, the matching path on the drive's
// volume) and its origin (a drive, the users folder or a connected folder).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FinderExtension/Menus/DKSelectedItem.h"

class DKFinderSyncMirror;

// Thread: any (the mirror guards itself). Holds no state of its own after construction.
class DKSelectedItemsProvider {
public:
    // One selected item as the file manager hands it over.
    struct SelectedURL {
        std::string path;  // absolute path as the file manager gave it
        bool isDirectory = false;
    };

    // mirror: its connected-folders container resolves local paths inside connected folders, its drives
    // tell a drive's volume inside the users folder from the user's own files. usersFolder: where local
    // items count as the user's own.
    DKSelectedItemsProvider(std::shared_ptr<const DKFinderSyncMirror> mirror, std::filesystem::path usersFolder);

    // One item per selected URL, in the file manager's order (empty for no selection).
    std::vector<DKSelectedItem> selectedItems(const std::vector<SelectedURL>& selection) const;
    // The items' resolved paths, in the same order.
    std::vector<std::string> selectedItemsResolvedURLs(const std::vector<SelectedURL>& selection) const;
    // The items' original paths, in the same order.
    std::vector<std::string> selectedItemsOriginalURLs(const std::vector<SelectedURL>& selection) const;

    // Whether the local path is the folder or lies below it: whole components, letter case counting,
    // trailing slashes of the folder ignored; false when either is empty.
    static bool isAtOrUnder(const std::string& path, std::string folder);

private:
    // Set once in the constructor.
    const std::shared_ptr<const DKFinderSyncMirror> m_mirror;
    const std::string m_usersFolder;
};
