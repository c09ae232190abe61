// Locating and preparing the application-support folder; see the header.
#include "Platform/Paths/ApplicationSupportPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <system_error>

#include "Platform/Paths/HomeFolder.h"

namespace {
// The variable's value, normalised and without a trailing "/", when it is an absolute path.
std::optional<std::filesystem::path> absoluteEnvironmentPath(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    auto normal = std::filesystem::path(value).lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal;
}

Error posixError(int code, const std::string& what, const std::filesystem::path& path)
{
    return Error::make(ApplicationSupportPaths::kErrorDomain, code,
                       what + " " + path.string() + ": " + std::strerror(code), {{"path", path.string()}});
}
}

std::optional<std::filesystem::path> ApplicationSupportPaths::path()
{
    if (auto overridden = absoluteEnvironmentPath(kOverrideVariable))
        return overridden;
    if (auto dataHome = absoluteEnvironmentPath("XDG_DATA_HOME"))
        return (*dataHome / kFolderName).lexically_normal();
    if (auto home = HomeFolder::path(); !home.empty())
        return (home / ".local" / "share" / kFolderName).lexically_normal();
    return std::nullopt;
}

std::optional<std::filesystem::path> ApplicationSupportPaths::createdPath()
{
    auto folder = path();
    if (folder && !itemExists(*folder))
        (void)createDirectories(*folder);
    return folder;
}

std::optional<std::filesystem::path> ApplicationSupportPaths::supportFolder()
{
    auto applicationSupport = path();
    if (!applicationSupport)
        return std::nullopt;
    auto current = *applicationSupport / kSupportFolderName;
    auto old = *applicationSupport / kOldSupportFolderName;
    if (!itemExists(current) && folderExists(old))
        return old;
    return current;
}

Status ApplicationSupportPaths::createDirectories(const std::filesystem::path& folder)
{
    if (folder.empty())
        return makeUnexpected(Error::make(kErrorDomain, -1, "Cannot create a folder at an empty path"));
    std::filesystem::path current;
    for (const auto& component : folder.lexically_normal()) {
        if (component.empty())
            continue;  // the empty last element of a path that ends with "/"
        current /= component;
        if (::mkdir(current.c_str(), static_cast<mode_t>(kFolderMode)) == 0)
            continue;
        int code = errno;
        if (code == EEXIST && folderExists(current))
            continue;
        if (code == EEXIST)
            return makeUnexpected(posixError(ENOTDIR, "Cannot create folder", current));
        return makeUnexpected(posixError(code, "Cannot create folder", current));
    }
    return {};
}

std::size_t ApplicationSupportPaths::mendPrivateModes(const std::filesystem::path& folder,
                                                      const std::vector<std::filesystem::path>& keepModesBelow)
{
    constexpr mode_t kPrivateFolder = static_cast<mode_t>(kFolderMode);
    constexpr mode_t kOthers = S_IRWXG | S_IRWXO;
    struct stat top {};
    if (folder.empty() || ::lstat(folder.c_str(), &top) != 0 || !S_ISDIR(top.st_mode))
        return 0;
    std::size_t changed = 0;
    auto mend = [&](const std::filesystem::path& path, const struct stat& status) {
        mode_t mode = status.st_mode & 07777;
        mode_t wanted = S_ISDIR(status.st_mode) ? kPrivateFolder : (mode & ~kOthers);
        if (mode != wanted && ::chmod(path.c_str(), wanted) == 0)
            ++changed;
    };
    mend(folder, top);
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(folder, std::filesystem::directory_options::skip_permission_denied,
                                                       error);
    for (auto end = std::filesystem::recursive_directory_iterator(); !error && walk != end; walk.increment(error)) {
        struct stat status {};
        if (::lstat(walk->path().c_str(), &status) != 0 || S_ISLNK(status.st_mode))
            continue;
        if (status.st_dev != top.st_dev) {
            walk.disable_recursion_pending();  // a mount below: not ours to change
            continue;
        }
        mend(walk->path(), status);
        for (const auto& kept : keepModesBelow)
            if (S_ISDIR(status.st_mode) && walk->path().lexically_normal() == kept.lexically_normal())
                walk.disable_recursion_pending();
    }
    return changed;
}

bool ApplicationSupportPaths::itemExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

bool ApplicationSupportPaths::folderExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool ApplicationSupportPaths::isPlainComponent(std::string_view text)
{
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string_view::npos &&
           text.find('\0') == std::string_view::npos;
}
