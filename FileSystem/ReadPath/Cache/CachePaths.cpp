/*
 * Builds, checks and changes paths below a cache root. Creating folders, removing items and
 * writing files each test isUnder() first and refuse with EPERM before touching the disk. Failures
 * come back as errors with the system's code.
 */
#include "FileSystem/ReadPath/Cache/CachePaths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/CloudPath/CloudPath.h"
#include "Platform/FileSystem/PosixError.h"

Expected<std::filesystem::path> CachePaths::join(const std::filesystem::path& root, std::string_view relative)
{
    // An empty relative path would otherwise name the root itself.
    if (CloudPath::isRoot(relative))
        return std::unexpected(Error::make(kErrorDomain, EINVAL, "Refused an empty path"));
    auto joined = CloudPath::appendingPlainComponents(root.native(), relative);
    if (!joined)
        return std::unexpected(Error::make(kErrorDomain, EINVAL, "Refused a path component that is not plain"));
    return std::filesystem::path(std::move(*joined));
}

bool CachePaths::isUnder(const std::filesystem::path& root, const std::filesystem::path& path)
{
    auto base = root.lexically_normal();
    auto candidate = path.lexically_normal();
    // Compares whole components as text, without reading the disk, so the path need not exist. For
    // root "/c", "/c/a/../b" becomes "b" and passes, while "/c2" becomes "../c2" and fails, though
    // a plain prefix test would accept it.
    auto relative = candidate.lexically_relative(base);
    // Empty means no relative form exists, as between an absolute and a relative path.
    if (relative.empty())
        return false;
    if (relative == ".")
        return true;
    return *relative.begin() != "..";
}

Status CachePaths::ensureFolder(const std::filesystem::path& root, const std::filesystem::path& folder)
{
    if (!isUnder(root, folder))
        return std::unexpected(Error::make(kErrorDomain, EPERM, "Refused a folder outside the cache root"));
    std::error_code error;
    // The mode is set to 0700 only when the root is created here; an existing root keeps its own.
    if (!std::filesystem::is_directory(root, error)) {
        std::filesystem::create_directories(root, error);
        if (error)
            return std::unexpected(posixError(error.value(), "Cannot create the cache root"));
        ::chmod(root.c_str(), 0700);
    }
    std::filesystem::path current = root;
    for (const auto& part : folder.lexically_normal().lexically_relative(root.lexically_normal())) {
        if (part == ".")
            continue;
        current /= part;
        struct stat status {};
        // lstat does not follow links, so a link to a folder counts as an item in the way and is
        // replaced by a real folder.
        if (::lstat(current.c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode))
                continue;
            if (::unlink(current.c_str()) != 0)
                return std::unexpected(posixError(errno, "Cannot remove an item that stands in the way"));
        }
        // EEXIST is accepted because another thread or process may create the folder after the
        // lstat.
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST)
            return std::unexpected(posixError(errno, "Cannot create a cache folder"));
    }
    return {};
}

Status CachePaths::remove(const std::filesystem::path& root, const std::filesystem::path& path)
{
    // isUnder() accepts the root itself, so it is excluded separately here. An item that is
    // already gone counts as removed.
    if (!isUnder(root, path) || path.lexically_normal() == root.lexically_normal())
        return std::unexpected(Error::make(kErrorDomain, EPERM, "Refused to remove an item outside the cache root"));
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error)
        return std::unexpected(posixError(error.value(), "Cannot remove a cache item"));
    return {};
}

Status CachePaths::writeFile(const std::filesystem::path& root, const std::filesystem::path& path, std::string_view data)
{
    if (!isUnder(root, path))
        return std::unexpected(Error::make(kErrorDomain, EPERM, "Refused a file outside the cache root"));
    // Existing content is cut to nothing, and a link as the last component makes the open fail.
    // The parent folder must already exist.
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return std::unexpected(posixError(errno, "Cannot create a cache file"));
    size_t written = 0;
    while (written < data.size()) {
        ssize_t count = ::write(descriptor, data.data() + written, data.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, since close may change errno.
            int code = errno;
            ::close(descriptor);
            return std::unexpected(posixError(code, "Cannot write a cache file"));
        }
        // A write may take only part of the data: if 4 of 10 bytes go out, the next call sends the
        // other 6 from offset 4.
        written += static_cast<size_t>(count);
    }
    ::close(descriptor);
    return {};
}
