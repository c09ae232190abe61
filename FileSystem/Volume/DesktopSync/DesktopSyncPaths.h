// Small helpers on POSIX errors and local items shared by the desktop-sync file system's source files.
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>

#include "Platform/Error.h"
#include "Platform/FUSE/FuseTypes.h"
#include "Platform/FileSystem/PosixError.h"

namespace desktopsync {

// The refusal of an operation the user was told about (alert shown): POSIX domain, code -1.
inline Error refusal() { return Error{kPOSIXErrorDomain, -1, "The operation is not permitted."}; }
inline std::unexpected<Error> lastError() { return makeUnexpected(posixError(errno)); }

inline bool pathExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace desktopsync
