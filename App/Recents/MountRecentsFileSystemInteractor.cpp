#include "App/Recents/MountRecentsFileSystemInteractor.h"

#include "Common/Logger/Logger.h"
#include "Components/UIKit/Main/DriveRelativePath.h"
#include "Platform/Process/ProcessRunner.h"

namespace {

constexpr auto kOpenerTimeout = std::chrono::seconds(30);  // xdg-open hands over and ends

bool openWithDesktop(const std::filesystem::path& path)
{
    auto result = ProcessRunner::run("xdg-open", {path.string()}, ProcessOptions{kOpenerTimeout, std::nullopt});
    if (!result || !result->succeeded()) {
        Logger::sharedLogger()->error("recents: cannot open an item",
                                      {{"error", result ? result->standardError : result.error().message}});
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> MountRecentsFileSystemInteractor::localPath(const std::string& path, const Drive& drive)
{
    if (drive.mountPoint.empty())
        return std::nullopt;
    std::filesystem::path relative = DriveRelativePath::relativePath(path, drive.cloudStartPath);
    for (const auto& component : relative)
        if (component == "..")
            return std::nullopt;
    auto local = std::filesystem::path(drive.mountPoint) / relative.relative_path();
    return local.lexically_normal();
}

bool MountRecentsFileSystemInteractor::fileExists(const std::string& path, const Drive& drive)
{
    auto local = localPath(path, drive);
    std::error_code error;
    return local && std::filesystem::exists(*local, error);
}

bool MountRecentsFileSystemInteractor::openFile(const std::string& path, const Drive& drive)
{
    auto local = localPath(path, drive);
    return local && openWithDesktop(*local);
}

bool MountRecentsFileSystemInteractor::showInFileManager(const std::string& path, const Drive& drive)
{
    auto local = localPath(path, drive);
    return local && openWithDesktop(local->parent_path());
}
