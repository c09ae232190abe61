// Opens a local file or folder with the desktop's file manager (the drive-connected screen opens the new
// drive's mount point with it).
#pragma once

#include <functional>
#include <string>

// Thread-safe: all methods; the completion may run on any thread.
class LoginFileSystemInteractor {
public:
    virtual ~LoginFileSystemInteractor() = default;
    virtual void openFile(const std::string& path, std::function<void(bool opened)> completion) = 0;
};
