/*
 * Serves a local folder through the loopback base, changing how paths are joined, which volume
 * features are announced, and adding preallocation on the open's own descriptor.
 */
#include "FileSystem/Volume/VFS/OVUpstreamLoopbackVFS.h"

#include <fcntl.h>

#include <cerrno>

#include "FileSystem/Volume/VFS/DKVFSUserData.h"
#include "Platform/FileSystem/PosixError.h"

OVUpstreamLoopbackVFS::OVUpstreamLoopbackVFS(std::string rootPath)
    : DKLoopbackVFS(std::filesystem::path(rootPath)), m_root(std::move(rootPath))
{
}

std::filesystem::path OVUpstreamLoopbackVFS::pathWithRoot(const std::string& path) const
{
    // Joined as text because the path operator "/" drops the root before an absolute path: "/data"
    // with "/a" must give "/data/a", not "/a".
    return std::filesystem::path(m_root + path);
}

Expected<FuseVolumeAttributes> OVUpstreamLoopbackVFS::attributesOfFileSystemForPath(const std::string& path)
{
    auto attributes = DKLoopbackVFS::attributesOfFileSystemForPath(path);
    if (!attributes)
        return attributes;
    attributes->supportsSwapRenaming = true;
    attributes->supportsExclusiveRenaming = true;
    attributes->supportsSetVolumeName = true;
    return attributes;
}

Status OVUpstreamLoopbackVFS::preallocateFileAtPath(const std::string&, const UserData& userData, int mode,
                                                    off_t offset, off_t length)
{
    // Absent or foreign user data casts to null and ends in EBADF, like an open without a handle.
    auto data = std::dynamic_pointer_cast<DKVFSUserData>(userData);
    auto handle = data ? data->fileHandle() : nullptr;
    if (!handle)
        return makeUnexpected(posixError(EBADF));
    if (::fallocate(handle->fileDescriptor(), mode, offset, length) != 0)
        return makeUnexpected(posixError(errno));
    return {};
}
