// One selected item as the menus act on it: the path the file manager gave, the path to act on (for an
// item inside a connected folder the matching path on the drive's volume, else the same path) and where
// the item lies.
#pragma once

#include <string>

// Value type.
struct DKSelectedItem {
    enum class Origin : unsigned {
        drive = 0,            // not in a connected folder and not under the users folder: an item on a drive
        usersFolder = 1,      // under the users folder, not in a connected folder
        connectedFolder = 2,  // inside a connected folder
    };

    std::string originalPath;  // precomposed
    std::string resolvedPath;  // precomposed
    Origin origin = Origin::drive;
    bool isDirectory = false;
};
