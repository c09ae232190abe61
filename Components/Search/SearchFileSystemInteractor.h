// What the search actions need of the mounted drive and of sharing: whether an item exists on the
// volume, opening it, showing it in its folder, and a share page's address.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"

// Thread-safe: all methods. Each returns at once; the work runs off the main queue and every completion
// runs on the main queue, once.
class SearchFileSystemInteractor {
public:
    virtual ~SearchFileSystemInteractor() = default;
    // The cloud path's item on the drive's mounted volume.
    virtual void fileExists(const std::string& cloudPath, const Drive& drive, std::function<void(bool exists)> completion) = 0;
    virtual void openFile(const std::string& cloudPath, const Drive& drive, std::function<void(bool opened)> completion) = 0;
    virtual void showInFolder(const std::string& cloudPath, const Drive& drive, std::function<void(bool shown)> completion) = 0;
    // The address of a share page for the items; none when sharing failed.
    virtual void share(const std::vector<std::string>& cloudPaths, bool isFolder, const Drive& drive,
                       std::function<void(std::optional<std::string> address)> completion) = 0;
};
