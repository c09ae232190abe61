// mountinfo lines: "id parent major:minor root mountpoint options [optional...] - fstype source superopts".
#include "Components/DriveOperationCoordinators/MountTable.h"

#include <fstream>
#include <sstream>

#include "Platform/FileSystem/MountInfoText.h"

MountTable::MountTable(std::optional<std::filesystem::path> mountinfo)
    : m_mountinfo(mountinfo.value_or("/proc/self/mountinfo"))
{
}

std::string MountTable::unescape(const std::string& field) { return MountInfoText::unescaped(field); }

std::vector<MountEntry> MountTable::entries() const
{
    std::vector<MountEntry> entries;
    std::ifstream file(m_mountinfo);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        std::string part;
        while (fields >> part)
            parts.push_back(part);
        std::size_t separator = 0;
        while (separator < parts.size() && parts[separator] != "-")
            ++separator;
        if (parts.size() < 5 || separator + 1 >= parts.size())
            continue;
        entries.push_back({unescape(parts[4]), parts[separator + 1]});
    }
    return entries;
}

namespace {
std::string normalized(const std::filesystem::path& path)
{
    auto text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}
}  // namespace

bool MountTable::isMountPoint(const std::filesystem::path& path) const
{
    auto wanted = normalized(path);
    for (const auto& entry : entries())
        if (entry.mountPoint == wanted)
            return true;
    return false;
}

bool MountTable::isFuseMountAt(const std::filesystem::path& path) const
{
    auto wanted = normalized(path);
    for (const auto& entry : entries())
        if (entry.mountPoint == wanted && entry.fileSystemType.rfind("fuse", 0) == 0)
            return true;
    return false;
}

bool MountTable::hasMountAtOrBelow(const std::filesystem::path& path) const
{
    auto base = normalized(path);
    for (const auto& entry : entries())
        if (entry.mountPoint == base || entry.mountPoint.rfind(base + "/", 0) == 0)
            return true;
    return false;
}
