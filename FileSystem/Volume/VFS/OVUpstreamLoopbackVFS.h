// The upstream pass-through file system: a local folder served unchanged. Volume paths are appended to
// the root as text (the root has no trailing separator, volume paths begin with "/"); the volume
// supports swap and exclusive renames, and files can be preallocated.
#pragma once

#include "FileSystem/Volume/VFS/DKLoopbackVFS.h"

// Thread-safe: all methods.
class OVUpstreamLoopbackVFS : public DKLoopbackVFS {
public:
    explicit OVUpstreamLoopbackVFS(std::string rootPath);

    std::filesystem::path pathWithRoot(const std::string& path) const override;
    Expected<FuseVolumeAttributes> attributesOfFileSystemForPath(const std::string& path) override;
    // fallocate(2) on the open's descriptor with the caller's mode bits.
    Status preallocateFileAtPath(const std::string& path, const UserData& userData, int mode, off_t offset,
                                 off_t length) override;

private:
    // Set once in the constructor.
    std::string m_root;
};
