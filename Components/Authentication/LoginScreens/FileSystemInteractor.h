// Opens a local file or folder with the desktop's file manager (the drive-connected screen opens the new
// drive's mount point with it).
#pragma once

#include <functional>
#include <string>

namespace login {

// Thread-safe: all methods; the completion may run on any thread. (A namespace of its own: the open-file
// pipeline's interactor of the same name is another class.)
class FileSystemInteractor {
public:
    virtual ~FileSystemInteractor() = default;
    virtual void openFile(const std::string& path, std::function<void(bool opened)> completion) = 0;
};

}  // namespace login
