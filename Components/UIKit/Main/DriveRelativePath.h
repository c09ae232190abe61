// The path of a list entry as the user sees it inside its drive: the cloud path without the drive's
// cloud start folder. The start folder is cut only as whole path components, so a start folder
// "/Shared/Team" leaves "/Shared/TeamB/x" whole; letter case counts. What is left is one "/" and the
// components below the folder ("" for the folder itself), doubled and trailing slashes dropped.
#pragma once

#include <string>

class DriveRelativePath {
public:
    static std::string relativePath(const std::string& path, const std::string& cloudStartPath);
    // The path as the search and offline-folder rows show it: relativePath, except that a drive starting
    // at the root "/" shows the path without its leading slash ("/Shared/a" gives "Shared/a").
    static std::string rowPath(const std::string& path, const std::string& cloudStartPath);
};
