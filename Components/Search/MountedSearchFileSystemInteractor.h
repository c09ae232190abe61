// The search actions through the drive's mount: a cloud path below the drive's start path is the same
// path below its mount point; opening hands the local file to the desktop's opener, off the main queue.
#pragma once

#include <filesystem>
#include <memory>

#include "Components/Search/SearchFileSystemInteractor.h"

class DispatchQueue;

// Thread-safe: all methods.
class MountedSearchFileSystemInteractor final : public SearchFileSystemInteractor {
public:
    // Opens a local path; true when it worked (runs on the work queue).
    using Opener = std::function<bool(const std::filesystem::path& path)>;

    // opener: none takes "xdg-open" with the path as its one argument.
    explicit MountedSearchFileSystemInteractor(Opener opener = {}, std::shared_ptr<DispatchQueue> workQueue = nullptr);

    // The local path of a cloud path of the drive; none when it lies outside the drive's start path.
    static std::optional<std::filesystem::path> localPath(const std::string& cloudPath, const Drive& drive);

    void fileExists(const std::string& cloudPath, const Drive& drive, std::function<void(bool exists)> completion) override;
    void openFile(const std::string& cloudPath, const Drive& drive, std::function<void(bool opened)> completion) override;
    void showInFolder(const std::string& cloudPath, const Drive& drive, std::function<void(bool shown)> completion) override;
    // No share service here: answers none.
    void share(const std::vector<std::string>& cloudPaths, bool isFolder, const Drive& drive,
               std::function<void(std::optional<std::string> address)> completion) override;

private:
    void run(std::function<bool()> work, std::function<void(bool)> completion);

    // Set once in the constructor.
    const Opener m_opener;
    const std::shared_ptr<DispatchQueue> m_workQueue;
};
