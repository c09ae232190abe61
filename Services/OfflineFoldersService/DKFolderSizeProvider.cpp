// Folder sizes by walking the tree.
#include "Services/OfflineFoldersService/DKFolderSizeProvider.h"

#include <filesystem>

#include "Common/CloudPath/CloudPath.h"

DKFolderSizeProvider::DKFolderSizeProvider(std::string supportFolder)
    : m_supportFolder(std::move(supportFolder))
{
}

std::uint64_t DKFolderSizeProvider::sizeForPath(const std::string& path) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::uint64_t total = 0;
    fs::recursive_directory_iterator entries(path, fs::directory_options::skip_permission_denied, error);
    if (error)
        return 0;
    for (auto entry = fs::begin(entries); entry != fs::end(entries); entry.increment(error)) {
        if (error)
            break;
        std::error_code ignored;
        if (entry->is_regular_file(ignored) && !entry->is_symlink(ignored)) {
            auto size = entry->file_size(ignored);
            if (!ignored)
                total += size;
        }
    }
    return total;
}

std::string DKFolderSizeProvider::syncFolderForDriveID(const std::string& driveId) const
{
    if (m_supportFolder.empty() || !CloudPath::isPlainComponent(driveId))
        return {};
    return (std::filesystem::path(m_supportFolder) / ".Sync" / driveId).string();
}

std::uint64_t DKFolderSizeProvider::sizeForSubscribedPath(const SubscribedPath& path, const std::string& driveId) const
{
    auto folder = syncFolderForDriveID(driveId);
    if (folder.empty())
        return 0;
    for (const auto& component : CloudPath::components(path.path()))
        if (component == "..")
            return 0;
    return sizeForPath(folder + (path.path().starts_with('/') ? "" : "/") + path.path());
}
