#include "Common/OfflinePaths/DKSyncDriveContainer.h"

#include <cstdio>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"

namespace {

// `path` with `prefix` replaced by `base`, precomposed; a path outside `prefix` is put below `base` whole.
// The prefix is matched by whole components without regard to case, as the drive of a path is found. A
// folder's trailing slash below the prefix is kept, as the file manager gives it.
std::string rebased(const std::string& path, const std::string& prefix, const std::string& base)
{
    const auto composed = Unicode::precomposed(path);
    const auto top = CloudPath::withLeadingSlash(Unicode::precomposed(base));
    auto moved = CloudPath::replacingPrefix(composed, Unicode::precomposed(prefix), top,
                                            [](const std::string& a, const std::string& b) {
                                                return Unicode::lowercasedPrecomposed(a) == Unicode::lowercasedPrecomposed(b);
                                            });
    if (!moved)
        return CloudPath::join(top, composed);
    if (composed.ends_with('/') && CloudPath::depth(*moved) > CloudPath::depth(top))
        *moved = CloudPath::withTrailingSlash(*moved);
    return *moved;
}

}  // namespace

std::string DKSyncDriveContainer::pathWithoutMountPoint(const std::string& localPath) const
{
    return m_drive ? rebased(localPath, m_drive->mountPoint, m_drive->cloudStartPath) : Unicode::precomposed(localPath);
}

std::string DKSyncDriveContainer::pathWithMountPoint(const std::string& cloudPath) const
{
    return m_drive ? rebased(cloudPath, m_drive->cloudStartPath, m_drive->mountPoint) : Unicode::precomposed(cloudPath);
}

std::string DKSyncDriveContainer::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    if (!m_drive)
        return std::string(address) + " driveID: (null)";
    return std::string(address) + " driveID: " + m_drive->driveID() + ", mountPath: " + m_drive->mountPoint +
           ", domainURLString: " + m_drive->domainURLString + ", cloudStartPath: " + m_drive->cloudStartPath;
}
