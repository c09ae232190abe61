#include "App/System/OVMountHelper.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Platform/Paths/HomeFolder.h"

namespace {

// mountinfo escapes space, tab, newline and backslash as \ooo.
std::string unescapeMountField(std::string_view field)
{
    std::string text;
    for (std::size_t index = 0; index < field.size(); ++index) {
        if (field[index] == '\\' && index + 3 < field.size()) {
            auto octal = field.substr(index + 1, 3);
            if (octal.size() == 3 && octal.find_first_not_of("01234567") == std::string_view::npos) {
                text.push_back(static_cast<char>(std::strtol(std::string(octal).c_str(), nullptr, 8)));
                index += 3;
                continue;
            }
        }
        text.push_back(field[index]);
    }
    return text;
}

bool isBelow(const std::filesystem::path& path, const std::filesystem::path& root)
{
    auto normalPath = path.lexically_normal();
    auto normalRoot = root.lexically_normal();
    auto relative = normalPath.lexically_relative(normalRoot);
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
    while (fields >> field && field != "-") {
    }
    std::string type;
    if (field != "-" || !(fields >> type) || type != kFileSystemType)
        return false;
    auto unescaped = unescapeMountField(point);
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
