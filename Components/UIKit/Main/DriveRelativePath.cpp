#include "Components/UIKit/Main/DriveRelativePath.h"

std::string DriveRelativePath::relativePath(const std::string& path, const std::string& cloudStartPath)
{
    auto start = cloudStartPath;
    while (start.size() > 1 && start.back() == '/')
        start.pop_back();
    if (start.empty() || start == "/" || !path.starts_with(start))
        return path;
    if (path.size() == start.size())
        return std::string();
    if (path[start.size()] != '/')
        return path;  // a sibling that only shares the start folder's first letters
    return path.substr(start.size());
}
