/*
 * Reads the mount table line by line and keeps the mount points that pass two tests: the file
 * system type is the branded one and the path lies below the mount root. The table is opened anew
 * at each call, so the answer is a snapshot; a table that cannot be opened gives an empty list.
 */
#include "App/System/OVMountHelper.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Platform/FileSystem/MountInfoText.h"
#include "Platform/Paths/HomeFolder.h"

namespace {

bool isBelow(const std::filesystem::path& path, const std::filesystem::path& root)
{
    auto normalPath = path.lexically_normal();
    auto normalRoot = root.lexically_normal();
    auto relative = normalPath.lexically_relative(normalRoot);
    // With root /home/a/Orvane, /home/a/Orvane/D gives "D" and passes; /home/a/OrvaneX gives
    // "../OrvaneX", the root itself gives ".", and both fail. A plain prefix test would accept
    // OrvaneX.
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

OVMountHelper::OVMountHelper(std::filesystem::path mountRoot, std::filesystem::path mountTable)
    : m_mountRoot(std::move(mountRoot)), m_mountTable(std::move(mountTable))
{
}

std::filesystem::path OVMountHelper::defaultMountRoot()
{
    auto home = HomeFolder::path();
    if (home.empty())
        return {};
    return home / "Orvane";
}

bool OVMountHelper::isOrvaneDriveVolume(std::string_view line, std::string& mountPoint) const
{
    // "id parent major:minor root mountpoint options [optional fields] - fstype source superoptions"
    std::istringstream fields{std::string(line)};
    std::string id, parent, device, root, point;
    if (!(fields >> id >> parent >> device >> root >> point))
        return false;
    std::string field;
    // The number of optional fields varies from line to line, so the type is found by its place
    // after the lone "-".
    while (fields >> field && field != "-") {
    }
    std::string type;
    if (field != "-" || !(fields >> type) || type != kFileSystemType)
        return false;
    // The table writes a space in a path as \040, so the path is decoded before it is compared or
    // returned.
    auto unescaped = MountInfoText::unescaped(point);
    if (m_mountRoot.empty() || !isBelow(unescaped, m_mountRoot))
        return false;
    mountPoint = unescaped;
    return true;
}

std::vector<std::string> OVMountHelper::mountedDrives()
{
    std::vector<std::string> drives;
    std::ifstream table(m_mountTable);
    std::string line;
    while (std::getline(table, line)) {
        std::string mountPoint;
        if (isOrvaneDriveVolume(line, mountPoint))
            drives.push_back(std::move(mountPoint));
    }
    return drives;
}
