#include "Common/OfflinePaths/DKSyncDriveContainer.h"

#include <cstdio>

#include "Common/CloudPath/CloudPath.h"
#include "Common/OfflinePaths/OfflinePathRelations.h"
#include "Common/Unicode/Unicode.h"

namespace {

// The part of `path` below its first `count` components, from the "/" that follows them ("/" when none
// follows).
std::string belowComponents(const std::string& path, std::size_t count)
{
    std::size_t position = 0;
    for (std::size_t skipped = 0; skipped < count; ++skipped) {
        while (position < path.size() && path[position] == '/')
            ++position;
        position = path.find('/', position);
        if (position == std::string::npos)
            return "/";
    }
    return path.substr(position);
}

// `path` with `prefix` replaced by "/", appended to `base` as one path component; precomposed. The prefix
// is matched by whole components without regard to case, as the drive of a path is found.
std::string rebased(const std::string& path, const std::string& prefix, const std::string& base)
{
    auto composed = Unicode::precomposed(path);
    auto composedPrefix = Unicode::precomposed(prefix);
    std::string rest = composed;
    if (OfflinePathRelations::isAtOrUnder(composed, composedPrefix))
        rest = belowComponents(composed, CloudPath::depth(composedPrefix));
    while (rest.starts_with("//"))
        rest.erase(0, 1);
    std::string joined = base;
    while (joined.size() > 1 && joined.ends_with("/"))
        joined.pop_back();
    if (joined.empty() || joined == "/")
        joined = rest.starts_with("/") ? rest : "/" + rest;
    else if (rest != "/")
        joined += rest.starts_with("/") ? rest : "/" + rest;
    return Unicode::precomposed(joined);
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
