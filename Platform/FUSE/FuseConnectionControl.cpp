#include "Platform/FUSE/FuseConnectionControl.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Where the system mounts fusectl, and the magic number of its superblock.
constexpr const char* kSystemControlRoot = "/sys/fs/fuse/connections";
constexpr long kFuseControlMagic = 0x65735543;

bool isControlRoot(const char* path)
{
    struct statfs status {};
    return ::statfs(path, &status) == 0 && static_cast<long>(status.f_type) == kFuseControlMagic;
}

// Runs `use` with a fusectl root: the system's, or one mounted for the call in a private temporary folder
// and unmounted after it. False when there is none.
bool withControlRoot(const std::function<bool(const std::filesystem::path& root)>& use)
{
    if (isControlRoot(kSystemControlRoot))
        return use(kSystemControlRoot);
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "orvane-fusectl-XXXXXX").string();
    if (error || !::mkdtemp(pattern.data()))
        return false;
    bool used = false;
    if (::mount("fusectl", pattern.c_str(), "fusectl", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0) {
        used = use(pattern);
        (void)::umount2(pattern.c_str(), MNT_DETACH);
    }
    (void)::rmdir(pattern.c_str());
    return used;
}

// A field of the mount table with its octal escapes (space, tab, newline, backslash) decoded.
std::string unescaped(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        auto octal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            text.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8)));
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

}  // namespace

std::optional<unsigned> FuseConnectionControl::connectionOfMountAt(const std::filesystem::path& mountPoint)
{
    // The mount point itself is not resolved: that would ask the volume, which may not serve yet.
    std::filesystem::path wanted = mountPoint.lexically_normal();
    if (!wanted.has_filename())
        wanted = wanted.parent_path();
    std::error_code error;
    auto parent = std::filesystem::canonical(wanted.parent_path(), error);
    if (error)
        return std::nullopt;
    const std::string target = (parent / wanted.filename()).string();
    std::ifstream table("/proc/self/mountinfo");
    std::optional<unsigned> connection;
    std::string line;
    // "id parent major:minor root mount-point options [tags] - type source super-options"
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parentId, device, root, point, word;
        if (!(fields >> id >> parentId >> device >> root >> point) || unescaped(point) != target)
            continue;
        while (fields >> word && word != "-") {
        }
        std::string type;
        if (!(fields >> type) || (type != "fuse" && type.rfind("fuse.", 0) != 0))
            continue;
        const auto colon = device.find(':');
        if (colon == std::string::npos)
            continue;
        const unsigned long major = std::strtoul(device.c_str(), nullptr, 10);
        const unsigned long minor = std::strtoul(device.c_str() + colon + 1, nullptr, 10);
        connection = static_cast<unsigned>((major << 20) | minor);  // the kernel's own device number
    }
    return connection;
}

bool FuseConnectionControl::isAvailable()
{
    static const bool available = withControlRoot([](const std::filesystem::path&) { return true; });
    return available;
}

bool FuseConnectionControl::abortConnection(unsigned connection)
{
    return withControlRoot([connection](const std::filesystem::path& root) {
        const auto abortFile = root / std::to_string(connection) / "abort";
        const int fd = ::open(abortFile.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool taken = ::write(fd, "1", 1) == 1;
        ::close(fd);
        return taken;
    });
}
