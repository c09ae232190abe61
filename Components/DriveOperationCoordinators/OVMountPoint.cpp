// Mount points under the mount directory.
#include "Components/DriveOperationCoordinators/OVMountPoint.h"

#include <cstdlib>
#include <sys/stat.h>

#include "Components/DriveOperationCoordinators/PathComponentValidator.h"

namespace {
std::filesystem::path defaultDirectory()
{
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / OVMountPoint::kDefaultFolderName;
}

Status makePrivateFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return makeUnexpected(Error::make(PathComponentValidator::kErrorDomain, error.value(), "cannot create " + folder.string()));
    if (::chmod(folder.c_str(), 0700) != 0)
        return makeUnexpected(Error::make(PathComponentValidator::kErrorDomain, errno, "cannot restrict " + folder.string()));
    return {};
}
}  // namespace

OVMountPoint::OVMountPoint(std::optional<std::filesystem::path> mountDirectory)
    : m_mountDirectory(mountDirectory.value_or(defaultDirectory()))
{
}

Expected<std::filesystem::path> OVMountPoint::mountPointForLabel(const std::string& label) const
{
    if (!PathComponentValidator::isPlainComponent(label))
        return makeUnexpected(Error::make(PathComponentValidator::kErrorDomain, -1, "label is not one plain path component"));
    return m_mountDirectory / label;
}

Status OVMountPoint::prepareMountPoint(const std::filesystem::path& mountPoint) const
{
    TRY(makePrivateFolder(m_mountDirectory));
    TRY(PathComponentValidator::canonicalBelow(mountPoint, m_mountDirectory));
    std::error_code error;
    if (std::filesystem::is_symlink(mountPoint, error))
        return makeUnexpected(Error::make(PathComponentValidator::kErrorDomain, -1, "mount point is a symbolic link"));
    return makePrivateFolder(mountPoint);
}
