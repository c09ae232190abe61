// The path of a list entry as the user sees it inside its drive: the cloud path without the drive's
// cloud start folder. The start folder is cut only as whole path components, so a start folder
// "/Shared/Team" leaves "/Shared/TeamB/x" whole; letter case counts. What is left is one "/" and the
// components below the folder ("" for the folder itself), doubled and trailing slashes dropped.
#pragma once

#include <string>

class DriveRelativePath {
public:
    static std::string relativePath(const std::string& path, const std::string& cloudStartPath);
};
