// Small helpers on drive paths and POSIX errors shared by the desktop-sync file system's source files.
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>

#include "Common/CloudPath/CloudPath.h"
#include "Platform/Error.h"
#include "Platform/FUSE/FuseTypes.h"
#include "Platform/FileSystem/PosixError.h"

namespace desktopsync {

// The refusal of an operation the user was told about (alert shown): POSIX domain, code -1.
inline Error refusal() { return Error{kPOSIXErrorDomain, -1, "The operation is not permitted."}; }
inline std::unexpected<Error> lastError() { return makeUnexpected(posixError(errno)); }

// "/a/b" -> "/a"; "/a" -> "/"; trailing separators ignored.
inline std::string parentPath(const std::string& path)
{
    return CloudPath::parent(path);
}

inline std::string lastComponent(const std::string& path)
{
    return CloudPath::lastComponent(path);
}

inline std::string joinPath(const std::string& folder, const std::string& name)
{
    return CloudPath::join(folder, name);
}

inline bool pathExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace desktopsync
