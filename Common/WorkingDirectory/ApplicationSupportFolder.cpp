// Locating and preparing the application-support folder; see the header.
#include "Common/WorkingDirectory/ApplicationSupportFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

namespace {
constexpr const char* kErrorDomain = "com.orvane.OrvaneDriveWorkingDirectory.error";

std::optional<std::filesystem::path> absoluteEnvironmentPath(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

Error posixError(int code, const std::string& what, const std::filesystem::path& path)
{
    return Error::make(kErrorDomain, code, what + " " + path.string() + ": " + std::strerror(code),
                       {{"path", path.string()}});
}
}

std::optional<std::filesystem::path> ApplicationSupportFolder::path()
{
    if (auto overridden = absoluteEnvironmentPath(kOverrideVariable))
        return overridden->lexically_normal();
    if (auto dataHome = absoluteEnvironmentPath("XDG_DATA_HOME"))
        return (*dataHome / kFolderName).lexically_normal();
    if (auto home = absoluteEnvironmentPath("HOME"))
        return (*home / ".local" / "share" / kFolderName).lexically_normal();
    // No HOME in the environment (a bare service start): the account's home folder.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr &&
                                                        entry->pw_dir[0] == '/')
        return (std::filesystem::path(entry->pw_dir) / ".local" / "share" / kFolderName).lexically_normal();
    return std::nullopt;
}

std::optional<std::filesystem::path> ApplicationSupportFolder::createdPath()
{
    auto folder = path();
    if (folder && !itemExists(*folder))
        (void)createDirectories(*folder);
    return folder;
}

Status ApplicationSupportFolder::createDirectories(const std::filesystem::path& folder)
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

Status ApplicationSupportFolder::moveItem(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (!itemExists(from))
        return makeUnexpected(posixError(ENOENT, "Cannot move missing item", from));
    auto parent = to.parent_path();
    if (!parent.empty() && !folderExists(parent))
        TRY(createDirectories(parent));
    // RENAME_NOREPLACE: an item that appeared at the destination since the caller looked is kept.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return makeUnexpected(posixError(errno, "Cannot move " + from.string() + " to", to));
    return {};
}

bool ApplicationSupportFolder::itemExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

bool ApplicationSupportFolder::folderExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool ApplicationSupportFolder::isPlainComponent(std::string_view text)
{
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string_view::npos &&
           text.find('\0') == std::string_view::npos;
}
