// Locating and preparing the application-support folder; see the header.
#include "Platform/Paths/ApplicationSupportPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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
    if (auto home = absoluteEnvironmentPath("HOME"))
        return (*home / ".local" / "share" / kFolderName).lexically_normal();
    // No usable HOME in the environment (a bare service start): the account's home folder.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr &&
                                                        entry->pw_dir[0] == '/')
        return (std::filesystem::path(entry->pw_dir) / ".local" / "share" / kFolderName).lexically_normal();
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
