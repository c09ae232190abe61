// Opens a local folder in the file manager: a drive's mount point, or a folder inside a drive.
#pragma once

#include <filesystem>
#include <functional>

#include "Common/Models/Drive.h"

// Main queue only. The completion runs once, on the main queue, with whether the folder opened.
class DriveFolderOpening {
public:
    using Completion = std::function<void(bool opened)>;

    virtual ~DriveFolderOpening() = default;
    virtual void openDrive(const Drive& drive, Completion completion) = 0;
    // Shows the folder of the path (a cloud path of the drive) in the file manager.
    virtual void showInFinder(const std::string& cloudPath, const Drive& drive, Completion completion) = 0;
};
