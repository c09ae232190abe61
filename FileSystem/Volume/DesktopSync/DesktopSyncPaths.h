// Small helpers on drive paths and POSIX errors shared by the desktop-sync file system's source files.
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>

#include "Platform/Error.h"
#include "Platform/FileSystem/PosixError.h"

namespace desktopsync {

// The refusal of an operation the user was told about (alert shown): POSIX domain, code -1.
inline Error refusal() { return Error{kPOSIXErrorDomain, -1, "The operation is not permitted."}; }
inline std::unexpected<Error> lastError() { return makeUnexpected(posixError(errno)); }

// "/a/b" -> "/a"; "/a" -> "/"; trailing separators ignored.
inline std::string parentPath(const std::string& path)
{
    auto end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return "/";
    auto slash = path.rfind('/', end);
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

inline std::string lastComponent(const std::string& path)
{
    auto end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return {};
    auto slash = path.rfind('/', end);
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, end - start + 1);
}

inline std::string joinPath(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

inline bool pathExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

inline constexpr const char* kFuseHiddenPrefix = ".fuse_hidden";

}  // namespace desktopsync
