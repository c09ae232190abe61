// Where a folder chosen in the folder picker lies: the drive whose folder under the mount root holds it,
// and its path in the cloud. A folder outside that drive's mount point gives nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Common/Models/Drive.h"

class FolderPickerLocation {
public:
    using Drives = std::vector<std::shared_ptr<const Drive>>;

    // Whether path lies inside folder: component by component, without regard to letter case; a path
    // equal to the folder lies inside it.
    static bool isSubpath(const std::string& path, const std::string& folder);
    // The first drive (in the given order) whose folder (root joined with its name) holds the path.
    static std::shared_ptr<const Drive> driveContaining(const std::string& path, const std::string& root,
                                                        const Drives& drives);
    // The drive and the cloud path (its start path joined with the path below its mount point).
    static std::optional<std::pair<std::shared_ptr<const Drive>, std::string>> cloudLocation(const std::string& path,
                                                                                              const std::string& root,
                                                                                              const Drives& drives);
    // Whether the panel lets the folder be chosen (inside some drive's folder).
    static bool shouldEnable(const std::string& path, const std::string& root, const Drives& drives);
};
