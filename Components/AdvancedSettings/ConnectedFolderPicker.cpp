/*
 * Decides whether a folder on a mounted drive may receive a connected folder, and turns an
 * accepted path into a drive and a path inside its volume. Both questions first find the drive by
 * its mount point, then put the drive's cloud start path before the rest to get the place in the
 * cloud. choice() does not apply the refusal rules, so validate() has to be asked first.
 */
#include "Components/AdvancedSettings/ConnectedFolderPicker.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"
#include "Components/DrivesSettings/OfflineFoldersStrings.h"

namespace {

// The first is compared as an absolute cloud path and needs its slash; the second is only joined
// onto a mount point.
constexpr const char* kShared = "/Shared";
constexpr const char* kPrivate = "Private";

// The components with the leading "/" as one of them.
std::vector<std::string> componentsOf(const std::string& path)
{
    // "/Shared/a" becomes "/", "Shared", "a", so an absolute path never matches a relative one.
    std::vector<std::string> components;
    if (path.starts_with('/'))
        components.emplace_back("/");
    for (auto& component : CloudPath::components(path))
        components.push_back(std::move(component));
    return components;
}

}  // namespace

ConnectedFolderPicker::ConnectedFolderPicker(Collaborators collaborators, std::string defaultDirectory)
    : m_collaborators(std::move(collaborators)), m_defaultDirectory(std::move(defaultDirectory))
{
}

bool ConnectedFolderPicker::liesIn(const std::string& path, const std::string& base, bool ignoringCase)
{
    auto pathComponents = componentsOf(path);
    auto baseComponents = componentsOf(base);
    // Besides being the right answer for a shorter path, this keeps the index below within both
    // lists.
    if (baseComponents.size() > pathComponents.size())
        return false;
    for (std::size_t index = 0; index < baseComponents.size(); ++index) {
        const auto& left = pathComponents[index];
        const auto& right = baseComponents[index];
        // Whole components are compared, so "/Shared2" does not lie in "/Shared". The exact branch
        // compares bytes, so callers must bring both paths to the same Unicode form.
        if (ignoringCase ? Unicode::lowercasedPrecomposed(left) != Unicode::lowercasedPrecomposed(right) : left != right)
            return false;
    }
    return true;
}

std::string ConnectedFolderPicker::insideVolume(const std::string& path, const Drive& drive)
{
    if (!liesIn(path, drive.mountPoint, false))
        return path;
    // With the mount point "/Volumes/D", "/Volumes/D/a" gives "/a" and the mount point itself
    // gives "". The minimum keeps substr from throwing when the path has fewer characters than a
    // mount point written with a trailing slash.
    auto inside = path.substr(std::min(drive.mountPoint.size(), path.size()));
    return inside;
}

std::string ConnectedFolderPicker::privateHome(const Drive& drive)
{
    return CloudPath::join(CloudPath::join(drive.mountPoint, kPrivate), drive.username);
}

std::shared_ptr<const Drive> ConnectedFolderPicker::driveOf(const std::string& path) const
{
    if (!m_collaborators.mountedDrives)
        return nullptr;
    // The first matching drive wins. An empty mount point must be skipped, because every path lies
    // in "" and such a drive would claim them all.
    for (const auto& drive : m_collaborators.mountedDrives())
        if (drive && !drive->mountPoint.empty() && liesIn(path, drive->mountPoint, false))
            return drive;
    return nullptr;
}

bool ConnectedFolderPicker::allowsConnectedFolders(const Drive& drive) const
{
    return !m_collaborators.isConnectedFoldersEnabledForDrive || m_collaborators.isConnectedFoldersEnabledForDrive(drive);
}

std::string ConnectedFolderPicker::initialDirectory() const
{
    auto drives = m_collaborators.mountedDrives ? m_collaborators.mountedDrives() : Drives{};
    if (drives.size() != 1 || !drives.front())
        return m_defaultDirectory;
    const auto& drive = *drives.front();
    // A start path means the volume shows only part of the cloud, where the private home need not
    // exist under the mount point.
    return drive.cloudStartPath.empty() ? privateHome(drive) : drive.mountPoint;
}

bool ConnectedFolderPicker::shouldEnable(const std::string& rawPath) const
{
    return !validate(rawPath);
}

std::optional<std::string> ConnectedFolderPicker::validate(const std::string& rawPath) const
{
    const auto& refusal = OfflineFoldersStrings::cannotConnectToLocalFolder();
    // Precomposed first, since the mount point is matched byte for byte.
    auto path = Unicode::precomposed(rawPath);
    auto drive = driveOf(path);
    // The missing drive is tested first because the other conditions dereference it. A start path
    // inside "/Shared" rules out the whole volume.
    if (!drive || liesIn(drive->cloudStartPath, kShared, true) || !allowsConnectedFolders(*drive))
        return refusal;
    // The start path "/Private/ann" and the folder "/Volumes/D/Docs" give "/Private/ann/Docs".
    auto cloudPath = CloudPath::join(drive->cloudStartPath, insideVolume(path, *drive));
    if (liesIn(cloudPath, kShared, true))
        return refusal;
    if (m_collaborators.isConnectedCloudFolder && m_collaborators.isConnectedCloudFolder(cloudPath, *drive))
        return refusal;
    return std::nullopt;
}

std::optional<ConnectedFolderPicker::Choice> ConnectedFolderPicker::choice(const std::string& rawPath) const
{
    auto path = Unicode::precomposed(rawPath);
    auto drive = driveOf(path);
    if (!drive)
        return std::nullopt;
    auto relative = insideVolume(path, *drive);
    // Used for comparison only: the mount point followed by the full cloud path. With the start
    // path "/Private", the volume's root becomes "/Volumes/D/Private" and is recognized below.
    auto cloudForm = CloudPath::join(CloudPath::join(drive->mountPoint, drive->cloudStartPath), relative);
    cloudForm = CloudPath::withoutTrailingSlashes(cloudForm);
    if (cloudForm != CloudPath::withoutTrailingSlashes(CloudPath::join(drive->mountPoint, kPrivate)) &&
        cloudForm != CloudPath::withoutTrailingSlashes(drive->mountPoint))
        return Choice{drive, relative};
    // The cloud's root or its "/Private" folder itself: the user's private folder instead.
    auto home = insideVolume(privateHome(*drive), *drive);
    // The result must be relative to the volume: with the start path "/Private", "/Private/ann" is
    // cut to "/ann"; with an empty one it stays whole.
    if (!drive->cloudStartPath.empty() && liesIn(home, drive->cloudStartPath, true))
        home = home.substr(std::min(drive->cloudStartPath.size(), home.size()));
    return Choice{drive, home};
}
