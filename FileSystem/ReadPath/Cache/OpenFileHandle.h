// One open that an application holds on a file of the mounted drive.
#pragma once

#include <string>

struct OpenFileHandle {
    std::string path;           // cloud path of the open file, as the open gave it
    std::string handleId;       // tells this open apart from the file's other opens
    std::string processName;    // the process that opened the file
    bool isLockingProcess = false;  // the process's opens lock the file in the cloud
    std::string entryId;        // the cloud version that was opened (empty: a file not in the cloud yet)

    bool operator==(const OpenFileHandle&) const = default;
};
