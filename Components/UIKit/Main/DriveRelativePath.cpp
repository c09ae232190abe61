/*
 * Turns a cloud path into the form shown to the user by comparing whole path components with the
 * start folder's; the row form uses the same cut for a start folder other than "/".
 */
#include "Components/UIKit/Main/DriveRelativePath.h"

#include <functional>

#include "Common/CloudPath/CloudPath.h"

std::string DriveRelativePath::relativePath(const std::string& path, const std::string& cloudStartPath)
{
    if (CloudPath::isRoot(cloudStartPath))
        return path;
    auto below = CloudPath::relativeComponents(path, cloudStartPath, std::equal_to<>());
    if (!below)
        return path;  // outside the start folder, or a sibling that only shares its first letters
    if (below->empty())
        return std::string();
    return CloudPath::withLeadingSlash(CloudPath::withComponents(*below));
}

std::string DriveRelativePath::rowPath(const std::string& path, const std::string& cloudStartPath)
{
    // Tested before delegating, because relativePath hands a root drive's path back with its
    // slash.
    if (cloudStartPath == "/")
        return path.starts_with('/') ? path.substr(1) : path;
    return relativePath(path, cloudStartPath);
}
